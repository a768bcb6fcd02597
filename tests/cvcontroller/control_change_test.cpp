#include <limits>
#include <optional>

#include "tests/cvcontroller/converter_host.h"

namespace {

using cvcontroller::kChannel;
using cvcontroller::kController;
using cvcontroller::kCV;
using cvcontroller::kList;
using cvcontroller::kMidiOut;
using cvcontroller::kSelectMode;
using cvtest::Bytes;
using cvtest::ConverterHost;
using sehost::SentMidi;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Frame {
  int number;
  bool continues;  // on the module of the row before; otherwise a new one
  int32_t mode;
  int32_t channel;
  int32_t controller;  // List mode's "Controller"
  float controllerCV;
  float value;
  float gate;
  std::optional<PackedMidi> sent;
};

// Each row sets the list pins, places one frame of samples and processes it.
TEST(ControlChange, FramesAgainstTheLastMessageSent) {
  const float nearestOneIn127 = cvtest::NearestTo(1);
  const Frame frames[] = {
      {1, false, kList, 0, 1, 0.0f, 0.5f, 1.0f, Bytes(0xB0, 0x01, 0x3F, 0x00)},
      {2, true, kList, 0, 1, 0.0f, 0.5f, 1.0f, std::nullopt},
      {3, true, kList, 0, 1, 0.0f, 0.5f, 0.0f, std::nullopt},
      {4, true, kList, 0, 1, 0.0f, 0.5f, 1.0f, std::nullopt},  // reopened, nothing differs
      {5, true, kList, 0, 1, 0.0f, 0.5001f, 1.0f, Bytes(0xB0, 0x01, 0x3F, 0x00)},
      {6, true, kList, 0, 1, 0.0f, -0.1f, 1.0f, Bytes(0xB0, 0x01, 0xF4, 0xFF)},
      {7, true, kList, 0, 1, 0.0f, 1.5f, 1.0f, Bytes(0xB0, 0x01, 0xBE, 0x00)},
      {8, true, kList, 9, 1, 0.0f, 1.5f, 1.0f, Bytes(0xB9, 0x01, 0xBE, 0x00)},
      {9, false, kCV, 9, 1, 0.1f, 1.0f, 0.7f, Bytes(0xB9, 0x0C, 0x7F, 0x00)},
      {10, false, kCV, 0, 1, 2.1f, 0.0f, 1.0f, Bytes(0xB0, 0x0A, 0x01, 0x00)},
      {11, false, kCV, 0, 1, 0.0f, 0.0f, 1.0f, Bytes(0xB0, 0x00, 0x00, 0x00)},
      {12, true, kCV, 0, 1, 0.0f, 0.0f, 1.0f, std::nullopt},
      {13, false, kList, 0, 1, 0.0f, nearestOneIn127, 1.0f, Bytes(0xB0, 0x01, 0x01, 0x00)},
      {14, false, kCV, 0, 1, 1.0f, 0.5f, 1.0f, Bytes(0xB0, 0x7F, 0x3F, 0x00)},
      {15, true, kList, 0, 1, 1.0f, 0.5f, 1.0f, std::nullopt},  // remembered 1.0 equals 1
      {16, true, kList, 0, 7, 1.0f, 0.5f, 1.0f, Bytes(0xB0, 0x07, 0x3F, 0x00)},
      {17, false, kList, 0, 1, 0.0f, kNaN, 1.0f, Bytes(0xB0, 0x01, 0x00, 0x00)},
      {18, true, kList, 0, 1, 0.0f, kNaN, 1.0f, std::nullopt},
      {19, false, kList, 0, 1, 0.0f, 0.3f, kNaN, std::nullopt},
      // Beyond the numbered cases: a closed gate is every gate not above zero.
      {20, false, kList, 0, 1, 0.0f, 0.5f, -0.0f, std::nullopt},
      {21, false, kList, 0, 1, 0.0f, 0.5f, -1.0f, std::nullopt},
      // The remembered state is of the last message, so a closed gate remembered nothing.
      {22, true, kList, 0, 1, 0.0f, 0.5f, 1.0f, Bytes(0xB0, 0x01, 0x3F, 0x00)},
      // CV mode compares the raw controller sample: same 7-bit number, still sent.
      {23, false, kCV, 0, 1, 0.5f, 0.5f, 1.0f, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
      {24, true, kCV, 0, 1, 0.5001f, 0.5f, 1.0f, Bytes(0xB0, 0x3F, 0x3F, 0x00)},
      // A NaN controller sample counts as equal to the remembered one, as values do.
      {25, true, kCV, 0, 1, kNaN, 0.5f, 1.0f, std::nullopt},
      // A NaN value, once sent (first of all, or with another change), is remembered, and
      // every later value then counts as equal too: only the controller or channel moves it on.
      {26, false, kList, 0, 1, 0.0f, kNaN, 1.0f, Bytes(0xB0, 0x01, 0x00, 0x00)},
      {27, true, kList, 0, 1, 0.0f, 0.7f, 1.0f, std::nullopt},
      {28, true, kList, 0, 2, 0.0f, 0.7f, 1.0f, Bytes(0xB0, 0x02, 0x58, 0x00)},
      // Channel item 16 (beyond the list) is added unmasked: the status spills into C0.
      {29, false, kList, 16, 1, 0.0f, 0.5f, 1.0f, Bytes(0xC0, 0x01, 0x3F, 0x00)},
      {30, false, kCV, 16, 1, 1.0f, 0.5f, 1.0f, Bytes(0xC0, 0x7F, 0x3F, 0x00)},
  };
  std::optional<ConverterHost> converter;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.number);
    if (!f.continues) converter.emplace();
    converter->StreamAudio();  // so that the mode's own routine runs
    converter->Set(kSelectMode, f.mode);
    converter->Set(kChannel, f.channel);
    converter->Set(kController, f.controller);
    converter->Samples(f.gate, f.controllerCV, f.value);
    const uint32_t clock = converter->host.Clock();
    const std::vector<SentMidi> sent = converter->Process();
    if (f.sent) {
      EXPECT_EQ(sent, (std::vector<SentMidi>{{clock, kMidiOut, *f.sent}}));
    } else {
      EXPECT_EQ(sent, std::vector<SentMidi>{});
    }
  }
}

TEST(ControlChange, SevenBitValuesOfValueCV) {
  const struct {
    float value;
    uint32_t data2;
  } conversions[] = {
      {0.25f, 31}, {0.75f, 95}, {0.99f, 125}, {0.9999f, 126},
      {1.0f, 127}, {-0.0f, 0},  {2.0f, 254},  // not clamped
  };
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.value);
    ConverterHost converter;
    converter.StreamAudio();
    converter.Samples(1.0f, 0.0f, c.value);
    const std::vector<SentMidi> sent = converter.Process();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(static_cast<uint32_t>(sent[0].message), 0xB0u + 0x100u + c.data2 * 65536u);
  }
}

TEST(ControlChange, EveryValueComesBackFromTheNearestFloat) {
  ConverterHost converter;
  converter.StreamAudio();
  for (int k = 0; k <= 127; ++k) {
    SCOPED_TRACE(k);
    converter.Samples(1.0f, 0.0f, cvtest::NearestTo(k));
    const std::vector<SentMidi> sent = converter.Process();
    ASSERT_EQ(sent.size(), 1u);  // each raw value differs from the one before
    EXPECT_EQ(sent[0].message, Bytes(0xB0, 0x01, static_cast<uint32_t>(k), 0x00));
  }
}

// A block from clock 5000 that a pin update at 5100 cuts in two: one frame
// examined in each stretch, each message stamped with its frame's clock.
TEST(ControlChange, SplitBlockExaminesTheFirstFrameOfEachStretch) {
  ConverterHost converter(5000);
  converter.StreamAudio();
  const size_t offset = 16;
  for (size_t i = 0; i < 200; ++i) converter.Samples(1.0f, 0.0f, 0.9f, offset + i);  // not seen
  converter.Samples(1.0f, 0.0f, 0.5f, offset);
  converter.Samples(1.0f, 0.0f, 0.25f, offset + 100);
  converter.host.PinUpdate(5100, kChannel, kPinOneOff, 0);
  const std::vector<SentMidi> sent = converter.Process(1024, static_cast<int32_t>(offset));
  const std::vector<SentMidi> expected = {{5000, kMidiOut, Bytes(0xB0, 0x01, 0x3F, 0x00)},
                                          {5100, kMidiOut, Bytes(0xB0, 0x01, 0x1F, 0x00)}};
  EXPECT_EQ(sent, expected);
}

}  // namespace
