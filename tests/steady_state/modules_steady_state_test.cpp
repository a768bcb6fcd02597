// After warm-up, the modules' blocks, events, sends and rule updates make no
// heap call: whatever a module needs on the audio path it has from then on.
#include <gtest/gtest.h>

#include <functional>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/plugin_entry.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "tests/support/heap_counter.h"
#include "tests/support/lean_host.h"

namespace {

using lean::LeanHost;

constexpr int kRounds = 50;

heap_counter::Calls CountRounds(const std::function<void(int)>& playRound) {
  heap_counter::Start();
  for (int round = 0; round < kRounds; ++round) playRound(round);
  return heap_counter::Stop();
}

// --- Mapper -----------------------------------------------------------------

constexpr PackedMidi kNoteOn = 0x643C90;
constexpr PackedMidi kControlChange = 0x4007B0;
// Text 0 rewrites Note Ons and lets them pass; text 1 turns Control Changes
// into Note Ons and stops them. Rules 1 and 10 swap the two every round.
constexpr const char* kRewriteNoteOn = "*,NoteOn,*,*,*,*,y,2,*,0,100,20,120";
constexpr const char* kReplaceControlChange = "*,Ctrl,*,*,*,*,n,*,NoteOn,*,*,*,*";

// Both rule updates re-parse; each Note On sends two messages, the Control
// Change one: five per round, whichever way round the rules stand.
void MapperRound(LeanHost& host, int round) {
  const uint32_t t = host.Clock();
  host.PinUpdate(t, mapper::kFirstRulePin, kPinOneOff, round % 2);
  host.PinUpdate(t + 3, mapper::kFirstRulePin + 9, kPinOneOff, 1 - round % 2);
  host.Midi(t + 1, kNoteOn);
  host.Midi(t + 20, kControlChange);
  host.Midi(t + 70, kNoteOn);  // in the second block
  host.Process(64);
  host.Process(64);
}

class MapperSteadyState : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetText(0, kRewriteNoteOn);
    host.SetText(1, kReplaceControlChange);
    host.Open();
    MapperRound(host, 0);
    MapperRound(host, 1);
    host.ResetCounters();
  }
  LeanHost host{&MIDITovrelMain};
};

TEST_F(MapperSteadyState, RuleUpdatesMessagesAndBlocksMakeNoHeapCall) {
  const heap_counter::Calls calls = CountRounds([&](int round) { MapperRound(host, round); });
  EXPECT_EQ(calls.Total(), 0) << calls.allocations << " allocations, " << calls.releases
                              << " releases";
  EXPECT_EQ(host.Counters().sends, 5 * kRounds);
}

// --- Converter --------------------------------------------------------------

// Switches the mode, streams and then stops streaming, and changes "Value CV"
// once per round: one Control Change per round, and sleep requests once the
// static routine's countdown has run out.
void ConverterRound(LeanHost& host, int round) {
  using namespace cvcontroller;
  float* value = host.Audio(kValueCV);
  value[0] = value[32] = round % 2 == 0 ? 0.25f : 0.75f;
  const uint32_t t = host.Clock();
  host.PinUpdate(t, kSelectMode, kPinOneOff, round % 2);
  host.PinUpdate(t, kValueCV, kPinStreaming, 0);
  host.PinUpdate(t + 32, kChannel, kPinOneOff, 0);
  host.Process(64);
  host.PinUpdate(host.Clock(), kValueCV, kPinStatic, 0);
  host.Process(1024);
  host.Process(1024);
}

class ConverterSteadyState : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace cvcontroller;
    host.Open();
    for (int frame = 0; frame < lean::kMaxFrames; ++frame) host.Audio(kGate)[frame] = 1.0f;
    ConverterRound(host, 0);
    ConverterRound(host, 1);
    host.ResetCounters();
  }
  LeanHost host{&PelwickMain};
};

TEST_F(ConverterSteadyState, PinUpdatesSendsAndSleepsMakeNoHeapCall) {
  const heap_counter::Calls calls = CountRounds([&](int round) { ConverterRound(host, round); });
  EXPECT_EQ(calls.Total(), 0) << calls.allocations << " allocations, " << calls.releases
                              << " releases";
  EXPECT_EQ(host.Counters().sends, kRounds);
  EXPECT_GT(host.Counters().sleeps, 0);
}

// --- Both -------------------------------------------------------------------

struct ModuleUnderTest {
  const char* name;
  SeModuleMain entry;
  void (*playRound)(LeanHost&, int);
};

class ModuleLifetime : public ::testing::TestWithParam<ModuleUnderTest> {};

// Whatever a module took while it ran, closing it gives back, events still queued included.
TEST_P(ModuleLifetime, ClosingReleasesEverythingTheModuleTook) {
  heap_counter::Start();
  {
    LeanHost host(GetParam().entry);
    host.SetText(0, kRewriteNoteOn);
    host.SetText(1, kReplaceControlChange);
    host.Open();
    for (int round = 0; round < 3; ++round) GetParam().playRound(host, round);
    for (int i = 0; i < 10; ++i) host.PinUpdate(host.Clock() + 5000, 0, kPinStatic, 0);
  }
  const heap_counter::Calls calls = heap_counter::Stop();
  EXPECT_GT(calls.allocations, 10);
  EXPECT_EQ(calls.allocations, calls.releases);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleLifetime,
                         ::testing::Values(ModuleUnderTest{"Mapper", &MIDITovrelMain, &MapperRound},
                                           ModuleUnderTest{"Converter", &PelwickMain,
                                                           &ConverterRound}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
