// Messages in words: every type, the numbering people use, and bytes that are no MIDI.
#include "host/midi_words.h"

#include <gtest/gtest.h>

#include "se_sdk/se_midi.h"

namespace {

// Channels and programs are told from 1, so status 0x94 is channel 5 and program byte 5 is program
// 6. Notes keep their number, and the octave is the note divided by 12, less 1: 60 gives C4, and
// 127 gives 10 with 7 left over, so G9.
TEST(MidiWords, EachTypeInDecimalWithTheNumberingPeopleUse) {
  struct Case {
    PackedMidi message;
    const char* words;
  };
  // A bend joins its two data bytes as data2 * 128 + data1 and is also told by its distance from
  // 8192: 7F 40 is 64 * 128 + 127 = 8319, or +127. If a byte lies above 127 the two are told apart
  // instead of joined. Value 300 is 0x12C, so 44 stays and 1 spills into the fourth byte.
  const Case cases[] = {
      {SeMidiFromBytes(0x94, 0x3C, 0x64), "Note On, channel 5, note 60 (C4), velocity 100"},
      {SeMidiFromBytes(0x9F, 0x00, 0x00),
       "Note On, channel 16, note 0 (C-1), velocity 0 (ends the note)"},
      {SeMidiFromBytes(0x80, 0x7F, 0x40), "Note Off, channel 1, note 127 (G9), velocity 64"},
      {SeMidiFromBytes(0xA1, 0x3D, 0x10),
       "Polyphonic Key Pressure, channel 2, note 61 (C#4), pressure 16"},
      {SeMidiFromBytes(0xB0, 0x07, 0x64), "Control Change, channel 1, controller 7, value 100"},
      {SeMidiFromBytes(0xC0, 0x05, 0x00), "Program Change, channel 1, program 6"},
      {SeMidiFromBytes(0xD2, 0x50, 0x00), "Channel Pressure, channel 3, pressure 80"},
      {SeMidiFromBytes(0xE0, 0x00, 0x40), "Pitch Bend, channel 1, bend 8192 (at rest)"},
      {SeMidiFromBytes(0xE5, 0x7F, 0x40), "Pitch Bend, channel 6, bend 8319 (+127)"},
      {SeMidiFromBytes(0xE0, 0x00, 0x00), "Pitch Bend, channel 1, bend 0 (-8192)"},
      {SeMidiFromBytes(0xF8, 0x00, 0x00), "Clock"},
      {SeMidiFromBytes(0xFA, 0x00, 0x00), "Start"},
      {SeMidiFromBytes(0xFB, 0x00, 0x00), "Continue"},
      {SeMidiFromBytes(0xFC, 0x00, 0x00), "Stop"},
      {SeMidiFromBytes(0x3C, 0x64, 0x00), "no status byte: not a message"},
      // What a rule may send beyond MIDI is told, not hidden.
      {SePackMidi(0xB0, 7, 300),
       "Control Change, channel 1, controller 7, value 44; and a fourth "
       "byte, which is no part of MIDI"},
      {SeMidiFromBytes(0x90, 0xC8, 0x64),
       "Note On, channel 1, note 200 (no MIDI data), velocity 100"},
      {SeMidiFromBytes(0xE0, 0x00, 0x90),
       "Pitch Bend, channel 1, bend LSB 0, bend MSB 144 (no MIDI data)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(sehost::MidiWords(c.message), c.words);
  }
}

}  // namespace
