/*
 * Ties each mode's name to a function without captures that unpacks a RunRequest for the matching
 * run, in one table that FindRunMode searches by name.
 */
#include "validator/run_modes.h"

#include "validator/allocation_fault_run.h"
#include "validator/random_run.h"
#include "validator/split_run.h"
#include "validator/thread_run.h"

namespace validator {

const std::vector<RunMode>& RunModes() {
  // Built on the first call and kept until the program ends, so pointers to its rows stay valid.
  // The rows marked true dereference r.module, which must not be null there; the threads row does
  // not read it.
  static const std::vector<RunMode> modes = {
      {"random", "instances get every call the host contract allows, and broken ones", true,
       nullptr, nullptr,
       [](const RunRequest& r, std::ostream& out) {
         return RandomRun(*r.module, r.seed, r.calls, out);
       }},
      {"wrap", "random runs whose clocks start just before the 32-bit clock wraps around", true,
       nullptr, nullptr,
       [](const RunRequest& r, std::ostream& out) {
         return RandomRun(*r.module, r.seed, r.calls, out, ClockStart::kNearWrap);
       }},
      {"split", "one timed stream in one block and cut into many sends the same", true,
       &SplitRunsFor, "split runs are for the mapper and the converter",
       [](const RunRequest& r, std::ostream& out) { return SplitRun(*r.module, r.seed, out); }},
      {"allocation-faults", "a scenario played with each of its allocations failing in turn", true,
       nullptr, nullptr,
       [](const RunRequest& r, std::ostream& out) {
         return AllocationFaultRun(*r.module, r.seed, r.calls, out);
       }},
      {"threads", "instances of every module on four threads at once", false, nullptr, nullptr,
       [](const RunRequest& r, std::ostream& out) { return ThreadRun(r.seed, r.calls, out); }},
  };
  return modes;
}

// Matches the whole name, case included; an unknown or empty name gives null, which the caller has
// to check for.
const RunMode* FindRunMode(const std::string& name) {
  for (const RunMode& mode : RunModes()) {
    if (name == mode.name) return &mode;
  }
  return nullptr;
}

}  // namespace validator
