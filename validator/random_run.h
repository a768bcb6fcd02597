// Seeded random host runs: several instances alive at once, driven by the
// call generator, every call checked; a finding is shrunk to the shortest
// sequence of calls that still gives the same finding.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "validator/call_generator.h"
#include "validator/checked_instance.h"
#include "validator/figures.h"
#include "validator/host_call.h"
#include "validator/module_kinds.h"

namespace validator {

struct Replayed {
  Finding finding;
  size_t failingCall = 0;  // index of the call whose checks failed
};

// Plays `calls` on `instances` fresh instances, stopping at the first finding.
Replayed Replay(const ModuleKind& kind, int instances, const std::vector<HostCall>& calls,
                Figures& figures);

// The shortest sequence found (by removing ever smaller runs of calls) that
// still gives a finding of the same kind (Finding::Kind: the same check, its
// detail the same but for its numbers) when played by `replay`. Keeping only
// the check would let the sequence drift to another fault that fails the same
// check; keeping the numbers too would keep every call that moves the clock.
std::vector<HostCall> Shrink(std::vector<HostCall> calls, const Finding& finding,
                             const std::function<Replayed(const std::vector<HostCall>&)>& replay);

// One run of `calls` calls from `seed`; prints a finding, shrunk, to `out`.
Figures RandomRun(const ModuleKind& kind, uint64_t seed, int calls, std::ostream& out,
                  ClockStart start = ClockStart::kLow);

void PrintFinding(std::ostream& out, const std::string& what, uint64_t seed, const Finding& finding,
                  const std::vector<HostCall>& shortest, size_t original);

}  // namespace validator
