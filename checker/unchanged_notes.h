// Notes, not warnings: a rule that sends every message it catches exactly as
// it came and stops. The module would have sent those bytes anyway, so such a
// rule changes nothing, unless later rules catch the same messages: then its
// one effect is to keep them from those rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/rule_analysis.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

// rules[k] is the module's rule k; rules above highestRule are not tried. One
// list of notes per rule.
std::vector<std::vector<std::string>> UnchangedNotes(const RuleAnalysis& analysis,
                                                     const std::vector<mapper::MappingRule>& rules,
                                                     int32_t highestRule);

}  // namespace rulecheck
