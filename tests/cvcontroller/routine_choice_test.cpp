/*
 * Checks which processing routine the module picks from its pins' statuses and the mode, and when
 * it asks the host to let it sleep. The tests queue pin updates, run blocks of frames, then read
 * the routine's name, the sent MIDI and the countdown. An update with nothing streaming selects
 * ProcessStatic and loads the countdown with the block size; frames processed are subtracted, and
 * at zero or below the module asks to sleep unless an event still waits. An update inside a block
 * splits it, so the frames before and after it are counted separately.
 */
#include <climits>

#include "tests/cvcontroller/converter_host.h"

namespace {

using cvcontroller::kChannel;
using cvcontroller::kController;
using cvcontroller::kControllerCV;
using cvcontroller::kGate;
using cvcontroller::kMidiOut;
using cvcontroller::kSelectMode;
using cvcontroller::kValueCV;
using cvtest::Bytes;
using cvtest::ConverterHost;
using sehost::SentMidi;

TEST(RoutineChoice, NewModuleRunsProcessListAndNeverAsksToSleep) {
  ConverterHost converter;
  EXPECT_EQ(converter.Routine(), "ProcessList");
  for (int block = 0; block < 3; ++block) converter.Process(1024);
  EXPECT_EQ(converter.host.SleepRequests(), 0);
  EXPECT_EQ(converter.Routine(), "ProcessList");
}

// One pin update of a case. The status stands before the value here, while Set takes the value
// first, so the two must be swapped when passed on.
struct Update {
  int32_t pin;
  int32_t status;
  int32_t value;
};

TEST(RoutineChoice, ByTheStatusOfPinsZeroToFourAndTheMode) {
  const struct {
    const char* what;
    std::vector<Update> updates;
    const char* routine;
  } cases[] = {
      {"static input", {{kValueCV, kPinStatic, 0}}, "ProcessStatic"},
      {"one-off input", {{kGate, kPinOneOff, 0}}, "ProcessStatic"},
      {"mode pin", {{kSelectMode, kPinStreaming, 1}}, "ProcessStatic"},  // never looked at
      {"MIDI Out", {{kMidiOut, kPinStreaming, 0}}, "ProcessStatic"},     // nor this one
      {"gate streams", {{kGate, kPinStreaming, 0}}, "ProcessList"},
      {"unread Controller CV streams in List mode",
       {{kControllerCV, kPinStreaming, 0}},
       "ProcessList"},
      {"Controller streams", {{kController, kPinStreaming, 5}}, "ProcessList"},
      {"Channel streams", {{kChannel, kPinStreaming, 2}}, "ProcessList"},
      {"CV mode, Value CV streams",
       {{kSelectMode, kPinOneOff, cvcontroller::kCV}, {kValueCV, kPinStreaming, 0}},
       "ProcessCV"},
      {"any mode number but 0 is CV",
       {{kValueCV, kPinStreaming, 0}, {kSelectMode, kPinOneOff, 7}},
       "ProcessCV"},
      {"stream stops", {{kGate, kPinStreaming, 0}, {kGate, kPinStatic, 0}}, "ProcessStatic"},
      {"one of two streams stops",
       {{kGate, kPinStreaming, 0}, {kChannel, kPinStreaming, 0}, {kGate, kPinStatic, 0}},
       "ProcessList"},
  };
  // Each case gets a new converter, so no pin status carries over from the one before. Updates go
  // in as listed, which matters where a pin first streams and then stops.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterHost converter;
    for (const Update& u : c.updates) converter.Set(u.pin, u.value, u.status);
    converter.Process();
    EXPECT_EQ(converter.Routine(), c.routine);
  }
}

TEST(RoutineChoice, StaticChoiceLoadsTheBlockSizeInForce) {
  ConverterHost converter;
  converter.Set(kChannel, 0);
  converter.Process(1);
  EXPECT_EQ(converter.Module().SleepCountdown(), 1024 - 1);
  converter.host.SetBlockSize(256);
  // A new block size counts only once an update makes the module choose again; this one loads 256,
  // and the single frame leaves 255.
  converter.Set(kChannel, 0);
  converter.Process(1);
  EXPECT_EQ(converter.Module().SleepCountdown(), 256 - 1);
}

// List to CV at frame 100 while Value CV streams: the second stretch reads its
// controller from "Controller CV".
TEST(RoutineChoice, ModeSwitchWhileStreamingTakesEffectAtItsSample) {
  ConverterHost converter;
  converter.StreamAudio();
  converter.Samples(1.0f, 0.5f, 0.5f, 0);
  converter.Samples(1.0f, 0.5f, 0.5f, 100);
  converter.host.PinUpdate(100, kSelectMode, kPinOneOff, cvcontroller::kCV);
  const std::vector<SentMidi> sent = converter.Process(256);
  // 0.5 * 127 is 63.5, which truncates to 63 (0x3F). The first message carries controller 1 from
  // the list; from frame 100 the controller is 63, read from the CV input, so a second message
  // goes out although the value is still 63.
  const std::vector<SentMidi> expected = {{0, kMidiOut, Bytes(0xB0, 0x01, 0x3F, 0x00)},
                                          {100, kMidiOut, Bytes(0xB0, 0x3F, 0x3F, 0x00)}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(converter.Routine(), "ProcessCV");
}

// While nothing streams, ProcessStatic reads the mode at every call.
TEST(RoutineChoice, ModeSwitchWhileNothingStreamsKeepsProcessStatic) {
  ConverterHost converter;
  converter.Samples(1.0f, 0.5f, 0.5f, 0);
  converter.Set(kSelectMode, cvcontroller::kCV);
  EXPECT_EQ(converter.Process(100),
            (std::vector<SentMidi>{{0, kMidiOut, Bytes(0xB0, 0x3F, 0x3F, 0x00)}}));
  EXPECT_EQ(converter.Routine(), "ProcessStatic");
  EXPECT_EQ(converter.Module().SleepCountdown(), 1024 - 100);
  converter.Set(kSelectMode, cvcontroller::kList);
  // Had the mode update not loaded the countdown again, this frame would leave 924 - 1 = 923
  // instead of 1023.
  converter.Process(1);
  EXPECT_EQ(converter.Module().SleepCountdown(), 1024 - 1);  // loaded again
}

// While nothing streams, ProcessStatic picks the mode's reading: 0 is List,
// every other number CV, as while something streams.
TEST(RoutineChoice, ModeNumbersWhileNothingStreams) {
  const struct {
    int32_t mode;
    PackedMidi sent;
  } cases[] = {
      {cvcontroller::kList, Bytes(0xB0, 0x01, 0x3F, 0x00)},
      {cvcontroller::kCV, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
      {2, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
      {7, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
      {-1, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
  };
  // The controller byte tells which pin was read: 0x01 from the list, 0x3F from the CV input. The
  // -1 case shows that the choice is zero against the rest, not a test for a positive number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ConverterHost converter;
    converter.Samples(1.0f, 0.5f, 0.5f, 0);
    converter.Set(kSelectMode, c.mode);
    EXPECT_EQ(converter.Process(16), (std::vector<SentMidi>{{0, kMidiOut, c.sent}}));
    EXPECT_EQ(converter.Routine(), "ProcessStatic");
  }
}

// Every test here starts with one Channel update queued, so its first Process call selects
// ProcessStatic and loads the countdown with 1024.
class SleepCountdown : public ::testing::Test {
 protected:
  void SetUp() override { converter.Set(kChannel, 0); }  // nothing streams
  int32_t Countdown() { return converter.Module().SleepCountdown(); }
  int Sleeps() { return converter.host.SleepRequests(); }
  ConverterHost converter;
};

TEST_F(SleepCountdown, OneBlockAfterAnUpdateRunsOutAndAsksToSleep) {
  converter.Process(1024);
  EXPECT_EQ(Countdown(), 0);
  EXPECT_EQ(Sleeps(), 1);
}

TEST_F(SleepCountdown, UpdateInsideTheBlockReloadsAndDefersTheRequest) {
  converter.host.PinUpdate(100, kChannel, kPinOneOff, 0);
  converter.Process(1024);  // 1024 - 100 with the update waiting, reloaded, 1024 - 924
  EXPECT_EQ(Countdown(), 100);
  EXPECT_EQ(Sleeps(), 0);
  // No update arrives in this block, so the count goes on from 100 to 100 - 1024 = -924.
  converter.Process(1024);
  EXPECT_EQ(Countdown(), -924);
  EXPECT_EQ(Sleeps(), 1);
  converter.Process(16);  // not reloaded: every further call asks again
  EXPECT_EQ(Countdown(), -940);
  EXPECT_EQ(Sleeps(), 1);
}

TEST_F(SleepCountdown, RunOutWhileAnEventWaitsAsksNothing) {
  converter.host.PinUpdate(1500, kChannel, kPinOneOff, 0);
  converter.Process(2048);  // -476 at the first call, but the update still waits
  EXPECT_EQ(Sleeps(), 0);
  // The update at frame 1500 loads 1024 again, and the 2048 - 1500 = 548 frames after it leave
  // 476.
  EXPECT_EQ(Countdown(), 1024 - 548);
}

TEST_F(SleepCountdown, TheFrameThatEndsTheCountdownIsStillExamined) {
  converter.Samples(1.0f, 0.0f, 0.5f);
  converter.Process(1024);
  // The requests are kept in the order they were made, which shows the message going out before
  // the request to sleep.
  const std::vector<sehost::HostRequest>& requests = converter.host.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].opcode, kHostSendMidi);
  EXPECT_EQ(requests[1].opcode, kHostSleep);
  // The OR is zero only if both fields are zero.
  EXPECT_EQ(requests[1].index | requests[1].value, 0);
  EXPECT_EQ(requests[1].pointer, 0u);
}

TEST_F(SleepCountdown, EndlessCallsWithoutAnUpdateStopAtTheMostNegativeCount) {
  converter.Process(INT32_MAX);
  // The first call leaves 1024 - 2147483647 = -2147482623. Subtracting as much again would pass
  // the lower end of the 32-bit range, so the count has to stop there; wrapping round to a
  // positive number would put off the request to sleep.
  converter.Process(INT32_MAX);
  EXPECT_EQ(Countdown(), INT32_MIN);
  converter.Process(1);
  EXPECT_EQ(Countdown(), INT32_MIN);
  EXPECT_EQ(Sleeps(), 1);
}

}  // namespace
