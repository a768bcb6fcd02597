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

struct Played {
  int status;
  std::string out;
  std::string errors;
};

Played Play(SeModuleMain entry, const std::string& scenario) {
  std::istringstream in(scenario);
  std::ostringstream out;
  std::ostringstream errors;
  const int status = sehost::PlayScenario(in, entry, out, errors);
  return {status, out.str(), errors.str()};
}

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
    SCOPED_TRACE(c.what);
    const Played played = Play(c.entry, c.scenario);
    EXPECT_EQ(played.status, 2);
    EXPECT_EQ(played.errors, c.error);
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

  const Played mapper =
      Play(&MIDITovrelMain,
           "open\ntext 0 11 *,NoteOn,*,*,*,*,n,2,*,*,*,*,*\nmidi 1 90 3C 64\nprocess 8\n");
  EXPECT_EQ(mapper.status, 0) << mapper.errors;
  EXPECT_NE(mapper.out.find("1 pin 1: 91 3C 64 00"), std::string::npos) << mapper.out;
}

}  // namespace
