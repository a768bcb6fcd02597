// Where a sounding note that the module sends would hang, over every key and
// every message, with the rule and the field that cause it.
#pragma once

#include <vector>

#include "checker/note_finding.h"
#include "checker/rule_table.h"

namespace rulecheck {

// 16 x 128 findings, channel * 128 + note; the first trouble found at each place.
std::vector<NoteFinding> FindNoteTroubles(const RuleTable& table);

}  // namespace rulecheck
