// Hexadecimal message text: what the host, the rule checker and the tests read and print.
#include "host/midi_hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "host/host.h"
#include "se_sdk/se_midi.h"

namespace {

using sehost::HexBytes;
using sehost::MidiHex;
using sehost::ReadMidiHex;

// The form without an option prints four bytes even when the last is zero. With kFourthWhenSet a
// zero fourth byte is left out, but a spilled one such as FF still shows.
TEST(MidiHex, PrintsTheBytesFromTheStatusUp) {
  const PackedMidi noteOn = SeMidiFromBytes(0x90, 0x3C, 0x64);
  // 266 is 0x10A, so 0A stays in the second byte and 1 carries into the third. There it meets F4,
  // the low byte of -12, and gives F5; the sign bits of -12 make the fourth byte FF.
  const PackedMidi spilled =
      SePackMidi(0xB0, 266, -12);  // data1 carries, data2 fills the upper bits
  EXPECT_EQ(MidiHex(noteOn), "90 3C 64 00");
  EXPECT_EQ(MidiHex(noteOn, HexBytes::kFourthWhenSet), "90 3C 64");
  EXPECT_EQ(MidiHex(spilled), "B0 0A F5 FF");
  EXPECT_EQ(MidiHex(spilled, HexBytes::kFourthWhenSet), "B0 0A F5 FF");
  std::ostringstream sent;
  sent << sehost::SentMidi{1024, 1, noteOn};
  EXPECT_EQ(sent.str(), "1024 pin 1: 90 3C 64 00");
}

TEST(MidiHex, ReadsOneToFourBytesOfHexDigits) {
  struct Case {
    const char* text;
    std::optional<PackedMidi> message;
  };
  // Blanks and tabs separate the bytes, a single digit counts as a byte, and bytes left out read
  // as zero: F8 alone becomes F8 00 00.
  const Case cases[] = {
      {"90 3C 64", SeMidiFromBytes(0x90, 0x3C, 0x64)},
      {"  b0\t7 64  ", SeMidiFromBytes(0xB0, 0x07, 0x64)},
      {"F8", SeMidiFromBytes(0xF8, 0, 0)},
      {"90 3C 64 01", SeMidiFromBytes(0x90, 0x3C, 0x64, 0x01)},
      {"", std::nullopt},
      {"90 3C 64 00 00", std::nullopt},  // five bytes
      {"100", std::nullopt},             // three digits
      {"0x90", std::nullopt},
      {"-1", std::nullopt},
      {"9G", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadMidiHex(c.text), c.message) << '"' << c.text << '"';
}

}  // namespace
