// Plays a scenario against a module: one host action a line, and prints what
// the module sends. The format is described in the user guide
// (release/guide.md, "Scenarios").
#pragma once

#include <iosfwd>

#include "se_sdk/se_abi.h"

namespace sehost {

// Returns 0 when every line was played, 2 at the first line that is not understood.
int PlayScenario(std::istream& scenario, SeModuleMain entry, std::ostream& out,
                 std::ostream& errors);

}  // namespace sehost
