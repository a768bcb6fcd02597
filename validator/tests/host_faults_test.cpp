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
  const auto& faults = validator::HostFaults();
  for (size_t row = 0; row < faults.size(); ++row) {
    const validator::HostFault& fault = faults[row];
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
        validator::HostCall call = fault.make(choices, instance);
        if (call.kind == validator::CallKind::kFault) {
          ASSERT_TRUE(fault.describe && fault.carry) << fault.name;
          call.fault = static_cast<uint8_t>(row);
        }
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
