// The bend's rest point: a rule that sends Pitch Bend, for a bend that it
// scales byte by byte or for a controller, a pressure or a key that drives
// the bend, can send something else than 8192 (no bend) once the player lets
// go, so that the synthesizer plays out of tune at rest.
#pragma once

#include <vector>

#include "checker/rule_record.h"
#include "checker/warning.h"

namespace rulecheck {

// A warning when the rule that `record` holds sends a Pitch Bend at rest as
// anything but 8192 (where each incoming type rests: pitch_bend.h), with the
// closest rule (fields 10 to 13 changed) that keeps it at rest as its remedy.
void FindBendRestMoves(const RuleRecord& record, std::vector<Warning>& found);

}  // namespace rulecheck
