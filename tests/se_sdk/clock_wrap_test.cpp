// The event queue and the block loop where the host's 32-bit clock wraps
// around: every event is handled at its sample and in order, as anywhere else.
#include <string>
#include <vector>

#include "tests/se_sdk/probe_host.h"
#include "tests/support/report_recorder.h"

namespace {

using probe::Call;

// Times written as distances before the wrap: kWrap - 6 is 4294967290.
constexpr uint32_t kWrap = 0;

struct TimedEvent {
  uint32_t time;
  int32_t value;
};

struct WrapCase {
  const char* name;
  uint32_t clock;                    // the module's clock at Open
  std::vector<TimedEvent> events;    // added in this order, after Open
  uint32_t resumeAt;                 // a resume to this host clock first, unless it is kNoResume
  std::vector<int32_t> blocks;       // frames of each process call, offset 0
  std::vector<Call> calls;           // what the module sees, in order
  uint32_t clockAfter;               // the module's clock after the last block
  std::vector<std::string> reports;  // broken promises reported on the way
  int32_t lastValue;                 // the value of the event handled last
};

constexpr uint32_t kNoResume = 1;

Call Handled(uint32_t clock) { return {"pin", clock, probe::kNumber, kPinStatic}; }
Call Routine(uint32_t clock, int32_t offset, int32_t frames) {
  return {"routine", clock, offset, frames};
}

const WrapCase kCases[] = {
    {"AnEventBeforeTheWrapInABlockThatCrossesIt",
     kWrap - 96,
     {{kWrap - 6, 1}},
     kNoResume,
     {64, 64},
     {Routine(kWrap - 96, 0, 64), Routine(kWrap - 32, 0, 26), Handled(kWrap - 6),
      Routine(kWrap - 6, 26, 38)},
     32,
     {},
     1},
    {"EventsOnBothSidesOfTheWrapAddedOutOfOrder",
     kWrap - 10,
     {{5, 1}, {kWrap - 3, 2}, {0, 3}, {kWrap - 3, 4}},
     kNoResume,
     {32},
     {Routine(kWrap - 10, 0, 7), Handled(kWrap - 3), Handled(kWrap - 3), Routine(kWrap - 3, 7, 3),
      Handled(0), Routine(0, 10, 5), Handled(5), Routine(5, 15, 17)},
     22,
     {},
     1},
    {"AnEventAtTheWrappedBlockEndWaitsForTheNextBlock",
     kWrap - 16,
     {{0, 1}},
     kNoResume,
     {16, 4},
     {Routine(kWrap - 16, 0, 16), Handled(0), Routine(0, 0, 4)},
     4,
     {},
     1},
    {"ResumePastTheWrapMovesOverdueEventsUp",
     kWrap - 100,
     {{kWrap - 50, 1}, {10, 2}, {300, 3}},
     20,
     {300},
     {Handled(20), Handled(20), Routine(20, 0, 280), Handled(300), Routine(300, 280, 20)},
     320,
     {},
     3},
    {"AnEventJustBeforeAWrappedClockIsOverdue",
     10,
     {{kWrap - 5, 1}, {12, 2}},
     kNoResume,
     {4},
     {Handled(10), Routine(10, 0, 2), Handled(12), Routine(12, 2, 2)},
     14,
     {"p_event->time_stamp >= SampleClock()"},
     2},
};

TEST(ClockWrap, EveryEventIsHandledAtItsSampleInOrder) {
  for (const WrapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    ReportRecorder reports;
    sehost::Host host{&probe::ProbeMain};
    host.SetClock(c.clock);
    host.Open();
    for (const TimedEvent& e : c.events)
      host.PinUpdate(e.time, probe::kNumber, kPinStatic, e.value);
    if (c.resumeAt != kNoResume) {
      host.SetClock(c.resumeAt);
      host.Resume();
    }
    for (int32_t frames : c.blocks) host.Process(frames);
    probe::ProbeModule& module = ModuleOf(host);
    EXPECT_EQ(module.calls, c.calls);
    EXPECT_EQ(module.SampleClock(), c.clockAfter);
    EXPECT_TRUE(host.QueueEmpty());
    EXPECT_EQ(reports.Take(), c.reports);
    EXPECT_EQ(module.number, c.lastValue);
  }
}

}  // namespace
