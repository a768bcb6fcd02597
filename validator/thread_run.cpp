/*
 * Makes random runs on four threads at once and merges their results. Each thread writes to its
 * own Figures and text stream, so these need no lock. After the joins the texts are printed in
 * thread order, which keeps reports from mixing.
 */
#include "validator/thread_run.h"

#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

#include "validator/module_kinds.h"
#include "validator/random_run.h"

namespace validator {

Figures ThreadRun(uint64_t seed, int calls, std::ostream& out) {
  constexpr int kThreads = 4;
  const auto& kinds = ModuleKinds();
  std::vector<Figures> figures(kThreads);
  std::vector<std::ostringstream> outputs(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      // The converter first on every thread, so that its constructions and
      // conversions certainly overlap; then the modules in a rotated order.
      for (size_t k = 0; k < kinds.size(); ++k) {
        const ModuleKind& kind = k == 0 && FindModuleKind("converter")
                                     ? *FindModuleKind("converter")
                                     : kinds[(static_cast<size_t>(t) + k) % kinds.size()];
        // Seed 3 on thread 2 at step 1 gives 3021, so threads and steps draw different calls.
        const uint64_t runSeed = seed * 1000 + static_cast<uint64_t>(t) * 10 + k;
        Figures f = RandomRun(kind, runSeed, calls, outputs[static_cast<size_t>(t)]);
        f.runs = 1;
        figures[static_cast<size_t>(t)].Add(f);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  Figures total;
  for (int t = 0; t < kThreads; ++t) {
    out << outputs[static_cast<size_t>(t)].str();
    total.Add(figures[static_cast<size_t>(t)]);
  }
  return total;
}

}  // namespace validator
