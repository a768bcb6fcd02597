#include "workbench/engine/recording.h"

#include <gtest/gtest.h>

#include <string>

#include "checker/file_mapping.h"
#include "tests/host/midi_file_bytes.h"

namespace {

using midi_bytes::Header;
using midi_bytes::Hex;
using midi_bytes::kEnd;
using midi_bytes::Tempo;
using midi_bytes::Track;

TEST(RecordingTest, Base64OfEveryLengthOfTheLastGroup) {
  EXPECT_EQ(workbench::Base64(""), "");
  EXPECT_EQ(workbench::Base64("M"), "TQ==");
  EXPECT_EQ(workbench::Base64("MT"), "TVQ=");
  EXPECT_EQ(workbench::Base64("MThd"), "TVRoZA==");
  EXPECT_EQ(workbench::Base64("\xFF\xFE\xFD"), "//79");
}

// At 60 beats a minute a quarter note is a second: the notes in and out on
// one time axis, the one whose Note Off the rules drop ending at -1.
TEST(RecordingTest, NotesInAndOutOnOneTimeAxisAndTheMappedFile) {
  const std::string bytes =
      Header(1, 2, 480) + Track(Tempo(0, 1000000) + kEnd) +
      Track(Hex("00 C0 05 00 90 3C 64 00 91 40 64 83 60 80 3C 00 83 60 81 40 00") + kEnd);
  const std::vector<std::string> rules = {"2,NoteOff,*,*,*,*,n,*,Discard,*,*,*,*"};
  const std::string json = workbench::RecordingJson(rules, bytes);
  EXPECT_NE(json.find(R"("in":[[0,1,1,60],[0,2,2,64]],"out":[[0,1,1,60],[0,-1,2,64]],)"),
            std::string::npos)
      << json;
  // What an output is sent: the mapped file's messages at their seconds, a
  // program change of two bytes; the dropped Note Off is not among them.
  EXPECT_NE(
      json.find(R"("play":[[0,192,5],[0,144,60,100],[0,145,64,100],[1,128,60,0]],"hanging":1)"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("seconds":2)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("notes":[])"), std::string::npos) << json;
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(bytes);
  const rulecheck::FileMapping mapping = rulecheck::MapMidiFile(rules, reading.file);
  EXPECT_NE(
      json.find("\"mapped\":\"" + workbench::Base64(sehost::WriteMidiFile(mapping.mapped)) + "\""),
      std::string::npos);
  EXPECT_NE(json.find("notes that never end: 1; the first: Note On, channel 2, note 64"),
            std::string::npos);
}

TEST(RecordingTest, ARefusedFileIsItsErrorAndADamagedTrackANote) {
  EXPECT_EQ(workbench::RecordingJson({}, "RIFF"),
            R"({"error":"byte 0: not a MIDI file: it does not start with MThd"})");
  const std::string json =
      workbench::RecordingJson({}, Header(0, 1, 480) + Track(Hex("00 90 3C 64 00 F4")));
  EXPECT_NE(json.find(R"("notes":["track 1 damaged, played up to it: byte 27: status F4)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("in":[[0,-1,1,60]])"), std::string::npos) << json;
}

TEST(RecordingTest, AFileOfMoreMessagesThanThePageMapsIsRefused) {
  std::string events = Hex("00 90 3C 64");
  for (int i = 1; i < 1'000'001; ++i) events += Hex("00 3C 64");  // running status
  EXPECT_EQ(workbench::RecordingJson({}, Header(0, 1, 480) + Track(events + kEnd)),
            R"({"error":"the file holds 1000001 channel messages, more than the 1000000 the )"
            R"(page maps: rulecheck --map maps it whole"})");
}

}  // namespace
