// Once a module has seen its largest queue, its events, blocks and sends make
// no heap call: handled records wait on a spare list for the next AddEvent.
// The queue's tail shortcut must keep every order rule meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "tests/se_sdk/lean_module.h"
#include "tests/support/heap_counter.h"
#include "tests/support/lean_host.h"

namespace {

using lean::kLeanMidiOut;
using lean::kLeanNumber;
using lean::LeanHost;

constexpr PackedMidi kNoteOn = 0x403C90;
constexpr PackedMidi kNoteOff = 0x003C80;

// One round of what a running module sees: events at, before and after the
// tail, at equal times and beyond the block; blocks of several sizes; sends.
// At most five events wait at once.
void PlayRound(LeanHost& host) {
  const uint32_t t = host.Clock();
  host.Midi(t + 10, kNoteOn);
  host.PinUpdate(t + 5, kLeanNumber, kPinStatic, 1);  // between head and tail
  host.PinUpdate(t, kLeanNumber, kPinOneOff, 2);      // a new head
  host.Midi(t + 10, kNoteOff);                        // equal to the tail
  host.Midi(t + 100, kNoteOn);                        // beyond the first block
  host.Process(64);
  host.Process(1);
  host.Dispatch(kOpResume);
  host.Process(4096);
}

std::vector<PackedMidi> SentInOrder(const LeanHost& host) {
  const auto& c = host.Counters();
  return {c.sentLog, c.sentLog + c.sends};
}

class SteadyState : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Open();
    PlayRound(host);  // warm-up: the spare list now holds the largest queue
    host.ResetCounters();
  }
  LeanHost host{&lean::LeanModuleMain};
};

TEST_F(SteadyState, RoundsAfterWarmUpMakeNoHeapCall) {
  heap_counter::Start();
  for (int round = 0; round < 100; ++round) PlayRound(host);
  const heap_counter::Calls calls = heap_counter::Stop();
  EXPECT_EQ(calls.Total(), 0) << calls.allocations << " allocations, " << calls.releases
                              << " releases";
  EXPECT_EQ(host.Counters().sends, 300);  // the rounds did their work
}

TEST_F(SteadyState, OnlyAQueueLongerThanEverBeforeTakesANewRecord) {
  const auto queueAndPlay = [&](int events) {
    heap_counter::Start();
    for (int i = 0; i < events; ++i) host.Midi(host.Clock() + static_cast<uint32_t>(i), kNoteOn);
    host.Process(64);
    return heap_counter::Stop();
  };
  EXPECT_EQ(queueAndPlay(5).Total(), 0);
  const heap_counter::Calls longer = queueAndPlay(7);
  EXPECT_EQ(longer.allocations, 2);  // two records more than the warm-up needed
  EXPECT_EQ(longer.releases, 0);     // and every handled one kept for reuse
  EXPECT_EQ(queueAndPlay(7).Total(), 0);
}

TEST(SteadyStateLifetime, EveryRecordIsReleasedWithTheModule) {
  heap_counter::Start();
  {
    LeanHost host(&lean::LeanModuleMain);
    host.Open();
    PlayRound(host);
    for (int i = 0; i < 20; ++i) host.Midi(host.Clock() + 500, kNoteOn);  // still queued at the end
  }
  const heap_counter::Calls calls = heap_counter::Stop();
  EXPECT_GT(calls.allocations, 20);  // the counter saw the records being made
  EXPECT_EQ(calls.allocations, calls.releases);
}

TEST_F(SteadyState, TailStaysTrueThroughDrainsAndResume) {
  const uint32_t t = host.Clock();
  host.Midi(t + 10, 1);
  host.Midi(t + 20, 2);
  host.Process(15);      // the head goes, the tail stays
  host.Midi(t + 20, 3);  // behind the tail of equal time
  host.Midi(t + 17, 4);  // a new head
  host.Process(10);      // the queue runs empty
  host.Midi(t + 30, 5);
  host.Midi(t + 30, 6);
  host.Midi(t + 40, 7);
  host.SetClock(t + 60);
  host.Dispatch(kOpResume);  // 5, 6, 7 are now overdue and all stand at t + 60
  host.Midi(t + 60, 8);      // behind all three
  host.Process(1);
  EXPECT_EQ(SentInOrder(host), (std::vector<PackedMidi>{1, 4, 2, 3, 5, 6, 7, 8}));
  EXPECT_EQ(host.Dispatch(kOpQueueEmpty), 1);
}

}  // namespace
