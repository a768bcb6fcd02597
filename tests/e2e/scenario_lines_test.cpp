// Scenario lines that name a pin the module cannot take are refused with the
// line and the reason, and the play stops there with status 2; lines that name
// a pin the module has are played.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cvcontroller/plugin_entry.h"
#include "host/scenario.h"
#include "mapper/mapper_entry.h"

namespace {

// What one scenario leaves behind: the status PlayScenario returned, 0 in the cases here that play
// to the end and 2 in those that are refused, and the full text of its two output streams.
struct Played {
  int status;
  std::string out;
  std::string errors;
};

// Runs a whole scenario from memory against the module whose entry point is given. Each call makes
// its own streams, so a case sees only its own output, and both texts are copied out after the
// play has returned.
Played Play(SeModuleMain entry, const std::string& scenario) {
  std::istringstream in(scenario);
  std::ostringstream out;
  std::ostringstream errors;
  const int status = sehost::PlayScenario(in, entry, out, errors);
  return {status, out.str(), errors.str()};
}

// Each case must match the error text in full: the line number counted from 1, the reason, then
// the line as written. A second message from a later line would therefore fail the comparison too.
// The bounds come from the modules: without a pins line Pelwick answers to pins 0 to 6 and the
// mapper to 0 to 11, so 7 and 12 are the first numbers past the end.
TEST(ScenarioLines, PinsTheModuleCannotTakeAreRefusedNamingTheLine) {
  const struct {
    const char* what;
    SeModuleMain entry;
    const char* scenario;
    const char* error;  // what the host prints for it
  } cases[] = {
      {"audio before open, whose samples opening would lose", &PelwickMain,
       "audio 0 1\nopen\nprocess 8\n", "scenario line 1: audio before open: audio 0 1\n"},
      {"audio for a pin beyond Pelwick's seven", &PelwickMain, "open\naudio 7 0.5\nprocess 8\n",
       "scenario line 2: the module has no audio pin 7: audio 7 0.5\n"},
      {"audio for a negative pin", &PelwickMain, "open\naudio -1 ramp 0 1 8\nprocess 8\n",
       "scenario line 2: the module has no audio pin -1: audio -1 ramp 0 1 8\n"},
      {"audio for Pelwick's list pin", &PelwickMain, "open\naudio 2 0.5\nprocess 8\n",
       "scenario line 2: pin 2 (Controller) is not an audio pin: audio 2 0.5\n"},
      {"audio for the mapper, which has no audio pin", &MIDITovrelMain,
       "open\naudio 0 1\nprocess 8\n",
       "scenario line 2: pin 0 (MIDI In) is not an audio pin: audio 0 1\n"},
      {"a pin update beyond Pelwick's pins", &PelwickMain, "open\npin 0 7 0 1\nprocess 8\n",
       "scenario line 2: the module has no pin 7 (its pins are 0 to 6): pin 0 7 0 1\n"},
      {"a text beyond the mapper's rule pins", &MIDITovrelMain,
       "open\ntext 0 12 1,*,*,*,*,*,n,2,*,*,*,*,*\nprocess 8\n",
       "scenario line 2: the module has no pin 12 (its pins are 0 to 11): text 0 12 "
       "1,*,*,*,*,*,n,2,*,*,*,*,*\n"},
      {"a negative pin update", &MIDITovrelMain, "open\npin 0 -1 0 0\nprocess 8\n",
       "scenario line 2: the module has no pin -1 (its pins are 0 to 11): pin 0 -1 0 0\n"},
  };
  for (const auto& c : cases) {
    // The trace puts the case's name on a failure, and the EXPECT checks let the remaining cases
    // run after one fails.
    SCOPED_TRACE(c.what);
    const Played played = Play(c.entry, c.scenario);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.errors, c.error);
  }
}

// Several values are chosen because a narrower integer would hide them: 4294967360 is 2^32 + 64
// and would pass as 64 frames if cut to 32 bits, and 4294967296 would become time 0. Offset
// 1048513 is within its own range, but 64 frames from there end at 1048577, one past the buffers,
// so the sum needs its own check.
TEST(ScenarioLines, NumbersOutOfRangeAndWordsThatAreNoNumbersAreRefusedNamingTheLine) {
  const struct {
    const char* scenario;
    const char* error;
  } cases[] = {
      {"open\nprocess 4294967360\n",
       "scenario line 2: the frames must be 1 to 1048576, not 4294967360: process 4294967360\n"},
      {"open\nprocess 0\n", "scenario line 2: the frames must be 1 to 1048576, not 0: process 0\n"},
      {"open\nprocess 64 -1\n",
       "scenario line 2: the offset must be 0 to 1048576, not -1: process 64 -1\n"},
      {"open\nprocess 64 1048513\n",
       "scenario line 2: the block would end at sample 1048577 of the audio buffers, which hold "
       "1048576: process 64 1048513\n"},
      {"open\nprocess 64 x\n",
       "scenario line 2: the offset must be a whole number, not x: process 64 x\n"},
      {"open\nprocess 64 0 0\n", "scenario line 2: unexpected 0 at the end: process 64 0 0\n"},
      {"pins 2147483647\n",
       "scenario line 1: the pin count must be -2147483648 to 1024, not 2147483647: pins "
       "2147483647\n"},
      {"clock 4294967296\n",
       "scenario line 1: the time must be 0 to 4294967295, not 4294967296: clock 4294967296\n"},
      {"clock 99999999999999999999\n",
       "scenario line 1: the time must be 0 to 4294967295, not 99999999999999999999: clock "
       "99999999999999999999\n"},
      {"blocksize 0\n",
       "scenario line 1: the block size must be 1 to 1048576, not 0: blocksize 0\n"},
      {"samplerate -44100\n",
       "scenario line 1: the sample rate must be above 0: samplerate -44100\n"},
      {"open\nmidi -1 90 3C 64\n",
       "scenario line 2: the time must be 0 to 4294967295, not -1: midi -1 90 3C 64\n"},
      // A midi line holds exactly the bytes of its message's type.
      {"open\nmidi 0 C0 05 00\n",
       "scenario line 2: a message with status C0 is 2 bytes, not 3: midi 0 C0 05 00\n"},
      {"open\nmidi 0 90 3C\n",
       "scenario line 2: a message with status 90 is 3 bytes, not 2: midi 0 90 3C\n"},
      {"open\nmidi 0 F8 00\n",
       "scenario line 2: a message with status F8 is 1 byte, not 2: midi 0 F8 00\n"},
      {"open\nmidi 0 3C 64\n",
       "scenario line 2: a message starts with its status byte, 80 to FF, not 3C: midi 0 3C 64\n"},
      {"open\npin 0 3 2 2147483648\n",
       "scenario line 2: the value must be -2147483648 to 2147483647, not 2147483648: pin 0 3 2 "
       "2147483648\n"},
      {"open\naudio 3 0.5 half\n", "scenario line 2: not a number: half: audio 3 0.5 half\n"},
      {"open\naudio 3 1e39\n",
       "scenario line 2: 1e39 is beyond the range of a float: audio 3 1e39\n"},
      {"open\naudio 3 ramp 0 1 0\n",
       "scenario line 2: the ramp's frames must be 1 to 2147483647, not 0: audio 3 ramp 0 1 0\n"},
      // What the line holds is shown, never played on the terminal.
      {"open\n\x1B[2Jpin 0\n", "scenario line 2 not understood: \\x1B[2Jpin 0\n"},
  };
  // A NUL would end the text for the module, and what follows it would be lost.
  const std::string nul("open\ntext 0 2 1,*,*,*,*,*,n,2\0,*,*,*,*,*\n", 40);
  // The explicit length of 40 carries the string past its NUL, where a std::string made from the
  // literal alone would stop. It ends at the last asterisk, so this line is closed by the end of
  // the input and not by a newline. The case stands outside the table because the table's const
  // char* would lose the rest, and because it needs the mapper.
  const Played text = Play(&MIDITovrelMain, nul);
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(
      text.errors,
      "scenario line 2: the text holds a NUL character: text 0 2 1,*,*,*,*,*,n,2\\x00,*,*,*,*,*\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    const Played played = Play(&PelwickMain, c.scenario);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.errors, c.error);
  }
  // One value past what the audio buffers hold (the most is played in full below).
  std::string pastTheBuffers = "open\naudio 3";
  // 1 << 20 is 1048576, so the loop appends 1048577 values.
  for (int i = 0; i < (1 << 20) + 1; ++i) pastTheBuffers += " 0.5";
  const Played past = Play(&PelwickMain, pastTheBuffers + "\nprocess 8\n");
  EXPECT_EQ(past.status, 2);
  // rfind with position 0 can match only at the start, so a result of 0 means the error begins
  // with this text. The line is over four million characters long, hence a prefix check and a
  // failure message cut to 200 characters.
  EXPECT_EQ(
      past.errors.rfind("scenario line 2: more than 1048576 values, the most the host's audio "
                        "buffers hold",
                        0),
      0u)
      << past.errors.substr(0, 200);
}

// The audio buffers are as long as the blocks and the audio lines ask: a block
// at any offset reads the samples the lines gave, the last one held.
TEST(ScenarioLines, BlocksAndAudioLinesBeyondTheFirstBuffersAreHeldInFull) {
  std::string longLine = "audio 3";
  // Values 0 to 4998 are 0.5 and value 4999 is 1, so reading one sample on either side of that
  // step shows whether the line was kept to its very end.
  for (int i = 0; i < 5000; ++i) longLine += i < 4999 ? " 0.5" : " 1";
  std::string fullLine = "audio 3";  // every value the audio buffers hold
  // The same step at the limit: the single 1 sits at index 1048575, which a block of one sample at
  // that offset just reaches.
  for (int i = 0; i < (1 << 20); ++i) fullLine += i + 1 < (1 << 20) ? " 0.5" : " 1";
  const struct {
    const char* what;
    // May hold several lines: the last case plays a block at offset 8000 after its ramp, then
    // reads the ramp at 5000 to see that its samples are still there.
    std::string audio;  // the lines for the value CV (pin 3)
    const char* process;
    // The value read shows in the third byte: 0.5 is sent as 3F (63) and 1 as 7F (127). The
    // leading number is the sample time, which is 1 in the last case because a block of one sample
    // was played before.
    const char* sent;
  } cases[] = {
      {"an offset beyond the first buffers", "audio 3 0.5", "process 64 4096",
       "0 pin 5: B0 01 3F 00"},
      {"the last sample a block may read", "audio 3 0.5", "process 1 1048575",
       "0 pin 5: B0 01 3F 00"},
      {"a block longer than the first buffers", "audio 3 0.5", "process 8192",
       "0 pin 5: B0 01 3F 00"},
      {"the last value of an audio line longer than them", longLine, "process 1 4999",
       "0 pin 5: B0 01 7F 00"},
      {"a value before it", longLine, "process 1 4998", "0 pin 5: B0 01 3F 00"},
      {"the last value of a line as long as the buffers", fullLine, "process 1 1048575",
       "0 pin 5: B0 01 7F 00"},
      {"a ramp read beyond the first buffers", "audio 3 ramp 0 1 10000", "process 1 5000",
       "0 pin 5: B0 01 3F 00"},
      {"lengthened after the line", "audio 3 ramp 0 1 10000\nprocess 1 8000", "process 1 5000",
       "1 pin 5: B0 01 3F 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The audio lines come after open, since one before it is refused.
    const Played played = Play(&PelwickMain, "pins 7\nopen\npin 0 0 2 0\npin 0 3 2 0\naudio 0 1\n" +
                                                 c.audio + "\n" + c.process + "\n");
    EXPECT_EQ(played.status, 0) << played.errors;
    // The output is searched, not compared whole, so other lines in it do not matter.
    EXPECT_NE(played.out.find(c.sent), std::string::npos) << played.out;
  }
}

TEST(ScenarioLines, PinsTheModuleHasArePlayed) {
  // Pelwick's Value CV is an audio pin; the further pin 7 exists because the
  // host grants eight pins.
  const Played converter = Play(&PelwickMain,
                                "pins 8\nopen\npin 0 0 2 0\naudio 0 1\naudio 3 0.5\npin 0 7 0 0\n"
                                "process 8\n");
  EXPECT_EQ(converter.status, 0) << converter.errors;
  EXPECT_NE(converter.out.find("0 pin 5: B0 01 3F 00"), std::string::npos) << converter.out;

  // Pin 11 is the mapper's last, the neighbour of the refused 12. The rule turns the note on 90
  // into 91, the same note one channel up, and the message keeps its time of 1.
  const Played mapper =
      Play(&MIDITovrelMain,
           "open\ntext 0 11 *,NoteOn,*,*,*,*,n,2,*,*,*,*,*\nmidi 1 90 3C 64\nprocess 8\n");
  EXPECT_EQ(mapper.status, 0) << mapper.errors;
  EXPECT_NE(mapper.out.find("1 pin 1: 91 3C 64 00"), std::string::npos) << mapper.out;

  // Messages of two bytes and of one are played as written.
  const Played shorter = Play(&MIDITovrelMain, "open\nmidi 2 C0 05\nmidi 3 F8\nprocess 8\n");
  EXPECT_EQ(shorter.status, 0) << shorter.errors;
  // With no rule text given, the messages come out unchanged, and the printed form fills them up
  // to four bytes with 00.
  EXPECT_NE(shorter.out.find("2 pin 1: C0 05 00 00"), std::string::npos) << shorter.out;
  EXPECT_NE(shorter.out.find("3 pin 1: F8 00 00 00"), std::string::npos) << shorter.out;
}

}  // namespace
