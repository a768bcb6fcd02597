#include "host/midi_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "se_sdk/se_midi.h"
#include "tests/host/midi_file_bytes.h"

namespace sehost {
namespace {

using midi_bytes::Header;
using midi_bytes::Hex;
using midi_bytes::kEnd;
using midi_bytes::Length;
using midi_bytes::Tempo;
using midi_bytes::Track;

// A format 1 file with every kind of event: a conductor track with its
// tempo, a name, a sysex in both forms; a track of every channel message
// type, in running status where the status repeats.
std::string EveryKind() {
  const std::string conductor = Hex("00 FF 03 05") + "Tempo" + Tempo(0, 600000) +
                                Hex("00 F0 05 7E 7F 09 01 F7") + Hex("60 F7 02 F3 01") +
                                Tempo(960, 400000) + kEnd;
  const std::string notes =
      Hex("00 C0 05 "                 // Program Change 6
          "00 90 3C 64 "              // Note On
          "78 3E 50 "                 // Note On, running status
          "00 B0 40 7F "              // pedal
          "10 A0 3C 20 "              // Poly Pressure
          "10 D0 30 "                 // Channel Pressure
          "10 E0 00 40 "              // Pitch Bend at rest
          "10 80 3C 00 "              // Note Off
          "00 90 3E 00 "              // Note On of velocity 0
          "83 60 FF 01 03 65 6E 64 "  // a text after a delta of two bytes
          "00 FF 2F 00");
  return Header(1, 2, 480) + Track(conductor) + Track(notes);
}

std::vector<std::pair<uint64_t, PackedMidi>> ChannelEvents(const MidiTrack& track) {
  std::vector<std::pair<uint64_t, PackedMidi>> events;
  for (const MidiEvent& e : track.events)
    if (e.kind == MidiEventKind::kChannel) events.emplace_back(e.tick, e.message);
  return events;
}

// Everything a file holds, in a form two files compare by.
std::string Dump(const MidiFile& file) {
  std::string dump = std::to_string(file.format) + "/" + std::to_string(file.division) + "\n";
  for (const MidiTrack& track : file.tracks) {
    dump += "track\n";
    for (const MidiEvent& e : track.events) {
      dump += std::to_string(e.tick) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
              std::to_string(e.metaType) + " " + std::to_string(e.message) + " " +
              std::string(track.DataOf(e)) + "\n";
    }
  }
  return dump;
}

TEST(MidiFileTest, ReadsEveryKindOfEventAtItsTick) {
  const MidiFileReading reading = ReadMidiFile(EveryKind());
  ASSERT_EQ(reading.error, "");
  const MidiFile& file = reading.file;
  EXPECT_EQ(file.format, 1);
  EXPECT_EQ(file.division, 480);
  ASSERT_EQ(file.tracks.size(), 2u);
  EXPECT_TRUE(file.notes.empty());

  const MidiTrack& conductor = file.tracks[0];
  ASSERT_EQ(conductor.events.size(), 6u);
  EXPECT_EQ(conductor.events[0].kind, MidiEventKind::kMeta);
  EXPECT_EQ(conductor.events[0].metaType, 0x03);
  EXPECT_EQ(conductor.DataOf(conductor.events[0]), "Tempo");
  EXPECT_EQ(conductor.events[2].kind, MidiEventKind::kSysEx);
  EXPECT_EQ(conductor.DataOf(conductor.events[2]), Hex("7E 7F 09 01 F7"));
  EXPECT_EQ(conductor.events[3].kind, MidiEventKind::kSysExEscape);
  EXPECT_EQ(conductor.events[3].tick, 0x60u);
  EXPECT_EQ(conductor.DataOf(conductor.events[3]), Hex("F3 01"));
  EXPECT_EQ(conductor.events[4].tick, 0x60u + 960);

  const std::vector<std::pair<uint64_t, PackedMidi>> expected = {
      {0, SeMidiFromBytes(0xC0, 0x05, 0)},      {0, SeMidiFromBytes(0x90, 0x3C, 0x64)},
      {120, SeMidiFromBytes(0x90, 0x3E, 0x50)}, {120, SeMidiFromBytes(0xB0, 0x40, 0x7F)},
      {136, SeMidiFromBytes(0xA0, 0x3C, 0x20)}, {152, SeMidiFromBytes(0xD0, 0x30, 0)},
      {168, SeMidiFromBytes(0xE0, 0x00, 0x40)}, {184, SeMidiFromBytes(0x80, 0x3C, 0x00)},
      {184, SeMidiFromBytes(0x90, 0x3E, 0x00)}};
  EXPECT_EQ(ChannelEvents(file.tracks[1]), expected);
  EXPECT_EQ(file.tracks[1].events.back().metaType, 0x2F);
  EXPECT_EQ(file.tracks[1].events[9].tick, 184u + 480);
  EXPECT_EQ(file.tracks[1].DataOf(file.tracks[1].events[9]), "end");
}

// What the writer writes reads back as the same file, and is written again
// byte for byte: formats 0 and 1, running status, every kind of event.
TEST(MidiFileTest, WritingWhatWasReadGivesTheSameFileAndThenTheSameBytes) {
  const std::string formatZero =
      Header(0, 1, 96) + Track(Hex("00 90 3C 64 00 3E 64 60 80 3C 00 00 3E 00") + kEnd);
  for (const std::string& bytes : {EveryKind(), formatZero}) {
    const MidiFileReading first = ReadMidiFile(bytes);
    ASSERT_EQ(first.error, "");
    const std::string written = WriteMidiFile(first.file);
    const MidiFileReading second = ReadMidiFile(written);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(Dump(second.file), Dump(first.file));
    EXPECT_EQ(WriteMidiFile(second.file), written);
  }
  // Running status where the file had it, and its End of Track.
  const std::string written = WriteMidiFile(ReadMidiFile(formatZero).file);
  EXPECT_EQ(written, formatZero);
}

// The module may send what no channel event can hold: such a message is
// written as an F7 event of its bytes, so that the next event reads as it should.
TEST(MidiFileTest, MessagesThatAreNoChannelEventAreWrittenAsTheirBytes) {
  MidiFile file;
  file.tracks.emplace_back();
  const std::vector<std::pair<PackedMidi, std::string>> cases = {
      {SeMidiFromBytes(0xF8, 0, 0), Hex("F8")},
      {SeMidiFromBytes(0x90, 0x3C, 0x80), Hex("90 3C 80")},
      {SeMidiFromBytes(0x91, 0x3C, 0x64, 0x01), Hex("91 3C 64 01")},
      {SeMidiFromBytes(0x3C, 0x64, 0), Hex("3C 64 00")},
      {SeMidiFromBytes(0xC0, 0x05, 0x01), Hex("C0 05 01")},
  };
  for (const auto& [message, bytes] : cases) file.tracks[0].AddChannel(0, message);
  file.tracks[0].AddChannel(10, SeMidiFromBytes(0x90, 0x3C, 0x64));
  const MidiFileReading reading = ReadMidiFile(WriteMidiFile(file));
  ASSERT_EQ(reading.error, "");
  const MidiTrack& track = reading.file.tracks[0];
  ASSERT_EQ(track.events.size(), cases.size() + 2);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(track.events[i].kind, MidiEventKind::kSysExEscape) << i;
    EXPECT_EQ(track.DataOf(track.events[i]), cases[i].second) << i;
  }
  EXPECT_EQ(track.events[cases.size()].message, SeMidiFromBytes(0x90, 0x3C, 0x64));
  EXPECT_EQ(track.events[cases.size()].tick, 10u);
}

TEST(MidiFileTest, TimesFollowTheTempoOfEveryTrack) {
  // 120 beats a minute until a change in the second track at beat 2 to 60,
  // and back to 120 at beat 4 in the first.
  const std::string bytes =
      Header(1, 2, 480) + Track(Tempo(1920, 500000) + kEnd) + Track(Tempo(960, 1000000) + kEnd);
  const MidiFileReading reading = ReadMidiFile(bytes);
  ASSERT_EQ(reading.error, "");
  const TempoMap tempo(reading.file);
  EXPECT_DOUBLE_EQ(tempo.Seconds(0), 0.0);
  EXPECT_DOUBLE_EQ(tempo.Seconds(480), 0.5);
  EXPECT_DOUBLE_EQ(tempo.Seconds(960), 1.0);
  EXPECT_DOUBLE_EQ(tempo.Seconds(1440), 2.0);
  EXPECT_DOUBLE_EQ(tempo.Seconds(1920), 3.0);
  EXPECT_DOUBLE_EQ(tempo.Seconds(2400), 3.5);
  EXPECT_EQ(tempo.Samples(2400, 48000), 168000u);
  EXPECT_EQ(tempo.Samples(1, 48000), 50u);  // 1/960 of a second: 50 samples exactly

  // SMPTE time: 25 frames a second of 40 ticks, whatever the tempo says.
  const MidiFileReading smpte =
      ReadMidiFile(Header(0, 1, 0xE728) + Track(Tempo(0, 1000000) + kEnd));
  ASSERT_EQ(smpte.error, "");
  EXPECT_DOUBLE_EQ(TempoMap(smpte.file).Seconds(1000), 1.0);
}

TEST(MidiFileTest, ATempoOfZeroIsNamedAndTheTempoBeforeItHolds) {
  const std::string bytes = Header(0, 1, 480) + Track(Tempo(0, 1000000) + Tempo(480, 0) + kEnd);
  const MidiFileReading reading = ReadMidiFile(bytes);
  ASSERT_EQ(reading.error, "");
  ASSERT_EQ(reading.file.notes.size(), 1u);
  EXPECT_EQ(reading.file.notes[0], "byte 31: a tempo of 0: the tempo before it holds");
  EXPECT_DOUBLE_EQ(TempoMap(reading.file).Seconds(960), 2.0);
}

TEST(MidiFileTest, WhatIsNoMidiFileIsRefusedWithTheOffsetAndWhy) {
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "byte 0: not a MIDI file: it does not start with MThd"},
      {"RIFF....WAVEfmt ", "byte 0: not a MIDI file: it does not start with MThd"},
      {"MThd" + Hex("00 00 00 04 00 01 00 01"), "byte 4: a header of 4 bytes, where it needs 6"},
      {"MThd" + Hex("00 00 00 06 00 01"), "byte 4: a header of 6 bytes points past the end"},
      {Header(2, 1, 480) + Track(kEnd), "byte 8: format 2 (independent sequences) is not read"},
      {Header(7, 1, 480) + Track(kEnd), "byte 8: format 7 is not a MIDI file format"},
      {Header(1, 1, 0) + Track(kEnd), "byte 12: a time of 0 ticks a quarter note"},
      {Header(1, 1, 0xE500) + Track(kEnd), "byte 12: a time of 27 frames a second"},
      {Header(1, 1, 0xE700) + Track(kEnd), "byte 13: a time of 0 ticks a frame"},
      {Header(1, 0, 480), "byte 14: the file holds no track"},
      {Header(1, 1, 480) + "XFIL" + midi_bytes::BigEndian(0, 4),
       "byte 22: the file holds no track"},
      {Header(0, 1, 480) + std::string(kMidiFileLimit, '\0'),
       "byte 0: the file holds 16777230 bytes, more than the 16 MB a MIDI file may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const MidiFileReading reading = ReadMidiFile(c.bytes);
    EXPECT_EQ(reading.error.substr(0, c.error.size()), c.error) << reading.error;
    EXPECT_TRUE(reading.file.tracks.empty());
  }
}

// A damaged track is read up to its damage, which is named; the tracks after
// it are read whole.
TEST(MidiFileTest, ADamagedTrackIsReadUpToItsDamageAndTheOthersWhole) {
  const std::string good = Track(Hex("00 90 3C 64 60 80 3C 00") + kEnd);
  const std::string note = Hex("00 90 3C 64");  // bytes 22 to 25 of the first track
  const struct {
    std::string damaged;
    std::string damage;
  } cases[] = {
      {Track(note + Hex("00")), "byte 26: the track ends after a delta time"},
      {Track(note + Hex("00 80 3C")), "byte 27: the track ends inside a Note Off"},
      {Track(note + Hex("00 FF 01 09 61")), "byte 29: a length of 9 bytes points past the end"},
      {Track(note + Hex("81 80 80 80 00 80 3C 00")),
       "byte 26: a delta time longer than four bytes"},
      {Track(note + Hex("00 F4 00")), "byte 27: status F4 is not an event a MIDI file holds"},
      {Track(note + Hex("00 90 3E 90")), "byte 29: byte 90 where a Note On has a data byte"},
      {Track(Hex("00 3C 64") + note), "byte 23: data byte 3C with no status before it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    const MidiFileReading reading = ReadMidiFile(Header(1, 2, 480) + c.damaged + good);
    ASSERT_EQ(reading.error, "");
    ASSERT_EQ(reading.file.tracks.size(), 2u);
    const MidiTrack& damaged = reading.file.tracks[0];
    EXPECT_EQ(damaged.damage.substr(0, c.damage.size()), c.damage) << damaged.damage;
    if (c.damage.find("no status") == std::string::npos) {
      EXPECT_EQ(ChannelEvents(damaged).front().second, SeMidiFromBytes(0x90, 0x3C, 0x64));
    }
    EXPECT_EQ(reading.file.tracks[1].damage, "");
    EXPECT_EQ(ChannelEvents(reading.file.tracks[1]).size(), 2u);
  }
}

TEST(MidiFileTest, ATrackLongerThanTheFileIsReadToTheEndOfTheFile) {
  std::string bytes = Header(0, 1, 480) + Track(Hex("00 90 3C 64 60 80 3C 00") + kEnd);
  bytes[21] = '\x40';  // 64 bytes, where 12 are left
  bytes.resize(bytes.size() - 4);
  const MidiFileReading reading = ReadMidiFile(bytes);
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(ChannelEvents(reading.file.tracks[0]).size(), 2u);
  EXPECT_EQ(reading.file.tracks[0].damage,
            "byte 18: the track's length of 64 bytes points past the end of the file, at byte 30");
}

TEST(MidiFileTest, SixtyFiveThousandTracksAreReadAndAHeaderThatNamesMoreIsNamed) {
  std::string many = Header(1, 65535, 480);
  const std::string track = Track(Hex("00 90 3C 64") + kEnd);
  for (int i = 0; i < 65535; ++i) many += track;
  const MidiFileReading reading = ReadMidiFile(many);
  ASSERT_EQ(reading.error, "");
  EXPECT_EQ(reading.file.tracks.size(), 65535u);
  EXPECT_TRUE(reading.file.notes.empty());
  EXPECT_EQ(WriteMidiFile(reading.file), many);

  // One more than a header can count is left out, so that the file written
  // again names its tracks truly.
  const MidiFileReading more = ReadMidiFile(many + track);
  ASSERT_EQ(more.error, "");
  EXPECT_EQ(more.file.tracks.size(), 65535u);
  EXPECT_EQ(more.file.notes, std::vector<std::string>{"byte " + std::to_string(many.size()) +
                                                      ": the tracks from here on are left out: a "
                                                      "MIDI file holds at most 65535"});
  EXPECT_EQ(WriteMidiFile(more.file), many);

  const MidiFileReading fewer = ReadMidiFile(Header(1, 65535, 480) + track);
  ASSERT_EQ(fewer.error, "");
  EXPECT_EQ(fewer.file.notes, std::vector<std::string>{"byte 10: the header names 65535 tracks, "
                                                       "the file holds 1"});
}

// The files above seed the reader's fuzzer.
TEST(MidiFileTest, WritesTheFuzzCorpus) {
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"every-kind.mid", EveryKind()},
      {"tempo-zero.mid", Header(0, 1, 480) + Track(Tempo(0, 0) + Hex("00 90 3C 64") + kEnd)},
      {"smpte.mid", Header(0, 1, 0xE728) + Track(Hex("00 90 3C 64 28 3C 00") + kEnd)},
      {"running-status-after-meta.mid",
       Header(0, 1, 96) + Track(Hex("00 90 3C 64 00 FF 01 01 61 00 3E 64") + kEnd)},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(MIDI_FILE_CORPUS) + "/" + name, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << name;
    EXPECT_EQ(ReadMidiFile(bytes).error, "") << name;
  }
}

}  // namespace
}  // namespace sehost
