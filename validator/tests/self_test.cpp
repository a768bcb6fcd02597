// The validator must find what a faulty module does and shrink it to a short
// call sequence. Each mutant is the probe with one fault of the kind the
// validator exists to catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "se_sdk/se_contract.h"
#include "tests/cvcontroller/x87_state.h"
#include "tests/se_sdk/probe_module.h"
#include "validator/random_run.h"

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

// Echoes every MIDI message far beyond its block: the finding names the clock,
// which every earlier block moved.
class LateEcho : public probe::ProbeModule {
 public:
  using ProbeModule::ProbeModule;
  void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept override {
    GetPin(probe::kMidiOut)->SendMidi(clock + 1000000, message);
    ProbeModule::OnMidiMessage(clock, message, value);
  }
};

// Loads the usual x87 control word for its float work and leaves it there,
// whatever word the host's thread had.
class WordResetter : public probe::ProbeModule {
 public:
  explicit WordResetter(HostCallback callback) : ProbeModule(callback) {
    SetProcessRoutine(static_cast<ProcessRoutine>(&WordResetter::Reset));
  }
  void Reset(int32_t, int32_t) noexcept { x87::LoadControlWord(0x037F); }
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
    if (e->kind == kCallEvent && m_events && m_events->time_stamp == e->time_stamp &&
        m_events->kind == kMidiEvent) {
      std::free(reinterpret_cast<SeDeferredCall*>(e->data));  // released, never run
      e->data = 0;
    }
    ProbeModule::HandleEvent(e);
  }
};

// Queues a MIDI event that comes before Open, as the framework does, but
// without reporting it.
class SilentBeforeOpen : public probe::ProbeModule {
 public:
  using ProbeModule::ProbeModule;
  void Open() noexcept override {
    m_opened = true;
    ProbeModule::Open();
  }
  int32_t Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr,
                   float option) noexcept override {
    if (opcode != kOpAddEvent || m_opened || static_cast<const SeEvent*>(ptr)->kind != kMidiEvent) {
      return ProbeModule::Dispatch(opcode, index, value, ptr, option);
    }
    const SeReportHook hook = SeSetReportHook(&Drop);
    AddEvent(static_cast<const SeEvent*>(ptr));
    SeSetReportHook(hook);
    return 0;
  }

 private:
  static void Drop(const char*) {}
  bool m_opened = false;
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
  const char* finding;   // check and detail, or the start of them
  long maxCalls;         // in the shortest sequence shown
  const char* lastCall;  // what the sequence's last call must say, if it matters
};

TEST(Validator, FindsAndShrinksEachMutantsFault) {
  // Open, what it takes to show the fault, and the call that shows it.
  const Case cases[] = {
      {"late sender", &MutantMain<LateSender>, "send time: ", 5, nullptr},
      // Open, the message and the block it is in, whatever the blocks before
      // did to the clock.
      {"late echo", &MutantMain<LateEcho>, "send time: ", 3, "process "},
      {"word resetter", &MutantMain<WordResetter>, "x87 state: ", 2, "under x87 control word"},
      {"eager sleeper", &MutantMain<EagerSleeper>, "sleep: ", 5, nullptr},
      {"call dropper", &MutantMain<CallDropper>, "deferred: ", 5, nullptr},
      // Before Open nothing else is needed: the MIDI event alone shows it.
      {"silent before open", &MutantMain<SilentBeforeOpen>,
       "reports: reported [], expected [\"m_isOpen\"]", 1, "midi at clock+"},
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
    EXPECT_NE(report.find(std::string(": ") + c.finding), std::string::npos) << report;
    const auto calls = std::count(report.begin(), report.end(), '\n') - 2;
    EXPECT_LE(calls, c.maxCalls) << report;
    if (c.lastCall) {
      const std::string last = report.substr(report.rfind('\n', report.size() - 2) + 1);
      EXPECT_NE(last.find(c.lastCall), std::string::npos) << report;
    }
  }
}

// A planted fault: the call marked by opcode 99 fails, with a detail that
// names how many calls came before it, as a clock value would.
struct PlantedCase {
  const char* name;
  std::string (*detail)(size_t before);
  size_t shortest;
};

TEST(Validator, ShrinkingKeepsTheFaultsKindAndDropsWhatOnlyMovesItsNumbers) {
  const PlantedCase cases[] = {
      {"a number that changes", [](size_t before) { return "sent at " + std::to_string(before); },
       1},
      {"a negative number and a hexadecimal word",
       [](size_t before) {
         return "moved by -" + std::to_string(before) + ", word 0x" + std::to_string(before) + "F";
       },
       1},
      // Other words are another fault failing the same check: never drifted to.
      {"other words below 20 calls before",
       [](size_t before) {
         return (before < 20 ? "early at " : "late at ") + std::to_string(before);
       },
       21},
  };
  for (const PlantedCase& c : cases) {
    std::vector<validator::HostCall> calls(60);
    for (size_t i = 0; i < calls.size(); ++i) calls[i].a = static_cast<int32_t>(i);
    calls[45].a = 99;
    auto replay = [&](const std::vector<validator::HostCall>& candidate) -> validator::Replayed {
      for (size_t i = 0; i < candidate.size(); ++i) {
        if (candidate[i].a == 99) return {{"planted", c.detail(i)}, i};
      }
      return {};
    };
    const auto shortest = validator::Shrink(calls, replay(calls).finding, replay);
    EXPECT_EQ(shortest.size(), c.shortest) << c.name;
    EXPECT_EQ(shortest.back().a, 99) << c.name;
  }
}

}  // namespace
