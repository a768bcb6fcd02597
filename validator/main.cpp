// The validator's command line: bounded runs for the test command, long runs
// for scripts/validate-long.
//
//   validator MODE [--module NAME] [--seed S] [--runs N] [--calls N]
//                  [--host-calls N] [--seconds T]
//
// MODE is random, wrap (random runs whose clocks start just before the 32-bit
// clock wraps around), split, faults or threads. Run i uses seed S + i, so a finding's
// seed replays it alone with --runs 1. --host-calls and --seconds keep starting
// runs until that many host calls were made or that much time has passed.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "validator/fault_run.h"
#include "validator/module_kinds.h"
#include "validator/random_run.h"
#include "validator/split_run.h"
#include "validator/thread_run.h"

namespace {

struct Options {
  std::string mode;
  std::string module;
  uint64_t seed = 1;
  uint64_t runs = 10;
  int calls = 1000;
  uint64_t hostCalls = 0;
  double seconds = 0;
};

int Usage() {
  std::cerr
      << "usage: validator random|wrap|split|faults|threads [--module NAME] [--seed S] [--runs N] "
         "[--calls N] [--host-calls N] [--seconds T]\nmodules:";
  for (const auto& kind : validator::ModuleKinds()) std::cerr << " " << kind.name;
  std::cerr << "\n";
  return 2;
}

validator::Figures OneRun(const Options& o, const validator::ModuleKind* kind, uint64_t seed) {
  if (o.mode == "random") return validator::RandomRun(*kind, seed, o.calls, std::cout);
  if (o.mode == "wrap") {
    return validator::RandomRun(*kind, seed, o.calls, std::cout, validator::ClockStart::kNearWrap);
  }
  if (o.mode == "split") return validator::SplitRun(*kind, seed, std::cout);
  if (o.mode == "faults") return validator::FaultRun(*kind, seed, o.calls, std::cout);
  return validator::ThreadRun(seed, o.calls, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Options o;
  o.mode = argv[1];
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--module")
      o.module = value;
    else if (flag == "--seed")
      o.seed = std::strtoull(value, nullptr, 10);
    else if (flag == "--runs")
      o.runs = std::strtoull(value, nullptr, 10);
    else if (flag == "--calls")
      o.calls = std::atoi(value);
    else if (flag == "--host-calls")
      o.hostCalls = std::strtoull(value, nullptr, 10);
    else if (flag == "--seconds")
      o.seconds = std::atof(value);
    else
      return Usage();
  }
  if (o.mode != "random" && o.mode != "wrap" && o.mode != "split" && o.mode != "faults" &&
      o.mode != "threads")
    return Usage();
  const validator::ModuleKind* kind = nullptr;
  if (o.mode != "threads") {
    kind = validator::FindModuleKind(o.module);
    if (!kind) return Usage();
    if (o.mode == "split" && !validator::SplitRunsFor(*kind)) {
      std::cerr << "validator: split runs are for the mapper and the converter\n";
      return 2;
    }
  }

  const std::string what = o.mode + (kind ? " " + kind->name : "");
  std::cout << "validator " << what << ": seed " << o.seed << std::endl;
  const auto start = std::chrono::steady_clock::now();
  auto more = [&](uint64_t run, const validator::Figures& f) {
    if (o.seconds > 0) {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
             o.seconds;
    }
    if (o.hostCalls > 0) return f.hostCalls < o.hostCalls;
    return run < o.runs;
  };
  validator::Figures total;
  for (uint64_t run = 0; more(run, total) && total.findings == 0; ++run) {
    total.Add(OneRun(o, kind, o.seed + run));
  }
  std::cout << "validator " << what << ": seed " << o.seed << ": " << total.Line() << std::endl;
  return total.findings == 0 ? 0 : 1;
}
