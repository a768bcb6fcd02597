// The validator must find what a faulty module does and shrink it to a short
// call sequence. Each mutant is the probe with one fault of the kind the
// validator exists to catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "probe_module.h"
#include "random_run.h"

namespace {

// Sends a message stamped at the end of its stretch: outside the block when the
// stretch is the block's last.
class LateSender : public probe::ProbeModule {
 public:
  explicit LateSender(HostCallback callback) : ProbeModule(callback) {
    SetProcessRoutine(static_cast<ProcessRoutine>(&LateSender::Send));
  }
  void Send(int32_t, int32_t sampleFrames) noexcept {
    GetPin(probe::kMidiOut)->SendMidi(SampleClock() + static_cast<uint32_t>(sampleFrames), 0x90);
  }
};

// Asks to sleep after every pin update, whatever is still queued.
class EagerSleeper : public probe::ProbeModule {
 public:
  using ProbeModule::ProbeModule;
  void OnPinUpdate(SEPin*) noexcept override { CallHost(kHostSleep, 0, 0, nullptr, 0.0f); }
};

// Forgets a deferred call's routine when a MIDI message shares its sample.
class CallDropper : public probe::ProbeModule {
 public:
  using ProbeModule::ProbeModule;
  void HandleEvent(SeEvent* e) noexcept override {
    if (e->kind == kCallEvent && m_events && m_events->time_stamp == e->time_stamp && m_events->kind == kMidiEvent) {
      std::free(reinterpret_cast<SeDeferredCall*>(e->data));  // released, never run
      e->data = 0;
    }
    ProbeModule::HandleEvent(e);
  }
};

template <class Mutant>
SEModDescriptor* SE_CALL MutantMain(HostCallback callback) {
  return SeCreateModule<Mutant>(callback);
}

validator::Finding ClearRecords(SEModule_base& module, const validator::CallView&) {
  static_cast<probe::ProbeModule&>(module).calls.clear();
  return {};
}

struct Case {
  const char* name;
  SeModuleMain entry;
  const char* check;
};

TEST(Validator, FindsAndShrinksEachMutantsFault) {
  const Case cases[] = {
      {"late sender", &MutantMain<LateSender>, "send time"},
      {"eager sleeper", &MutantMain<EagerSleeper>, "sleep"},
      {"call dropper", &MutantMain<CallDropper>, "deferred"},
  };
  for (const Case& c : cases) {
    const validator::ModuleKind kind{c.name, c.entry, &ClearRecords};
    std::ostringstream out;
    validator::Figures figures;
    for (uint64_t seed = 1; seed <= 20 && figures.findings == 0; ++seed) {
      figures.Add(validator::RandomRun(kind, seed, 3000, out));
    }
    const std::string report = out.str();
    ASSERT_EQ(figures.findings, 1u) << c.name;
    EXPECT_NE(report.find(std::string(": ") + c.check + ": "), std::string::npos) << report;
    // Open, what it takes to show the fault, and the call that shows it.
    const auto calls = std::count(report.begin(), report.end(), '\n') - 2;
    EXPECT_LE(calls, 5) << report;
  }
}

}  // namespace
