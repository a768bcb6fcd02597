// The analysis against the brute-force pass over every channel message,
// through the real module: which rules fire, what each rule's boxes say, where
// notes hang, and what the examples say the module sends. One set a case, so
// that the sets run side by side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/oracle/engine_sweep.h"

namespace {

struct SweptSet {
  const char* name;
  std::vector<std::string> rules;
};

void PrintTo(const SweptSet& set, std::ostream* out) { *out << set.name; }

class RuleCheckSweep : public ::testing::TestWithParam<SweptSet> {};

TEST_P(RuleCheckSweep, AnalysisIsWhatTheModuleDoesWithEveryMessage) {
  const auto difference = rulecheck::DifferenceFromSweep(GetParam().rules);
  ASSERT_TRUE(difference.has_value());
  EXPECT_EQ(*difference, "");
}

const SweptSet kSets[] = {
    {"velocity_split", {"3,NoteOn,*,*,101,127,n,4,*,*,*,*,*"}},
    {"release_velocity_missed",
     {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,0,0,n,2,*,*,*,*,*"}},
    {"program_changes_to_notes",
     {"*,ProgChg,1,8,*,*,y,*,NoteOn,36,43,100,100", "*,ProgChg,1,8,*,*,n,*,NoteOff,36,43,0,0",
      "*,ProgChg,9,*,*,*,n,*,NoteOn,36,43,100,100"}},
    {"pedal_notes",
     {"*,Ctrl,64,64,64,127,n,*,NoteOn,36,36,100,100", "*,Ctrl,64,64,0,63,n,*,NoteOff,36,37,0,0",
      "2,Ctrl,64,64,0,63,n,*,NoteOff,36,36,0,0"}},
    {"hidden_by_two_rules",
     {"*,Ctrl,*,59,*,*,n,*,*,*,*,*,*", "*,Ctrl,60,*,*,*,n,*,*,*,*,*,*",
      "*,Ctrl,50,70,*,*,n,*,Discard,*,*,*,*", "*,Ctrl,*,70,*,*,n,2,*,*,*,*,*"}},
    // Rules that send alike: the later one leaves the note sounding after another ends it.
    {"notes_sent_twice",
     {"*,Ctrl,1,1,*,*,y,*,NoteOn,0,63,*,*,<,>", "*,Ctrl,1,1,*,*,y,*,NoteOff,0,63,*,*,<,>",
      "*,Ctrl,1,1,*,*,y,*,NoteOn,0,63,*,*,<,>"}},
    // Spills, channels beyond 16, typed program 0, velocity 0 made sounding, far-out ranges.
    {"odd_values",
     {"*,Ctrl,1,1,*,*,n,*,ProgChg,0,0,*,*", "1,NoteOff,*,*,*,*,n,17,*,*,*,*,*",
      "*,NoteOn,*,*,10,20,y,0,*,200,300,-5,400,<", "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>,>"}},
    // Notes started and ended on half the keys only, and on every key: channels
    // done with early and never.
    {"half_the_keys",
     {"*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>", "*,Ctrl,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>",
      "*,PitchB,*,*,*,*,y,*,NoteOff,0,62,*,*,<,>", "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",
      "*,ProgChg,*,*,*,*,n,*,NoteOff,*,*,*,*,<,>"}},
    // Controllers start notes by controller number; only some are ended.
    {"controllers_sound_notes",
     {"*,Ctrl,*,*,1,127,n,*,NoteOn,*,*,*,*", "*,Ctrl,100,*,0,0,n,*,NoteOff,*,*,*,*"}},
    // Every type, stopping and going-on rules, a cleared rule and an empty pin between.
    {"every_type",
     {"*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>", "", "*,Ctrl,*,*,*,*,n,*,Discard",
      "2,*,10,*,*,90,n,*,NoteOff,127,0,*,*", "*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>"}},
    // Every type split by overlapping velocities, each rule to a channel, Note
    // On and Note Off rescaled apart; channel 3 has only Note Offs from keys but
    // notes started by controllers, so the ends there still count.
    {"velocity_splits",
     {"*,*,*,*,0,90,y,2,NoteOn,10,100,*,*", "*,*,*,*,40,127,y,3,NoteOff,20,110,*,*",
      "*,*,*,*,60,127,y,2,NoteOff,0,127,*,*", "1,Ctrl,*,*,*,*,y,3,NoteOn,*,*,*,*",
      "*,*,*,*,20,70,y,4,NoteOff,5,120,*,*"}},
    // Senders to the incoming channel whose notes come from different bytes,
    // one of them swapped: they land on one another's keys for some messages.
    {"senders_keyed_on_both_bytes",
     {"*,*,*,*,26,90,y,*,NoteOn,26,100,*,*", "*,*,*,*,8,122,y,*,NoteOff,9,117,*,*,>,<",
      "*,Ctrl,*,*,40,*,y,*,NoteOn,0,127,1,127,<", "*,PitchB,*,*,*,*,y,*,NoteOff,60,60,*,*"}},
    // Controller 60 ends note 60 only where the later rule, keyed on the
    // value, starts it again: the note hangs.
    {"later_sender_takes_the_key",
     {"*,Ctrl,*,*,*,*,y,*,NoteOff,*,*,*,*", "*,Ctrl,*,*,*,*,y,*,NoteOn,60,60,100,100,<"}},
    // Controller 0 ends note 0 only where the later rule, keyed on the same
    // byte, starts it again; the first rule keys on the value.
    {"later_sender_on_the_same_key",
     {"*,Ctrl,*,*,*,*,y,*,NoteOff,120,127,*,*,<", "*,Ctrl,*,*,*,*,y,*,NoteOff,*,*,*,*",
      "*,Ctrl,*,*,*,*,y,*,NoteOn,0,63,100,100"}},
    // Channel 177 added to the type: Pitch Bend and Channel Pressure become a
    // Note On and a Note Off, the other types no note; every type also sends
    // a Note On of its own.
    {"types_told_apart",
     {"*,*,*,*,1,127,y,177,*,*,*,*,*", "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*",
      "*,Ctrl,*,*,*,*,y,2,NoteOff,*,*,*,*"}},
    // Channels 2 and 3, named in field 1, send to channel 4 what the others
    // do but for their own rules: on channel 2 a rule stops the Note Offs of
    // the low keys before they are copied, on channel 3 one sends the high
    // keys' Note Offs there as Note Ons.
    {"channels_named_in_field_1",
     {"2,NoteOff,0,63,*,*,n,*,*,*,*,*,*", "*,NoteOn,*,*,*,*,y,4,*,*,*,*,*",
      "*,NoteOff,*,*,*,*,y,4,*,*,*,*,*", "3,NoteOff,64,127,*,*,y,4,NoteOn,*,*,100,100"}},
    // Field 7 neither y nor n on a fresh rule goes on, so the next rule fires.
    {"neither_y_nor_n", {"*,NoteOn,*,*,*,*,x,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,3,*,*,*,*,*"}},
    // Keys whose note number spills past a byte carry into the velocity
    // sent, which the top velocity then wraps to 0: keys alike but for that
    // carry must not share what their own places decide.
    {"note_number_carries_into_the_velocity",
     {"1,NoteOn,*,*,*,*,n,2,NoteOn,0,400,0,255", "1,NoteOff,*,*,*,*,n,2,NoteOff,0,400,*,*",
      "3,NoteOn,*,*,*,*,n,3,NoteOn,0,300,0,0", "3,NoteOff,*,*,*,*,n,3,NoteOff,0,300,*,*"}},
    // Two rules send to one place for the same message (key 0 here): the
    // later one's event is what stays there, ending the note the earlier starts.
    {"later_rule_ends_what_an_earlier_starts",
     {"1,NoteOn,*,*,*,*,y,2,NoteOn,*,*,*,*", "1,NoteOn,*,*,*,*,y,2,NoteOff,0,63,*,*",
      "1,NoteOff,*,*,0,63,y,2,*,*,*,*,*"}},
};

INSTANTIATE_TEST_SUITE_P(Sets, RuleCheckSweep, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SweptSet>& info) {
                           return info.param.name;
                         });

}  // namespace
