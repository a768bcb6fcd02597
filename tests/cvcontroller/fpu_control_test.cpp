#include "cvcontroller/fpu_control.h"

#include <climits>
#include <limits>
#include <thread>

#include "tests/cvcontroller/converter_host.h"
#include "tests/cvcontroller/x87_state.h"

namespace {

using cvcontroller::CapturedControlWords;
using cvcontroller::kChannel;
using cvcontroller::kMidiOut;
using cvtest::Bytes;
using cvtest::ConverterHost;
using sehost::SentMidi;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// 0x1332: extended precision, rounding to nearest, invalid, zero-divide and
// overflow unmasked, as some hosts run their audio thread.
constexpr uint16_t kUnmaskedHostWord = 0x1332;
constexpr uint16_t kDefaultWord = 0x037F;
constexpr uint16_t kTowardZeroWord = 0x0F7F;
constexpr uint16_t kSinglePrecisionWord = 0x007F;
constexpr uint16_t kRoundDownDoubleWord = 0x067F;

TEST(SevenBitConversion, TruncatesTheSinglePrecisionProductOrGivesIntMin) {
  const struct {
    float sample;
    int32_t value;
  } conversions[] = {
      {0.5f, 63},
      {0.999f, 126},
      {-0.99f, -125},  // toward zero, not down
      {-0.0f, 0},
      {kNaN, INT32_MIN},
      {kInfinity, INT32_MIN},
      {-kInfinity, INT32_MIN},
      {3.0e38f, INT32_MIN},       // the product overflows single precision
      {16909318.0f, 2147483392},  // the largest product below 2^31
      {16909320.0f, INT32_MIN},   // its product rounds to 2^31
      {-16909318.0f, -2147483392},
  };
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.sample);
    EXPECT_EQ(cvcontroller::SevenBitValue(c.sample), c.value);
    const cvcontroller::SevenBitPair pair = cvcontroller::SevenBitValues(c.sample, 0.25f);
    EXPECT_EQ(pair.first, c.value);
    EXPECT_EQ(pair.second, 31);
  }
}

TEST(ControlWords, EachConstructionTakesTheWordInForce) {
  x87::ControlWordGuard guard;
  const struct {
    uint16_t inForce;
    uint16_t truncating;
  } constructions[] = {
      {0x027F, 0x0E7F},  // precision and every other bit kept
      {kUnmaskedHostWord, 0x1F7F},
      {kTowardZeroWord, kTowardZeroWord},
  };
  for (const auto& c : constructions) {
    SCOPED_TRACE(c.inForce);
    x87::ClearExceptions();  // flags earlier tests raised would trap under an unmasked word
    const uint16_t inForce = x87::LoadControlWord(c.inForce);
    SEModDescriptor* module = PelwickMain(nullptr);
    x87::LoadControlWord(guard.Word());
    ASSERT_NE(module, nullptr);
    module->dispatcher(module, kOpClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(inForce, c.inForce | 0x40);
    EXPECT_EQ(CapturedControlWords().saved, inForce);
    EXPECT_EQ(CapturedControlWords().truncating, c.truncating);
  }
}

// The fault this form mends: the conversion put back the word saved at the last
// construction, on whatever thread that was, and left its own flags pending.
TEST(ControlWords, ConversionUnderUnmaskedHostWordSendsLeavesTheWordAndDoesNotTrap) {
  x87::ControlWordGuard guard;
  ConverterHost converter;  // constructed under the test's own word
  converter.StreamAudio();
  const struct {
    const char* what;
    float gate;
    float value;
    int32_t channel;
    std::vector<SentMidi> sent;
  } frames[] = {
      {"NaN value", 1.0f, kNaN, 0, {{0, kMidiOut, Bytes(0xB0, 0x01, 0x00, 0x00)}}},
      {"NaN value again", 1.0f, kNaN, 0, {}},
      {"NaN gate", kNaN, 0.5f, 0, {}},
      {"overflowing value", 1.0f, 3.0e38f, 1, {{3, kMidiOut, Bytes(0xB1, 0x01, 0x00, 0x00)}}},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    converter.Set(kChannel, f.channel);
    converter.Samples(f.gate, 0.0f, f.value);
    x87::ClearExceptions();
    const uint16_t hostWord = x87::LoadControlWord(kUnmaskedHostWord);
    const std::vector<SentMidi> sent = converter.Process();
    const uint16_t wordAfter = x87::ControlWord();
    const uint16_t flagsAfter = x87::StatusWord() & x87::kExceptionFlags;
    const double sum = x87::AddAndWait(1.0, 2.0);  // would trap on a pending invalid flag
    x87::LoadControlWord(guard.Word());
    EXPECT_EQ(sent, f.sent);
    EXPECT_EQ(wordAfter, hostWord);
    EXPECT_EQ(flagsAfter, 0);
    EXPECT_EQ(sum, 3.0);
  }
}

// Words of hosts that unmask the denormal exception (0x027D) or every
// exception (0x0240): a denormal or a signalling NaN the host passes on any
// input, in either mode, and the remembered state holding one, never trap,
// and the word and flags are the host's afterwards.
TEST(ControlWords, UnmaskedDenormalAndInvalidNeverTrapOnTheHostsOwnValues) {
  x87::ControlWordGuard guard;
  const float denormal = std::numeric_limits<float>::denorm_min() * 5;
  const float signalling = std::numeric_limits<float>::signaling_NaN();
  const struct {
    const char* what;
    int32_t mode;
    float gate, controller, value;
    std::vector<SentMidi> sent;
  } frames[] = {
      {"denormal gate, first message",
       0,
       denormal,
       0.0f,
       0.5f,
       {{0, kMidiOut, Bytes(0xB0, 0x01, 0x3F, 0x00)}}},
      {"denormal gate remembered, same input", 0, 1.0f, 0.0f, 0.5f, {}},
      {"denormal value", 0, 1.0f, 0.0f, denormal, {{2, kMidiOut, Bytes(0xB0, 0x01, 0x00, 0x00)}}},
      {"denormal value remembered", 0, 1.0f, 0.0f, denormal, {}},
      {"negative denormal gate is closed", 0, -denormal, 0.0f, 0.25f, {}},
      {"signalling NaN gate", 0, signalling, 0.0f, 0.25f, {}},
      {"signalling NaN value", 0, 1.0f, 0.0f, signalling, {}},
      {"denormal controller in CV mode",
       1,
       1.0f,
       denormal,
       0.5f,
       {{7, kMidiOut, Bytes(0xB0, 0x00, 0x3F, 0x00)}}},
      {"back in List mode against the remembered denormal",
       0,
       1.0f,
       0.0f,
       0.5f,
       {{8, kMidiOut, Bytes(0xB0, 0x01, 0x3F, 0x00)}}},
  };
  for (uint16_t word : {uint16_t{0x027D}, uint16_t{0x0240}}) {
    SCOPED_TRACE(word);
    ConverterHost converter;
    converter.StreamAudio();
    for (const auto& f : frames) {
      SCOPED_TRACE(f.what);
      converter.Set(cvcontroller::kSelectMode, f.mode);
      converter.Samples(f.gate, f.controller, f.value);
      x87::ClearExceptions();
      const uint16_t hostWord = x87::LoadControlWord(word);
      const std::vector<SentMidi> sent = converter.Process();
      const uint16_t wordAfter = x87::ControlWord();
      const uint16_t flagsAfter = x87::StatusWord() & x87::kExceptionFlags;
      x87::LoadControlWord(guard.Word());
      EXPECT_EQ(sent, f.sent);
      EXPECT_EQ(wordAfter, hostWord);
      EXPECT_EQ(flagsAfter, 0);
    }
  }
}

TEST(ControlWords, FlagsTheHostRaisedSurviveAndTheConversionsOwnAreGone) {
  x87::ControlWordGuard guard;
  ConverterHost converter;
  converter.StreamAudio();
  converter.Samples(1.0f, 0.0f, kNaN);
  x87::LoadControlWord(kDefaultWord);
  x87::ClearExceptions();
  x87::DivideByZero();
  converter.Process();
  const uint16_t flags = x87::StatusWord() & x87::kExceptionFlags;
  EXPECT_EQ(flags, x87::kZeroDivide);
}

// The product is rounded to nearest whatever rounding the thread runs with, so
// every k/127 still comes back as k; and the thread's word is there afterwards.
TEST(ControlWords, RoundTripHoldsUnderEveryHostRoundingAndPrecision) {
  x87::ControlWordGuard guard;
  for (uint16_t word : {guard.Word(), kTowardZeroWord, kSinglePrecisionWord, kRoundDownDoubleWord,
                        kUnmaskedHostWord}) {
    SCOPED_TRACE(word);
    ConverterHost converter;
    converter.StreamAudio();
    for (int k = 0; k <= 127; ++k) {
      SCOPED_TRACE(k);
      converter.Samples(1.0f, 0.0f, cvtest::NearestTo(k));
      const uint16_t hostWord = x87::LoadControlWord(word);
      const std::vector<SentMidi> sent = converter.Process();
      const uint16_t wordAfter = x87::ControlWord();
      x87::LoadControlWord(guard.Word());
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].message, Bytes(0xB0, 0x01, static_cast<uint32_t>(k), 0x00));
      EXPECT_EQ(wordAfter, hostWord);
    }
  }
}

// A host may construct on one thread and process on another: the last
// construction sets the process-wide words, but each thread keeps its own.
TEST(ControlWords, ConstructionOnAnotherThreadLeavesThisThreadsWordInForce) {
  x87::ControlWordGuard guard;
  ConverterHost converter;
  converter.StreamAudio();
  std::thread constructor([] {
    x87::LoadControlWord(kTowardZeroWord);  // 0x0F7F reads back unchanged
    SEModDescriptor* module = PelwickMain(nullptr);
    module->dispatcher(module, kOpClose, 0, 0, nullptr, 0.0f);
  });
  constructor.join();
  ASSERT_EQ(CapturedControlWords().saved, kTowardZeroWord);

  converter.Samples(1.0f, 0.0f, cvtest::NearestTo(1));
  const uint16_t hostWord = x87::LoadControlWord(kRoundDownDoubleWord);
  const std::vector<SentMidi> sent = converter.Process();
  const uint16_t wordAfter = x87::ControlWord();
  x87::LoadControlWord(guard.Word());
  EXPECT_EQ(sent, (std::vector<SentMidi>{{0, kMidiOut, Bytes(0xB0, 0x01, 0x01, 0x00)}}));
  EXPECT_EQ(wordAfter, hostWord);
}

}  // namespace
