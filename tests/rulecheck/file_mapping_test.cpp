#include "checker/file_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "checker/message_mapping.h"
#include "host/midi_hex.h"
#include "se_sdk/se_midi.h"
#include "tests/host/midi_file_bytes.h"

namespace rulecheck {
namespace {

using midi_bytes::Header;
using midi_bytes::Hex;
using midi_bytes::kEnd;
using midi_bytes::Tempo;
using midi_bytes::Track;
using sehost::MidiEvent;
using sehost::MidiEventKind;
using sehost::MidiFile;
using sehost::MidiTrack;

constexpr char kSplitAndDrop[] = "1,NoteOn,60,127,*,*,n,2,*,*,*,*,*";  // high keys to channel 2
constexpr char kDropOffs[] = "*,NoteOff,*,*,*,*,n,*,Discard,*,*,*,*";
constexpr char kCopy[] = "1,*,*,*,*,*,y,3,*,*,*,*,*";  // everything also on channel 3

struct Timed {
  uint64_t tick;
  PackedMidi message;
  bool operator==(const Timed&) const = default;
};

std::vector<Timed> ChannelEvents(const MidiTrack& track) {
  std::vector<Timed> events;
  for (const MidiEvent& e : track.events)
    if (e.kind == MidiEventKind::kChannel) events.push_back({e.tick, e.message});
  return events;
}

std::vector<std::string> OtherEvents(const MidiTrack& track) {
  std::vector<std::string> events;
  for (const MidiEvent& e : track.events) {
    if (e.kind != MidiEventKind::kChannel)
      events.push_back(std::to_string(e.tick) + ":" + std::to_string(e.metaType) + ":" +
                       std::string(track.DataOf(e)));
  }
  return events;
}

// Two tracks that meet at ticks, tempo changes, running status, a sysex, pedal and bend.
MidiFile Recording() {
  const std::string conductor =
      Tempo(0, 600000) + Hex("00 F0 03 7E 09 F7") + Tempo(480, 300000) + kEnd;
  const std::string piano =
      Hex("00 90 3C 64 00 40 64 00 B0 40 7F 83 60 80 3C 00 00 40 00 00 E0 00 50 "
          "00 FF 01 02 68 69 60 B0 40 00 60 90 48 70 60 80 48 00");
  const std::string bass = Hex("00 91 24 50 87 40 81 24 00 00 C1 21") + kEnd;
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(
      Header(1, 3, 480) + Track(conductor) + Track(piano + kEnd) + Track(bass));
  EXPECT_EQ(reading.error, "");
  return reading.file;
}

// The incoming messages of the file in the order the mapping plays them, and
// what the module sends for each when they are played one by one as a list.
std::vector<Timed> ExpectedTrack(const std::vector<std::string>& rules, const MidiFile& file,
                                 size_t track) {
  struct In {
    uint64_t tick;
    size_t track;
    PackedMidi message;
  };
  std::vector<In> in;
  for (size_t t = 0; t < file.tracks.size(); ++t)
    for (const Timed& e : ChannelEvents(file.tracks[t])) in.push_back({e.tick, t, e.message});
  std::stable_sort(in.begin(), in.end(), [](const In& a, const In& b) { return a.tick < b.tick; });
  std::string list;
  for (const In& m : in) list += sehost::MidiHex(m.message) + "\n";
  std::istringstream lines(list);
  const MessageMapping mapping = MapMessageList(rules, lines);
  EXPECT_EQ(mapping.error, "");
  std::vector<Timed> expected;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i].track != track) continue;
    for (const PackedMidi sent : mapping.messages[i].sent) expected.push_back({in[i].tick, sent});
  }
  return expected;
}

// Mapped through no rules, a file comes out as it went in: the same channel
// messages at the same ticks, and so the same bytes.
TEST(FileMappingTest, NoRulesGiveTheSameFile) {
  const MidiFile file = Recording();
  const FileMapping mapping = MapMidiFile({}, file);
  ASSERT_EQ(mapping.error, "");
  ASSERT_EQ(mapping.mapped.tracks.size(), file.tracks.size());
  for (size_t t = 0; t < file.tracks.size(); ++t) {
    EXPECT_EQ(ChannelEvents(mapping.mapped.tracks[t]), ChannelEvents(file.tracks[t])) << t;
    EXPECT_EQ(OtherEvents(mapping.mapped.tracks[t]), OtherEvents(file.tracks[t])) << t;
  }
  EXPECT_EQ(sehost::WriteMidiFile(mapping.mapped), sehost::WriteMidiFile(file));
}

// Each track keeps its meta and system events and its timing, with what the
// module sends in place of each message, in its order; nothing for a dropped one.
TEST(FileMappingTest, EachTrackHoldsWhatTheModuleSendsForItsMessages) {
  const MidiFile file = Recording();
  for (const std::vector<std::string>& rules : std::vector<std::vector<std::string>>{
           {kSplitAndDrop}, {kDropOffs}, {kCopy, kSplitAndDrop}}) {
    SCOPED_TRACE(rules[0]);
    const FileMapping mapping = MapMidiFile(rules, file);
    ASSERT_EQ(mapping.error, "");
    for (size_t t = 0; t < file.tracks.size(); ++t) {
      EXPECT_EQ(ChannelEvents(mapping.mapped.tracks[t]), ExpectedTrack(rules, file, t)) << t;
      EXPECT_EQ(OtherEvents(mapping.mapped.tracks[t]), OtherEvents(file.tracks[t])) << t;
    }
  }
}

TEST(FileMappingTest, TheSummaryCountsTypesChannelsAndTheNotesTheRulesBreak) {
  const MidiFile file = Recording();
  EXPECT_EQ(FileMappingSummary(MapMidiFile({kDropOffs}, file)),
            "messages in: 12 (Note Off 4, Note On 4, Control Change 2, Program Change 1, Pitch "
            "Bend 1)\n"
            "messages out: 8 (Note On 4, Control Change 2, Program Change 1, Pitch Bend 1)\n"
            "channels in: 1, 2\n"
            "channels out: 1, 2\n"
            "notes that never end: 4; the first: Note On, channel 1, note 60 (C4), velocity 100 "
            "at tick 0, for 90 3C 64, passed on unchanged; its end at tick 480: 80 3C 00 -> "
            "nothing\n"
            "notes cut short: none\n");
  // Two keys sent to one: the second starts while the first sounds.
  const std::string both = "1,NoteOn,60,64,*,*,n,*,NoteOn,60,60,*,*";
  const std::string bothOff = "1,NoteOff,60,64,*,*,n,*,NoteOff,60,60,*,*";
  const FileMapping merged = MapMidiFile({both, bothOff}, file);
  EXPECT_EQ(merged.cutShort.count, 1);
  EXPECT_EQ(merged.cutShort.inFile, 0);
  EXPECT_EQ(merged.cutShort.first,
            "Note On, channel 1, note 60 (C4), velocity 100 at tick 0 (for 90 40 64), while the "
            "note from tick 0 sounds: one Note Off ends both");
  EXPECT_EQ(merged.hanging.count, 0);
}

// A recording from a Debian package, through rules that split, copy and
// drop: the file holds what the module sends for its messages one by one.
TEST(FileMappingTest, ARealRecordingMapsAsItsMessagesDoOneByOne) {
  std::ifstream in(RULECHECK_RECORDING, std::ios::binary);
  ASSERT_TRUE(in) << RULECHECK_RECORDING << " is installed by scripts/install-deps";
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(bytes);
  ASSERT_EQ(reading.error, "");
  const std::vector<std::string> rules = {kCopy, kSplitAndDrop, kDropOffs};
  const FileMapping mapping = MapMidiFile(rules, reading.file);
  ASSERT_EQ(mapping.error, "");
  EXPECT_GT(mapping.in.Total(), 10000);
  for (size_t t = 0; t < reading.file.tracks.size(); ++t) {
    EXPECT_EQ(ChannelEvents(mapping.mapped.tracks[t]), ExpectedTrack(rules, reading.file, t)) << t;
    EXPECT_EQ(OtherEvents(mapping.mapped.tracks[t]), OtherEvents(reading.file.tracks[t])) << t;
  }
  const std::string written = sehost::WriteMidiFile(mapping.mapped);
  EXPECT_EQ(sehost::WriteMidiFile(sehost::ReadMidiFile(written).file), written);
}

// A damaged track is played up to its damage, and the tracks after it whole.
TEST(FileMappingTest, ADamagedTrackIsPlayedUpToItsDamage) {
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(
      Header(1, 2, 480) + Track(Hex("00 90 3C 64 00 F5")) + Track(Hex("00 91 3C 64") + kEnd));
  ASSERT_EQ(reading.error, "");
  const FileMapping mapping = MapMidiFile({kCopy}, reading.file);
  EXPECT_EQ(mapping.mapped.tracks[0].damage,
            "byte 27: status F5 is not an event a MIDI file holds");
  EXPECT_EQ(ChannelEvents(mapping.mapped.tracks[0]),
            (std::vector<Timed>{{0, SeMidiFromBytes(0x92, 0x3C, 0x64)},
                                {0, SeMidiFromBytes(0x90, 0x3C, 0x64)}}));
  EXPECT_EQ(ChannelEvents(mapping.mapped.tracks[1]),
            (std::vector<Timed>{{0, SeMidiFromBytes(0x91, 0x3C, 0x64)}}));
  // Of the notes one message starts, the first the module sent is the first told.
  EXPECT_EQ(mapping.hanging.count, 3);
  EXPECT_EQ(mapping.hanging.inFile, 2);
  EXPECT_EQ(
      mapping.hanging.first,
      "Note On, channel 3, note 60 (C4), velocity 100 at tick 0, for 90 3C 64, sent by Rule 1");
}

}  // namespace
}  // namespace rulecheck
