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

// An empty text is no rule and no trap. A rule alone knows no place: the
// remedies of its traps name it as rule 0, and the report moves them to it.
RuleTraps FindRuleTraps(const RuleRecord& record);

}  // namespace rulecheck
