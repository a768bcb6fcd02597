// The validator's command line: bounded runs for the test command, long runs
// for scripts/validate-long.
//
//   validator MODE [--module NAME] [--seed S] [--runs N] [--calls N]
//                  [--host-calls N] [--seconds T]
//
// MODE is one of the kinds of run in run_modes.cpp; the usage lists them. Run
// i uses seed S + i, so a finding's seed replays it alone with --runs 1.
// --host-calls and --seconds keep starting runs until that many host calls
// were made or that much time has passed.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "validator/module_kinds.h"
#include "validator/run_modes.h"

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
  std::cerr << "usage: validator MODE [--module NAME] [--seed S] [--runs N] [--calls N] "
               "[--host-calls N] [--seconds T]\nmodes:\n";
  for (const auto& mode : validator::RunModes())
    std::cerr << "  " << mode.name << ": " << mode.summary << "\n";
  std::cerr << "modules:";
  for (const auto& kind : validator::ModuleKinds()) std::cerr << " " << kind.name;
  std::cerr << "\n";
  return 2;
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
  const validator::RunMode* mode = validator::FindRunMode(o.mode);
  if (!mode) return Usage();
  const validator::ModuleKind* kind = nullptr;
  if (mode->takesModule) {
    kind = validator::FindModuleKind(o.module);
    if (!kind) return Usage();
    if (mode->drives && !mode->drives(*kind)) {
      std::cerr << "validator: " << mode->refusal << "\n";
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
    total.Add(mode->run({kind, o.seed + run, o.calls}, std::cout));
  }
  std::cout << "validator " << what << ": seed " << o.seed << ": " << total.Line() << std::endl;
  return total.findings == 0 ? 0 : 1;
}
