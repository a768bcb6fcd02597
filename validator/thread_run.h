// Instances of every module, driven at once from several threads, each thread
// with its own instances and its own seeded run. Run under ThreadSanitizer this
// shows whether instances share anything unguarded; the converter's
// process-wide control words are the one state they may share.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "validator/figures.h"

namespace validator {

Figures ThreadRun(uint64_t seed, int calls, std::ostream& out);

}  // namespace validator
