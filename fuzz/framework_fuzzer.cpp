// Bytes decoded into host calls: the first byte picks the module (the probe,
// the mapper or the converter), every further decision of the random host
// runs comes from the input. Every call is checked as in the validator's
// random runs (queue model, clock, sent times, reports of broken calls, twin),
// and a failed check is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "validator/call_generator.h"
#include "validator/checked_instance.h"
#include "validator/choices.h"
#include "validator/module_kinds.h"
#include "validator/report_tap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const auto& kinds = validator::ModuleKinds();
  const validator::ModuleKind& kind = kinds[data[0] % kinds.size()];
  const int count = 1 + data[1] % 3;
  validator::ByteChoices choices(data + 2, size - 2);
  validator::TakeReports();
  std::vector<std::unique_ptr<validator::CheckedInstance>> instances;
  for (int i = 0; i < count; ++i) {
    instances.push_back(
        std::make_unique<validator::CheckedInstance>(kind, validator::Exactness::kExact));
  }
  validator::Figures figures;
  for (int calls = 0; calls < 400 && !choices.Exhausted(); ++calls) {
    const validator::HostCall call = validator::NextCall(choices, instances);
    if (validator::Finding f =
            instances[static_cast<size_t>(call.instance)]->Apply(call, figures)) {
      std::fprintf(stderr, "FINDING in %s: %s: %s\n  at call %s\n", kind.name.c_str(),
                   f.check.c_str(), f.detail.c_str(), validator::Describe(call).c_str());
      std::abort();
    }
  }
  return 0;
}
