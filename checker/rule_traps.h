// The traps of one rule, found by looking at its text as typed next to the
// rule the module made of it.
#pragma once

#include <string>
#include <vector>

#include "checker/rule_record.h"
#include "checker/warning.h"

namespace rulecheck {

struct RuleTraps {
  bool inert = false;    // the module cleared the rule
  std::string whyInert;  // names the field, when inert
  std::vector<Warning> warnings;
};

// An empty text is no rule and no trap.
RuleTraps FindRuleTraps(const RuleRecord& record);

}  // namespace rulecheck
