#include "validator/allocation_fault_run.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <new>
#endif

#include "tests/support/allocation_faults.h"
#include "validator/call_generator.h"
#include "validator/checked_instance.h"
#include "validator/choices.h"
#include "validator/leak_check.h"
#include "validator/random_run.h"
#include "validator/report_tap.h"

namespace validator {
namespace {

// Plays the scenario on tolerant instances, each call with the allocation it
// marks failing; with `check`, also asks every instance afterwards whether it
// still works. `failAtStart` fails one of the instances' first `main` calls.
Replayed Play(const ModuleKind& kind, int count, const std::vector<HostCall>& calls,
              Figures& figures, bool check, int failAtStart = -1) {
  TakeReports();
  if (failAtStart >= 0) allocation_faults::FailNext(1, failAtStart);
  std::vector<std::unique_ptr<CheckedInstance>> instances;
  for (int i = 0; i < count; ++i)
    instances.push_back(std::make_unique<CheckedInstance>(kind, Exactness::kTolerant));
  allocation_faults::FailNext(0);
  for (size_t i = 0; i < calls.size(); ++i) {
    auto& instance = *instances[static_cast<size_t>(calls[i].instance)];
    if (calls[i].failAllocation > 0) allocation_faults::FailNext(1, calls[i].failAllocation - 1);
    Finding f = instance.Apply(calls[i], figures);
    allocation_faults::FailNext(0);
    if (f) return {f, i};
  }
  if (check) {
    for (auto& instance : instances) {
      if (Finding f = instance->StillWorks(figures)) return {f, calls.size()};
    }
  }
  instances.clear();
  TakeReports();
  if (LeaksFound()) return {{"leak", "memory lost (see the leak report above)"}, calls.size()};
  return {};
}

// A leak cannot be taken back: every later leak check in the same process
// would see it again. Where processes can be forked, each play therefore runs
// in a child of its own; what it found comes back through shared memory.
struct Outcome {
  Figures figures;
  size_t failingCall;
  int found;  // 0 nothing, 1 a finding, 2 the child died
  char check[32];
  char detail[480];
};

Replayed Isolated(const std::function<Replayed(Figures&)>& play, Figures& figures, bool quiet) {
#if defined(_WIN32) || !SE_VALIDATOR_LSAN
  static_cast<void>(quiet);
  return play(figures);
#else
  void* shared =
      mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  auto* outcome = new (shared) Outcome{};
  outcome->found = 2;
  std::cout.flush();
  const pid_t child = fork();
  if (child == 0) {
    if (quiet) std::freopen("/dev/null", "w", stderr);  // shrinking: the first report was shown
    const Replayed r = play(outcome->figures);
    outcome->failingCall = r.failingCall;
    std::snprintf(outcome->check, sizeof outcome->check, "%s", r.finding.check.c_str());
    std::snprintf(outcome->detail, sizeof outcome->detail, "%s", r.finding.detail.c_str());
    outcome->found = r.finding ? 1 : 0;
    std::cout.flush();
    _exit(0);  // no exit-time leak check: the play made its own
  }
  int status = 0;
  waitpid(child, &status, 0);
  Replayed r;
  figures.Add(outcome->figures);
  if (outcome->found == 1) r = {{outcome->check, outcome->detail}, outcome->failingCall};
  if (outcome->found == 2)
    r = {{"crash", "the play did not come back (status " + std::to_string(status) + ")"}, 0};
  munmap(shared, sizeof(Outcome));
  return r;
#endif
}

}  // namespace

Figures AllocationFaultRun(const ModuleKind& kind, uint64_t seed, int callCount,
                           std::ostream& out) {
  Figures figures;
  // The scenario is a random run, generated once and then replayed unchanged.
  SeededChoices choices(seed);
  const int count = 1 + static_cast<int>(choices.Below(3));
  std::vector<HostCall> calls;
  {
    TakeReports();
    std::vector<std::unique_ptr<CheckedInstance>> instances;
    for (int i = 0; i < count; ++i)
      instances.push_back(std::make_unique<CheckedInstance>(kind, Exactness::kTolerant));
    Figures ignored;
    for (int i = 0; i < callCount; ++i) {
      calls.push_back(NextCall(choices, instances));
      instances[static_cast<size_t>(calls.back().instance)]->Apply(calls.back(), ignored);
    }
  }
  // Where each call's allocations lie in the sequence of all of them.
  allocation_faults::Reset();
  Figures counting;
  TakeReports();
  std::vector<long> firstAllocation;
  {
    std::vector<std::unique_ptr<CheckedInstance>> instances;
    for (int i = 0; i < count; ++i)
      instances.push_back(std::make_unique<CheckedInstance>(kind, Exactness::kTolerant));
    for (const HostCall& call : calls) {
      firstAllocation.push_back(allocation_faults::Count());
      instances[static_cast<size_t>(call.instance)]->Apply(call, counting);
    }
  }
  const long points = allocation_faults::Count();

  for (long point = 0; point < points; ++point) {
    // The failing allocation is tied to the call that makes it, so that
    // shrinking can drop the calls around it and the fault stays in place.
    std::vector<HostCall> scenario = calls;
    int failAtStart = -1;
    const auto at = std::upper_bound(firstAllocation.begin(), firstAllocation.end(), point);
    if (at == firstAllocation.begin()) {
      failAtStart = static_cast<int>(point);
    } else {
      const size_t call = static_cast<size_t>(at - firstAllocation.begin()) - 1;
      scenario[call].failAllocation = static_cast<int32_t>(point - firstAllocation[call]) + 1;
    }
    auto playWithFault = [&](const std::vector<HostCall>& candidate) {
      return [&, candidate](Figures& f) {
        allocation_faults::Reset();
        Replayed r = Play(kind, count, candidate, f, true, failAtStart);
        allocation_faults::Reset();
        return r;
      };
    };
    Figures one;
    const Replayed played = Isolated(playWithFault(scenario), one, false);
    ++figures.runs;
    ++figures.allocationsFailed;
    figures.hostCalls += one.hostCalls;
    figures.brokenCalls += one.brokenCalls;
    if (played.finding) {
      ++figures.findings;
      Figures ignored;
      const auto shown =
          Shrink(scenario, played.finding, [&](const std::vector<HostCall>& candidate) {
            return Isolated(playWithFault(candidate), ignored, true);
          });
      PrintFinding(out,
                   kind.name + " allocation fault run, allocation " + std::to_string(point) +
                       " of " + std::to_string(points) + " failing (" + std::to_string(count) +
                       " instances" + (failAtStart >= 0 ? ", while they are made" : "") + ")",
                   seed, played.finding, shown, calls.size());
      break;  // one finding is enough to act on; later points would mostly repeat it
    }
  }
  return figures;
}

}  // namespace validator
