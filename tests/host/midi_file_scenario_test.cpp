// The scenario line `midifile PATH`: a file's messages at their sample times,
// at the scenario's rate, played in blocks of its block size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/scenario.h"
#include "mapper/mapper_entry.h"
#include "tests/host/midi_file_bytes.h"

namespace {

using midi_bytes::Header;
using midi_bytes::Hex;
using midi_bytes::kEnd;
using midi_bytes::Tempo;
using midi_bytes::Track;

std::string Written(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(MIDI_FILE_CORPUS) + "/../" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

struct Played {
  int status;
  std::string out;
  std::string errors;
};

Played Play(const std::string& scenario) {
  std::istringstream in(scenario);
  std::ostringstream out, errors;
  const int status = sehost::PlayScenario(in, &MIDITovrelMain, out, errors);
  return {status, out.str(), errors.str()};
}

// Two tracks: a tempo of 60 from beat 1 in the first, notes on channel 1 in
// the second. At 48 kHz beat 1 is sample 24000 and beat 2 sample 72000; after
// the 64 samples of the rules, from the clock at 64.
TEST(MidiFileScenarioTest, PlaysTheMessagesAtTheirSampleTimesThroughTheRules) {
  const std::string path =
      Written("scenario-song.mid", Header(1, 2, 480) + Track(Tempo(480, 1000000) + kEnd) +
                                       Track(Hex("00 90 3C 64 83 60 40 64 83 60 80 3C 00") + kEnd));
  const Played played = Play(
      "pins 12\nopen\nsamplerate 48000\nblocksize 1000\ntext 0 2 1,*,*,*,*,*,n,2,*,*,*,*,*\n"
      "process 64\nmidifile " +
      path + "\n");
  EXPECT_EQ(played.errors, "");
  EXPECT_EQ(played.status, 0);
  EXPECT_NE(played.out.find(path + ": 3 messages from 64, blocks of 1000 at 48000 Hz\n"
                                   "64 pin 1: 91 3C 64 00  Note On, channel 2, note 60 (C4), "
                                   "velocity 100\n"
                                   "24064 pin 1: 91 40 64 00  Note On, channel 2, note 64 (E4), "
                                   "velocity 100\n"
                                   "72064 pin 1: 81 3C 00 00  Note Off, channel 2, note 60 (C4), "
                                   "velocity 0\n"
                                   "(73 of 73 blocks asked to sleep)\n"),
            std::string::npos)
      << played.out;
}

TEST(MidiFileScenarioTest, AFileThatIsNoneStopsTheScenarioAndADamagedTrackIsNamed) {
  const std::string bad = Written("scenario-not-midi.mid", "RIFF");
  const Played refused = Play("open\nmidifile " + bad + "\nprocess 8\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errors,
            "scenario line 2: " + bad +
                ": byte 0: not a MIDI file: it does not start with MThd: midifile " + bad + "\n");

  // Tick 400,000 is 18.4 million samples: one block each at blocksize 1 is
  // more than a line plays.
  const std::string far =
      Written("scenario-far.mid", Header(0, 1, 480) + Track(Hex("98 B5 00 90 3C 64") + kEnd));
  const Played tooLong = Play("open\nblocksize 1\nmidifile " + far + "\n");
  EXPECT_EQ(tooLong.status, 2);
  EXPECT_NE(tooLong.errors.find("blocks of 1: more than the 16777216 a midifile line plays"),
            std::string::npos)
      << tooLong.errors;
  EXPECT_EQ(Play("open\nblocksize 4096\nmidifile " + far + "\n").status, 0);

  const std::string damaged =
      Written("scenario-damaged.mid", Header(0, 1, 480) + Track(Hex("00 90 3C 64 00 F4")));
  const Played played = Play("pins 12\nopen\nmidifile " + damaged + "\n");
  EXPECT_EQ(played.status, 0);
  EXPECT_NE(played.out.find(damaged +
                            ": track 1 damaged, played up to it: byte 27: status F4 is not an "
                            "event a MIDI file holds\n" +
                            damaged +
                            ": 1 messages from 0, blocks of 512 at 44100 Hz\n"
                            "0 pin 1: 90 3C 64 00"),
            std::string::npos)
      << played.out;
}

}  // namespace
