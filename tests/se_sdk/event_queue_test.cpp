/*
 * Checks how a process call is cut into stretches at the times of queued events, and how the queue
 * keeps its order. The module runs its routine up to the next event, handles that event at its
 * sample, and goes on with the rest of the block. Tests see this either in the calls the probe
 * records, taken with TakeCalls, or in the linked list itself, walked from Head before the events
 * are handled.
 */
#include "tests/se_sdk/probe_host.h"

namespace {

using probe::Call;

class EventQueue : public ProbeTest {
 protected:
  void SetUp() override {
    // The module takes its starting clock from the host when it opens, so this must come before
    // Open. Times in the tests count from 100.
    host.SetClock(100);
    host.Open();
  }
  // A pin update on the number pin stands for "an event" whose handling is recorded.
  void Event(uint32_t time, int32_t value) {
    host.PinUpdate(time, probe::kNumber, kPinStatic, value);
  }
  // A Call does not hold the pin's value, so two events at the same time look alike here. Tests of
  // their order read int2 in the queue or the number stored last.
  Call Handled(uint32_t time) { return {"pin", time, probe::kNumber, kPinStatic}; }
  Call Routine(uint32_t clock, int32_t offset, int32_t frames) {
    return {"routine", clock, offset, frames};
  }
};

TEST_F(EventQueue, EmptyQueueMakesOneRoutineCallAndAdvancesTheClock) {
  // The offset 17 reaches the routine but not the clock, which moves by the frames alone: 100 +
  // 300 = 400.
  host.Process(300, 17);
  EXPECT_EQ(TakeCalls(), std::vector<Call>{Routine(100, 17, 300)});
  EXPECT_EQ(Module().SampleClock(), 400u);
}

TEST_F(EventQueue, WorkedExampleCutsBlocksAtEventTimes) {
  Event(100, 1);
  Event(110, 2);
  Event(110, 3);
  Event(170, 4);
  // The block covers 100 to 163. The event at 100 comes first with no empty routine call before
  // it, 10 frames lead up to 110, both events there follow each other directly, and 54 frames
  // remain. The event at 170 waits, 6 frames into the next block.
  host.Process(64);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Handled(100), Routine(100, 0, 10), Handled(110),
                                            Handled(110), Routine(110, 10, 54)}));
  EXPECT_EQ(Module().SampleClock(), 164u);
  EXPECT_FALSE(host.QueueEmpty());
  host.Process(64);
  EXPECT_EQ(TakeCalls(),
            (std::vector<Call>{Routine(164, 0, 6), Handled(170), Routine(170, 6, 58)}));
  EXPECT_EQ(Module().SampleClock(), 228u);
  EXPECT_TRUE(host.QueueEmpty());
}

TEST_F(EventQueue, EventAtTheBlocksEndWaitsForTheNextBlocksFirstSample) {
  Event(164, 1);
  // The block ends before sample 164, so the event there belongs to the next block, where it
  // precedes the routine call at offset 5.
  host.Process(64);
  EXPECT_EQ(TakeCalls(), std::vector<Call>{Routine(100, 0, 64)});
  EXPECT_FALSE(host.QueueEmpty());
  host.Process(64, 5);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Handled(164), Routine(164, 5, 64)}));
}

TEST_F(EventQueue, EventAtTheCurrentClockIsHandledBeforeTheNextBlocksAudio) {
  host.Process(10);
  TakeCalls();
  Event(110, 1);
  host.Process(10);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Handled(110), Routine(110, 0, 10)}));
}

TEST_F(EventQueue, EqualTimesKeepTheirArrivalOrderWhateverArrivesInBetween) {
  Event(130, 1);
  Event(120, 2);
  Event(130, 3);
  Event(110, 4);
  Event(120, 5);
  Event(130, 6);
  std::vector<int32_t> order;
  for (SeEvent* e = Module().Head(); e; e = e->next) order.push_back(e->int2);
  // Times 110, 120 and 130 hold arrivals 4, then 2 and 5, then 1, 3 and 6.
  EXPECT_EQ(order, (std::vector<int32_t>{4, 2, 5, 1, 3, 6}));
  host.Process(40);
  EXPECT_EQ(Module().number, 6);
}

TEST_F(EventQueue, ResumeMovesOverdueEventsToTheHostClockInTheirOrder) {
  Event(400, 1);
  Event(490, 2);
  Event(600, 3);
  host.SetClock(500);
  // Times before 500 are raised to 500 and keep their order; 600 still lies ahead and stays as it
  // is.
  host.Resume();
  EXPECT_EQ(Module().SampleClock(), 500u);
  std::vector<std::pair<uint32_t, int32_t>> queue;
  for (SeEvent* e = Module().Head(); e; e = e->next) queue.push_back({e->time_stamp, e->int2});
  EXPECT_EQ(queue, (std::vector<std::pair<uint32_t, int32_t>>{{500, 1}, {500, 2}, {600, 3}}));
  host.Process(8);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Handled(500), Handled(500), Routine(500, 0, 8)}));
  Event(650, 4);  // the tail is still found after the move
  host.Process(200);
  EXPECT_EQ(Module().number, 4);
}

TEST_F(EventQueue, MidiEventPassesItsMessageAndTheLow16BitsOfItsValue) {
  // 65536 + 3 keeps only 3 in its low 16 bits, and 0xFFFF read as a signed 16-bit value is -1.
  host.Midi(105, 0x643C90, 65536 + 3);
  host.Midi(105, 0x643C91, 0xFFFF);
  host.Process(10);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Routine(100, 0, 5),
                                            {"midi", 105, 0x643C90, 3},
                                            {"midi", 105, 0x643C91, -1},
                                            Routine(105, 5, 5)}));
}

// The callback gets a single pointer, so the module whose clock it reads travels with the log. The
// log must outlive the block that makes the call.
struct DeferredLog {
  std::vector<uint32_t> clocks;
  probe::ProbeModule* module;
};

void SE_CALL Deferred(void* userData) {
  auto* log = static_cast<DeferredLog*>(userData);
  log->clocks.push_back(log->module->SampleClock());
}

TEST_F(EventQueue, DeferredCallRunsOnceAtItsSampleWithItsUserData) {
  DeferredLog log{{}, &Module()};
  host.DeferredCall(103, &Deferred, &log);
  host.Process(10);
  host.Process(10);
  EXPECT_EQ(log.clocks,
            std::vector<uint32_t>{103});  // its record is freed (the leak checker sees it)
}

TEST_F(EventQueue, RoutineChosenInsidePinUpdateRunsFromTheNextStretch) {
  Module().switchRoutineOnPin = probe::kList;
  host.PinUpdate(120, probe::kList, kPinOneOff, 1);
  // The update arrives 20 frames in, and the remaining 30 frames of the same block already go to
  // the new routine.
  host.Process(50);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{Routine(100, 0, 20),
                                            {"pin", 120, probe::kList, kPinOneOff},
                                            {"other routine", 120, 20, 30}}));
}

TEST_F(EventQueue, QueueEmptyQueryCountsEventsBeyondTheBlock) {
  EXPECT_TRUE(host.QueueEmpty());
  Event(1000, 1);
  host.Process(64);
  EXPECT_FALSE(host.QueueEmpty());
  host.Process(1000);
  EXPECT_TRUE(host.QueueEmpty());
}

TEST_F(EventQueue, HandledRecordsAreReusedAndAllReleasedAtTheEnd) {
  for (int round = 0; round < 3; ++round) {
    // All 50 events fall inside the block of 64, so every round drains the queue and ends with the
    // value 49.
    for (int i = 0; i < 50; ++i) Event(host.Clock() + static_cast<uint32_t>(i), i);
    host.Process(64);
  }
  for (int i = 0; i < 20; ++i) host.Midi(host.Clock() + 500, i);
  EXPECT_EQ(Module().number, 49);
}  // closed with events queued and spare records kept: the leak checker sees both

}  // namespace
