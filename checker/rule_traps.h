// The traps of one rule, found by looking at its text as typed next to the
// rule the module made of it.
#pragma once

#include <string>
#include <vector>

#include "checker/warning.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

struct RuleTraps {
  bool inert = false;    // the module cleared the rule
  std::string whyInert;  // names the field, when inert
  std::vector<Warning> warnings;
};

// `parsed` is the rule the module holds for `text`, read from a cleared rule.
// An empty text is no rule and no trap.
RuleTraps FindRuleTraps(const std::string& text, const mapper::MappingRule& parsed);

}  // namespace rulecheck
