// A host that breaks its side of the contract is reported and survives.
#include "tests/se_sdk/probe_host.h"
#include "tests/support/allocation_faults.h"
#include "tests/support/report_recorder.h"

namespace {

using probe::Call;
using Reports = std::vector<std::string>;

// Plays a host that misuses the module through its opcodes, its event queue or direct calls, and
// checks what follows. Most tests compare the text of the failed condition, taken from the
// recorder, with the calls the probe module logged and the clock at which it got them. Taking
// reports or calls empties their list, so a later take shows just what came since. Several tests
// go on to a valid Process call, to show that the module still works after the misuse.
class BrokenContract : public ProbeTest {
 protected:
  ReportRecorder reports;
};

TEST_F(BrokenContract, ProcessBeforeOpenDoesNothing) {
  host.Process(64);
  EXPECT_EQ(reports.Take(), Reports{"m_isOpen"});
  EXPECT_TRUE(TakeCalls().empty());
  // A clock still at 0 shows that the 64 frames were not counted.
  EXPECT_EQ(Module().SampleClock(), 0u);
}

TEST_F(BrokenContract, ProcessWithoutFramesDoesNothing) {
  host.Open();
  // This event must still be queued after the three refused calls: a refused block consumes
  // nothing.
  host.Midi(0, 0x90);
  for (int32_t frames : {0, -1, INT32_MIN}) {
    host.Process(frames);
    EXPECT_EQ(reports.Take(), Reports{"sampleFrames > 0"}) << frames;
  }
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(Module().SampleClock(), 0u);
  EXPECT_FALSE(host.QueueEmpty());
}

TEST_F(BrokenContract, EventInThePastIsHandledAtTheNextSample) {
  host.SetClock(1000);
  host.Open();
  host.PinUpdate(1010, probe::kNumber, 0, 1);
  // 900 lies behind the clock of 1000, so the report comes on queuing, before any Process call.
  host.PinUpdate(900, probe::kNumber, 0, 2);
  EXPECT_EQ(reports.Take(), Reports{"p_event->time_stamp >= SampleClock()"});
  host.Process(20);
  // A routine entry holds the clock, the offset into the block and the frames: the event at 1010
  // splits the 20 frames into 0 to 9 and 10 to 19.
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"pin", 1000, probe::kNumber, 0},
                                            {"routine", 1000, 0, 10},
                                            {"pin", 1010, probe::kNumber, 0},
                                            {"routine", 1010, 10, 10}}));
  // The late event, with value 2, was queued last but handled first, so the value 1 of the event
  // at 1010 is the one that stays.
  EXPECT_EQ(Module().number, 1);
  EXPECT_TRUE(reports.Take().empty());
}

TEST_F(BrokenContract, PinEventBeforeOpenOrBeyondThePinsIsDropped) {
  host.PinUpdate(0, probe::kNumber, 0, 5);
  EXPECT_EQ(reports.Take(), Reports{"m_pins != 0"});
  host.Open();
  host.PinUpdate(0, 7, 0, 5);
  host.PinUpdate(0, -1, 0, 5);
  EXPECT_EQ(reports.Take(),
            (Reports{"index >= 0 && index < m_pinCount", "index >= 0 && index < m_pinCount"}));
  // Refused pin events never enter the queue, unlike a MIDI event sent before Open, which is
  // reported but kept.
  EXPECT_TRUE(host.QueueEmpty());
  host.Process(4);
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"routine", 0, 0, 4}}));
  EXPECT_EQ(Module().number, 0);
}

TEST_F(BrokenContract, MidiEventAndResumeBeforeOpenAreReportedAndTheEventWaitsForOpen) {
  host.Midi(5, 0x90);
  host.Resume();
  EXPECT_EQ(reports.Take(), (Reports{"m_isOpen", "m_isOpen"}));
  host.Open();
  host.Process(10);
  EXPECT_EQ(TakeCalls(),
            (std::vector<Call>{{"routine", 0, 0, 5}, {"midi", 5, 0x90, 0}, {"routine", 5, 5, 5}}));
  EXPECT_TRUE(reports.Take().empty());
}

// Open takes the host's clock as Resume does: what waited for it and is now
// overdue is handled at its first sample, with no further report.
TEST_F(BrokenContract, EventBeforeOpenBehindTheOpeningClockIsHandledAtItsFirstSample) {
  host.Midi(5, 0x90);
  host.SetClock(1000);
  host.Open();
  EXPECT_EQ(reports.Take(), Reports{"m_isOpen"});
  host.Process(10);
  // The event stamped 5 runs at 1000, ahead of the audio, so the block stays whole at 10 frames.
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"midi", 1000, 0x90, 0}, {"routine", 1000, 0, 10}}));
  EXPECT_TRUE(reports.Take().empty());
}

// Every opcode whose pointer is a record, given none: refused and reported,
// before Open and after, and the module goes on as before.
TEST_F(BrokenContract, RecordOpcodesWithANullRecordAreRefused) {
  for (bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "before open");
    if (open) host.Open();
    for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
      if (!SeOpcodeTakesRecord(static_cast<SeOpcode>(opcode))) continue;
      SCOPED_TRACE(opcode);
      EXPECT_EQ(host.Dispatch(opcode, 0, 0, nullptr), 0);
      // Taken inside the loop, so that every opcode must give exactly one report of its own.
      EXPECT_EQ(reports.Take(), Reports{"ptr != 0"});
    }
    EXPECT_TRUE(host.QueueEmpty());
  }
  // The same kind of call with a real record succeeds, so the refusals left the pin data usable.
  SEPinProperties pin{};
  EXPECT_EQ(host.Dispatch(kOpGetPinProperties, 0, 0, &pin), 1);
  EXPECT_NE(pin.name, nullptr);
  host.Midi(2, 0x90);
  host.Process(4);
  EXPECT_EQ(TakeCalls(),
            (std::vector<Call>{{"routine", 0, 0, 2}, {"midi", 2, 0x90, 0}, {"routine", 2, 2, 2}}));
  EXPECT_TRUE(reports.Take().empty());
}

TEST_F(BrokenContract, GetPinBeforeOpenReportsAndGivesNothing) {
  EXPECT_EQ(Module().GetPin(0), nullptr);
  EXPECT_EQ(reports.Take(), Reports{"m_pins != 0"});
}

TEST_F(BrokenContract, EventWithAnotherTimeThanTheClockIsHandledAtTheClock) {
  host.Open();
  SeEvent stray{};
  stray.time_stamp = 77;
  stray.kind = kMidiEvent;
  stray.int1 = 0x90;
  // Handed over directly, past the queue, while the clock is 0; the call is logged at 0 and not at
  // 77.
  Module().HandleEvent(&stray);
  EXPECT_EQ(reports.Take(), Reports{"e->time_stamp == SampleClock()"});
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"midi", 0, 0x90, 0}}));
}

TEST_F(BrokenContract, QueuedEventEarlierThanTheClockIsHandledFirst) {
  host.SetClock(50);
  host.Open();
  host.Midi(60, 0x90);
  // Changed once queued, because queuing a time already past fails a different condition.
  Module().Head()->time_stamp = 10;  // as a module that rewrote its queue would leave it
  host.Process(5);
  EXPECT_EQ(reports.Take(), Reports{"next_event->time_stamp >= current_sample_clock"});
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"midi", 50, 0x90, 0}, {"routine", 50, 0, 5}}));
}

TEST_F(BrokenContract, UnknownEventKindsAndNullDeferredCallsAreConsumed) {
  host.Open();
  host.AddEvent(2, 9, 1, 2, 3);
  host.AddEvent(2, kCallEvent, 0, 0, 0);
  host.Process(4);
  // Both events sit at sample 2 and still split the block there, though neither reaches the module
  // as a call.
  EXPECT_EQ(TakeCalls(), (std::vector<Call>{{"routine", 0, 0, 2}, {"routine", 2, 2, 2}}));
  EXPECT_TRUE(host.QueueEmpty());
}

void SE_CALL NeverRuns(void* userData) { *static_cast<bool*>(userData) = true; }

TEST_F(BrokenContract, ClosingWithQueuedEventsReleasesThemAndTheirDeferredCalls) {
  bool ran = false;
  host.Open();
  // No Process call follows, so all three events are still queued when the host closes.
  host.DeferredCall(500, &NeverRuns, &ran);
  host.Midi(600, 0x90);
  host.PinUpdate(700, probe::kNumber, 0, 1);
  EXPECT_EQ(host.Close(), 1);  // the leak checker fails the test if anything stays
  EXPECT_FALSE(ran);
}

TEST_F(BrokenContract, AddEventWithoutMemoryDropsTheEvent) {
  host.Open();
  host.Midi(1, 0x90);
  allocation_faults::FailNext(1);
  host.Midi(2, 0x91);
  // Reset before the third event, so that the failure can hit the second one alone.
  allocation_faults::Reset();
  host.Midi(3, 0x92);
  host.Process(4);
  std::vector<int32_t> messages;
  for (const Call& c : TakeCalls()) {
    if (c.what == "midi") messages.push_back(c.a);
  }
  EXPECT_EQ(messages, (std::vector<int32_t>{0x90, 0x92}));
}

}  // namespace
