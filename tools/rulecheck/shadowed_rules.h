// Rules that can never fire because an earlier rule catches all that they
// catch and stops the scan ("n" in field 7, or Discard).
#pragma once

#include <vector>

#include "mapping_rule.h"
#include "warning.h"

namespace rulecheck {

// rules[k] is the module's rule k; inert[k] tells that the module cleared it.
// The result has one list of warnings per rule.
std::vector<std::vector<Warning>> FindShadowedRules(const std::vector<mapper::MappingRule>& rules,
                                                    const std::vector<bool>& inert);

}  // namespace rulecheck
