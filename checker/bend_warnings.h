// The bend's rest point: a Pitch Bend rule that scales its two bytes apart can
// move 8192 (no bend), so that the synthesizer plays out of tune with the
// wheel at rest.
#pragma once

#include <vector>

#include "checker/rule_record.h"
#include "checker/warning.h"

namespace rulecheck {

// A warning when the rule that `record` holds sends a Pitch Bend at rest as
// anything but 8192, with the closest rule (fields 10 to 13 changed) that keeps
// it at rest.
void FindBendRestMoves(const RuleRecord& record, std::vector<Warning>& found);

}  // namespace rulecheck
