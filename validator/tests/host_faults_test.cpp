// Every row of the table of host faults makes calls that the checked
// instance carries out in the row's states, and that the framework reports as
// broken where the row says so: a row whose calls keep the contract after all
// would test nothing.
#include "validator/host_faults.h"

#include <gtest/gtest.h>

#include "tests/se_sdk/probe_module.h"
#include "validator/report_tap.h"

namespace {

validator::Finding ClearRecords(SEModule_base& module, const validator::CallView&) {
  static_cast<probe::ProbeModule&>(module).calls.clear();
  return {};
}

TEST(HostFaults, EachRowsCallsAreCarriedOutAndReportedInItsStates) {
  const validator::ModuleKind probe{"probe", &probe::ProbeMain, &ClearRecords};
  validator::TakeReports();  // installs the report hook
  for (const validator::HostFault& fault : validator::HostFaults()) {
    for (bool open : {false, true}) {
      if (fault.when != validator::FaultWhen::kEither &&
          (fault.when == validator::FaultWhen::kOnceOpen) != open)
        continue;
      validator::CheckedInstance instance(probe, validator::Exactness::kExact);
      validator::Figures figures;
      if (open) {
        validator::HostCall call;
        call.kind = validator::CallKind::kOpen;
        ASSERT_FALSE(instance.Apply(call, figures));
        call.kind = validator::CallKind::kProcess;  // a clock for events in the past
        call.a = 600;
        ASSERT_FALSE(instance.Apply(call, figures));
      }
      const uint64_t before = figures.brokenCalls;
      validator::SeededChoices choices(7);
      constexpr int kCalls = 40;
      for (int i = 0; i < kCalls; ++i) {
        const validator::HostCall call = fault.make(choices, instance);
        const validator::Finding finding = instance.Apply(call, figures);
        ASSERT_FALSE(finding) << fault.name << ": " << validator::Describe(call) << ": "
                              << finding.check << ": " << finding.detail;
      }
      EXPECT_EQ(figures.brokenCalls - before, fault.reported ? kCalls : 0u)
          << fault.name << (open ? ", once open" : ", before open");
    }
  }
}

}  // namespace
