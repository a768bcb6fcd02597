/*
 * Draws calls one at a time, applies each to its instance, and stops at the first finding or when
 * the calls run out. Everything played is recorded, so a finding can be replayed from the list
 * instead of being drawn again. Shrink then offers ever shorter lists to Replay, which builds
 * fresh instances each time, so nothing carries over between candidates.
 */
#include "validator/random_run.h"

#include <algorithm>
#include <ostream>

#include "validator/call_generator.h"
#include "validator/choices.h"
#include "validator/report_tap.h"

namespace validator {
namespace {

std::vector<std::unique_ptr<CheckedInstance>> MakeInstances(const ModuleKind& kind, int count) {
  TakeReports();  // installs the report hook before any module runs
  std::vector<std::unique_ptr<CheckedInstance>> instances;
  for (int i = 0; i < count; ++i)
    instances.push_back(std::make_unique<CheckedInstance>(kind, Exactness::kExact));
  return instances;
}

// From 1 to 6 instances. The count has its own generator, so it uses up none of the choices that
// the calls are drawn from.
int InstanceCount(uint64_t seed) {
  return 1 + static_cast<int>(SeededChoices(seed ^ 0x5EEDu).Below(6));
}

}  // namespace

Replayed Replay(const ModuleKind& kind, int count, const std::vector<HostCall>& calls,
                Figures& figures) {
  auto instances = MakeInstances(kind, count);
  for (size_t i = 0; i < calls.size(); ++i) {
    const HostCall& call = calls[i];
    if (call.instance < 0 || call.instance >= count) continue;
    // The index lets Shrink drop all that follows the failing call.
    if (Finding f = instances[static_cast<size_t>(call.instance)]->Apply(call, figures))
      return {f, i};
  }
  return {};
}

std::vector<HostCall> Shrink(std::vector<HostCall> calls, const Finding& finding,
                             const std::function<Replayed(const std::vector<HostCall>&)>& replay) {
  int budget = 3000;  // replays; a finding is shown even if not minimal
  const std::string wanted = finding.Kind();
  // Chunks start at half the list: 8 calls are tried without 4, then 2, then 1 at a time. A single
  // call gives chunk 0 and is returned as it is.
  for (size_t chunk = calls.size() / 2; chunk >= 1 && budget > 0;) {
    bool removed = false;
    for (size_t at = 0; at < calls.size() && budget > 0;) {
      std::vector<HostCall> candidate(calls.begin(), calls.begin() + static_cast<ptrdiff_t>(at));
      candidate.insert(candidate.end(),
                       calls.begin() + static_cast<ptrdiff_t>(std::min(calls.size(), at + chunk)),
                       calls.end());
      --budget;
      const Replayed r = replay(candidate);
      if (r.finding && r.finding.Kind() == wanted) {
        // Calls after the failing one were not played: a failure at index 4 of 9 keeps 5. `at`
        // stays put, since the calls behind the removed chunk have moved up to it.
        candidate.resize(std::min(candidate.size(), r.failingCall + 1));
        calls = std::move(candidate);
        removed = true;
      } else {
        at += chunk;
      }
    }
    // A size is repeated until a whole pass removes nothing, as one removal can make another
    // possible. At size 1 such a pass gives 0 and ends the loop.
    if (!removed) chunk /= 2;
    chunk = std::min(chunk, calls.size());
  }
  return calls;
}

void PrintFinding(std::ostream& out, const std::string& what, uint64_t seed, const Finding& finding,
                  const std::vector<HostCall>& shortest, size_t original) {
  out << "FINDING in " << what << ", seed " << seed << ": " << finding.check << ": "
      << finding.detail << "\n"
      << "shortest call sequence that shows it (" << shortest.size() << " of " << original
      << " calls):\n";
  for (const HostCall& call : shortest) out << "  " << Describe(call) << "\n";
}

Figures RandomRun(const ModuleKind& kind, uint64_t seed, int calls, std::ostream& out,
                  ClockStart start) {
  Figures figures;
  figures.runs = 1;
  const int count = InstanceCount(seed);
  SeededChoices choices(seed);
  std::vector<HostCall> played;
  Finding finding;
  {
    auto instances = MakeInstances(kind, count);
    for (int i = 0; i < calls && !finding; ++i) {
      // Recorded before it is applied, so the failing call is the last in the list.
      played.push_back(NextCall(choices, instances, start));
      finding =
          instances[static_cast<size_t>(played.back().instance)]->Apply(played.back(), figures);
    }
  }  // every instance closes here, most with events still queued
  if (finding) {
    ++figures.findings;
    Figures ignored;
    const auto shortest = Shrink(played, finding, [&](const std::vector<HostCall>& candidate) {
      return Replay(kind, count, candidate, ignored);
    });
    // Played once more for the detail, whose numbers may differ from those of the first finding.
    const Finding shown = Replay(kind, count, shortest, ignored).finding;
    const char* what = start == ClockStart::kNearWrap ? " wrap run (" : " random run (";
    PrintFinding(out, kind.name + what + std::to_string(count) + " instances)", seed,
                 shown ? shown : finding, shortest, played.size());
  }
  return figures;
}

}  // namespace validator
