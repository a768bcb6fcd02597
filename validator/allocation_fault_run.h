// Allocation faults: one scenario, played once for each allocation the modules
// make in it, with exactly that allocation failing. Every play must end
// without a crash and without a leak, and every instance must still answer
// and process afterwards.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "validator/figures.h"
#include "validator/module_kinds.h"

namespace validator {

Figures AllocationFaultRun(const ModuleKind& kind, uint64_t seed, int calls, std::ostream& out);

}  // namespace validator
