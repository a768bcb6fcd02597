// Split invariance: one timed stream of events, processed in one block and
// again cut at random points into many, must make a module send the same
// messages at the same times. For the mapper the stream holds MIDI messages and
// rule texts; for the converter, pin updates, with the audio inputs changing
// only at event times (the converter looks at one frame per stretch, so inputs
// that change between events would rightly give other messages).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "validator/figures.h"
#include "validator/module_kinds.h"

namespace validator {

bool SplitRunsFor(const ModuleKind& kind);
Figures SplitRun(const ModuleKind& kind, uint64_t seed, std::ostream& out);

}  // namespace validator
