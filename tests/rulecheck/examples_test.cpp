// The example rules of the mapper's rule syntax (P1-P8) and of its mapping
// engine (M1-M25): what the checker says of them, and what its mapping mode
// reports the module sends.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/message_mapping.h"
#include "checker/rule_report.h"
#include "tests/rulecheck/quoted_examples.h"
#include "tests/support/report_recorder.h"

namespace {

using Texts = std::vector<std::string>;

// Expected ending for a rule whose field 7 is n and that sends something. It is compared with
// EXPECT_EQ, so it must match the report character for character. A Discard rule does not use it:
// M3 expects an empty ending, since its sends text already says that nothing goes on.
constexpr char kStops[] = "stops: the incoming message does not go on, and no later rule is tried";
// Expected ending for a rule whose field 7 is y. The field 7 test below appends its own bracketed
// remark to this text, so a change of wording here changes what both tests expect.
constexpr char kGoesOn[] =
    "later rules are tried too, and the incoming message goes on after what the rules send, unless "
    "a later rule stops it";

// One rule as typed and the three pieces of wording expected for it. The pieces are kept apart so
// that a failure shows which part of the explanation differs.
struct Explained {
  const char* name;
  // Fields 14 and 15 may be left off, as in P1 with its 13 fields. A < there takes the first data
  // byte from the incoming second one, and a > takes the second from the incoming first. The sign
  // decides, not its place: P6 has > in field 14 and it still sets the velocity.
  std::string text;
  // Channel, type and source ranges in words. A range open at one end is worded by the bound it
  // has: *,63 becomes "notes up to 63" and 64,* becomes "notes from 64 up".
  std::string catches;
  // Where a byte is scaled, the text gives the result at both ends of the source range. Where a
  // value does not fit its byte, it also quotes a whole message as the module sends it.
  std::string sends;
  // Empty when the sends text already tells that the message stops.
  std::string then;
};

// Checks each rule alone, so no row depends on what another rule catches first.
TEST(RuleCheckExamples, EachRuleIsExplainedAsTheModuleReadsIt) {
  // The odd bytes in these texts follow from carrying. Channel 17 adds 16 to the status byte 90,
  // giving A0. Channel 300 adds 299: 144 + 299 is 443, hex 1BB, so BB is sent and the 1 is added
  // to the note, 40 becoming 41. In M25 the value 300 is hex 12C, sent as 2C with 01 in the byte
  // after it. Program 0 is stored as -1, so its byte is FF and the next byte loses one, 40
  // becoming 3F.
  const Explained examples[] = {
      {"P1", "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "Note On on channel 1; any note, any velocity",
       "Note On on channel 2; note unchanged, velocity unchanged", kStops},
      {"P2", "*,ProgChg,1,10,*,*,n,*,ProgChg,11,20,*,*",
       "Program Change on any channel; programs 1 to 10",
       "Program Change on the same channel; program from the incoming program (1 to 10) scaled "
       "onto 11 to 20: 1 gives 11, 10 gives 20, second byte unchanged",
       kStops},
      {"P3", "*,Ctrl,1,10,*,*,n,*,ProgChg,1,10,*,*",
       "Control Change on any channel; controllers 1 to 10, any value",
       "Program Change on the same channel; program from the incoming controller (1 to 10) scaled "
       "onto 1 to 10: 1 gives 1, 10 gives 10, second byte from the incoming value, unchanged",
       kStops},
      {"P5", "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<,>", "Note On on any channel; any note, any velocity",
       "Note On (the same type) on the same channel; note from the incoming velocity, unchanged, "
       "velocity from the incoming note, unchanged",
       kStops},
      {"P6", "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>", "Note On on any channel; any note, any velocity",
       "Note On (the same type) on the same channel; note unchanged, velocity from the incoming "
       "note, unchanged",
       kStops},
      {"P7", "0,NoteOn,*,*,*,*,y,17,NoteOn,*,*,*,*",
       "Note On on channel 0 (outside 1 to 16): no message has it; any note, any velocity",
       "Note On on channel 17 (outside 1 to 16), which makes the status byte A0 (Polyphonic Key "
       "Pressure on channel 1); note unchanged, velocity unchanged",
       kGoesOn},
      {"bend sent past channel 16", "1,PitchB,*,*,*,*,n,17,*,*,*,*,*",
       "Pitch Bend on channel 1; any bend LSB, any bend MSB",
       "Pitch Bend (the same type) on channel 17 (outside 1 to 16), which makes the status byte F0 "
       "(a system message); bend LSB unchanged, bend MSB unchanged",
       kStops},
      {"P8", "130,NoteOn,*,*,*,*,n,*,NoteOn,*,*,*,*",
       "Note On on any channel; any note, any velocity",
       "Note On on the same channel; note unchanged, velocity unchanged", kStops},
      {"M2", "*,NoteOn,*,*,1,127,n,*,*,*,*,64,127",
       "Note On on any channel; any note, velocities 1 to 127",
       "Note On (the same type) on the same channel; note unchanged, velocity from the incoming "
       "velocity (1 to 127) scaled onto 64 to 127: 1 gives 64, 127 gives 127",
       kStops},
      {"M3", "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*",
       "Control Change on any channel; any controller, any value",
       "nothing, and the incoming message does not go on; no later rule is tried", ""},
      {"M7", "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<", "Note On on any channel; any note, any velocity",
       "Note On (the same type) on the same channel; note from the incoming velocity, unchanged, "
       "velocity unchanged",
       kStops},
      {"M8", "1,NoteOn,*,*,*,*,y,1,Ctrl,7,7,*,*,>", "Note On on channel 1; any note, any velocity",
       "Control Change on channel 1; controller always 7, value from the incoming note, unchanged",
       kGoesOn},
      {"M9", "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0",
       "Control Change on any channel; controller 1, values 0 to 127",
       "Control Change (the same type) on the same channel; controller unchanged, value from the "
       "incoming value (0 to 127) scaled onto 127 to 0: 0 gives 127, 127 gives 1",
       kStops},
      {"M11", "*,NoteOn,0,127,*,*,n,*,*,0,63,*,*",
       "Note On on any channel; notes 0 to 127, any velocity",
       "Note On (the same type) on the same channel; note from the incoming note (0 to 127) scaled "
       "onto 0 to 63: 0 gives 0, 127 gives 63, velocity unchanged",
       kStops},
      {"M13", "*,NoteOn,*,63,*,*,n,1,*,*,*,*,*",
       "Note On on any channel; notes up to 63, any velocity",
       "Note On (the same type) on channel 1; note unchanged, velocity unchanged", kStops},
      {"M14", "*,NoteOn,64,*,*,*,n,2,*,*,*,*,*",
       "Note On on any channel; notes from 64 up, any velocity",
       "Note On (the same type) on channel 2; note unchanged, velocity unchanged", kStops},
      {"M15", "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<",
       "Pitch Bend on any channel; any bend LSB, any bend MSB",
       "Control Change on the same channel; controller always 1, value from the incoming bend MSB, "
       "unchanged",
       kStops},
      {"M16", "*,Ctrl,7,7,*,*,n,*,*,*,*,100,100",
       "Control Change on any channel; controller 7, any value",
       "Control Change (the same type) on the same channel; controller unchanged, value always 100",
       kStops},
      {"M17", "*,Ctrl,*,*,127,*,n,*,*,*,*,0,10",
       "Control Change on any channel; any controller, values from 127 up",
       "Control Change (the same type) on the same channel; controller unchanged, value always 0 "
       "(its source range, 127 to 127, is one value)",
       kStops},
      {"M19", "*,NoteOn,*,*,*,*,n,0,*,*,*,*,*", "Note On on any channel; any note, any velocity",
       "Note On (the same type) on channel 0 (outside 1 to 16), which makes the status byte 8F "
       "(Note Off on channel 16); note unchanged, velocity unchanged",
       kStops},
      {"M22", "*,NoteOn,*,*,*,*,y,*,NoteOff,*,*,*,*",
       "Note On on any channel; any note, any velocity",
       "Note Off on the same channel; note unchanged, velocity unchanged", kGoesOn},
      {"M25", "*,Ctrl,*,*,10,20,n,*,*,*,*,200,300",
       "Control Change on any channel; any controller, values 10 to 20",
       "Control Change (the same type) on the same channel; controller unchanged, value from the "
       "incoming value (10 to 20) scaled onto 200 to 300: 10 gives 200 (sent as the byte C8, no "
       "MIDI data byte), 20 gives 300 (sent as the byte 2C, the rest spilling into the byte after "
       "it); the module sends B0 40 14 -> B0 40 2C 01",
       kStops},
      {"program typed 0", "*,Ctrl,1,1,*,*,n,*,ProgChg,0,0,*,*",
       "Control Change on any channel; controller 1, any value",
       "Program Change on the same channel; program always 0 (stored as -1, sent as the byte FF, "
       "which borrows from the byte after it), second byte from the incoming value, but the byte "
       "before it spills into it: 40 is sent as 3F; the module sends B0 01 40 -> C0 FF 3F",
       kStops},
      {"status byte beyond its byte", "*,NoteOn,*,*,*,*,n,300,*,*,*,*,*",
       "Note On on any channel; any note, any velocity",
       "Note On (the same type) on channel 300 (outside 1 to 16), which makes the status byte BB "
       "with the rest spilling into the data bytes; note as it comes, but the status byte spills "
       "into it: 40 is sent as 41, velocity unchanged; the module sends 90 40 40 -> BB 41 40",
       kStops},
      {"open range", "*,Ctrl,1,1,*,*,n,*,*,*,*,0,63",
       "Control Change on any channel; controller 1, any value",
       "Control Change (the same type) on the same channel; controller unchanged, value from the "
       "incoming value (0 to 127) scaled onto 0 to 63: 0 gives 0, 127 gives 63",
       kStops},
      {"any type", "*,*,*,*,*,*,y,*,*,*,*,*,*",
       "any message but system messages on any channel; any first data byte, any second data byte",
       "the incoming message's type on the same channel; first data byte unchanged, second data "
       "byte unchanged",
       kGoesOn},
  };
  for (const Explained& e : examples) {
    SCOPED_TRACE(e.name);
    const rulecheck::Report report = rulecheck::CheckRules({e.text});
    // Must be fatal, because the next line takes element 0. A fatal failure also ends the whole
    // test, so the rows after the failing one are not tried.
    ASSERT_EQ(report.rules.size(), 1u);
    const rulecheck::RuleReport& rule = report.rules[0];
    ASSERT_FALSE(rule.inert);
    EXPECT_EQ(rule.words.catches, e.catches);
    EXPECT_EQ(rule.words.sends, e.sends);
    EXPECT_EQ(rule.words.then, e.then);
    rulecheck_test::ExpectQuotedExamplesAreWhatTheModuleSends({e.text}, report);
  }
}

// Field 7 is matched as a whole: "yes" does not count as y. The rule still goes on as with y, and
// the explanation has to say so rather than hide the odd value.
TEST(RuleCheckExamples, FieldSevenNeitherYesNorNoIsExplainedAsGoingOn) {
  const rulecheck::Report report = rulecheck::CheckRules({"1,NoteOn,*,*,*,*,yes,2,NoteOn,*,*,*,*"});
  EXPECT_EQ(report.rules[0].words.then,
            std::string(kGoesOn) + " (field 7 is neither y nor n, which acts like y here)");
}

// One run of the mapping mode: the rules, the message text fed in, and the byte lines expected
// back.
struct Mapped {
  // An empty string keeps its place as a rule without content. The list itself must not be empty,
  // since the loop below labels each case with its last rule.
  Texts rules;  // Rule 1, Rule 2, ...
  // One message a line in hex. A line without a time gets 0 if it is the first, otherwise the time
  // before it plus one. A message typed with two bytes is printed with three: C0 05 comes back as
  // C0 05 00.
  std::string messages;
  // Holds no error text, so an unexpected error makes the comparison fail as well.
  std::string printed;
};

// Runs the mapping mode on strings and returns the byte lines followed by the error text. Callers
// that expect success compare the whole result; callers that expect a refusal search in it. Pass
// understood to learn whether MapMessages accepted the input, or leave it null.
std::string Map(const Texts& rules, const std::string& messages, bool* understood = nullptr) {
  std::istringstream in(messages);
  std::ostringstream out;
  std::ostringstream errors;
  const bool ok = rulecheck::MapMessages(rules, in, out, errors);
  if (understood) *understood = ok;
  // The lines of bytes; the words below each are the formatter's, tested with it.
  std::istringstream printed(out.str());
  std::string bytes;
  for (std::string line; std::getline(printed, line);) {
    // rfind with position 0 can match only at the start of the line, so this drops the lines that
    // begin with a space, which are the words. getline has removed the line end, hence the one
    // added back.
    if (line.rfind(' ', 0) != 0) bytes += line + "\n";
  }
  // Errors are appended unfiltered, so even one beginning with a space reaches the caller.
  return bytes + errors.str();
}

// Follows messages through the module by their bytes, including ones just outside a rule's ranges,
// which must come out unchanged.
TEST(RuleCheckExamples, MappingModeSendsWhatTheModuleSends) {
  const std::string m1 = "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*";
  // m20 goes on and m21 stops. Together they turn 90 3C 64 into the Note On copy and the Note Off,
  // without the incoming message. With a second rule that goes on too, the incoming message
  // follows as a third.
  const std::string m20 = "*,NoteOn,*,*,*,*,y,*,NoteOn,*,*,*,*";
  const std::string m21 = "*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*";
  // Programs are typed from 1 but sent from 0: byte 05 is program 6, which 1 to 10 onto 11 to 20
  // makes 16, byte 0F. Byte 0A is program 11, outside the range, and stays. A reversed range is no
  // exact mirror: with 0 to 127 onto 127 to 0, both 0 and 1 give 127, 126 gives 2 and 127 gives 1.
  // Value 7 of 0 to 10 onto 0 to 45 gives 32, hex 20. System messages such as F0 and F8 pass even
  // a rule for every type.
  const Mapped cases[] = {
      {{m1},
       "90 3C 64\n92 3C 64\n80 3C 00\n90 3C 00\n",
       "0: 90 3C 64 -> 91 3C 64\n1: 92 3C 64 -> 92 3C 64\n2: 80 3C 00 -> 80 3C 00\n3: 90 3C 00 -> "
       "91 3C 00\n"},
      {{"*,NoteOn,*,*,1,127,n,*,*,*,*,64,127"},
       "90 3C 01\n90 3C 40\n90 3C 65\n90 3C 7F\n90 3C 00\n",
       "0: 90 3C 01 -> 90 3C 40\n1: 90 3C 40 -> 90 3C 60\n2: 90 3C 65 -> 90 3C 72\n3: 90 3C 7F -> "
       "90 3C 7F\n4: 90 3C 00 -> 90 3C 00\n"},
      {{"*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*"},
       "B0 07 64\n90 3C 64\n",
       "0: B0 07 64 -> nothing\n1: 90 3C 64 -> 90 3C 64\n"},
      {{"*,ProgChg,1,10,*,*,n,*,ProgChg,11,20,*,*"},
       "C0 05\nC0 00\nC0 09\nC0 0A\n",
       "0: C0 05 00 -> C0 0F 00\n1: C0 00 00 -> C0 0A 00\n2: C0 09 00 -> C0 13 00\n3: C0 0A 00 -> "
       "C0 0A 00\n"},
      {{"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<,>"}, "90 3C 64\n", "0: 90 3C 64 -> 90 64 3C\n"},
      {{"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>"}, "90 3C 64\n", "0: 90 3C 64 -> 90 3C 3C\n"},
      {{"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<"}, "90 3C 64\n", "0: 90 3C 64 -> 90 64 64\n"},
      {{"1,NoteOn,*,*,*,*,y,1,Ctrl,7,7,*,*,>"},
       "90 3C 64\n91 3C 64\n",
       "0: 90 3C 64 -> B0 07 3C, 90 3C 64\n1: 91 3C 64 -> 91 3C 64\n"},
      {{"*,Ctrl,1,1,0,127,n,*,*,*,*,127,0"},
       "B0 01 00\nB0 01 01\nB0 01 40\nB0 01 7E\nB0 01 7F\n",
       "0: B0 01 00 -> B0 01 7F\n1: B0 01 01 -> B0 01 7F\n2: B0 01 40 -> B0 01 40\n3: B0 01 7E -> "
       "B0 01 02\n4: B0 01 7F -> B0 01 01\n"},
      {{"*,Ctrl,1,1,0,127,n,*,*,*,*,0,63"},
       "B0 01 64\nB0 01 01\nB0 01 7F\n",
       "0: B0 01 64 -> B0 01 32\n1: B0 01 01 -> B0 01 00\n2: B0 01 7F -> B0 01 3F\n"},
      {{"*,NoteOn,0,127,*,*,n,*,*,0,63,*,*"},
       "90 00 64\n90 01 64\n90 3C 64\n90 7F 64\n",
       "0: 90 00 64 -> 90 00 64\n1: 90 01 64 -> 90 00 64\n2: 90 3C 64 -> 90 1E 64\n3: 90 7F 64 -> "
       "90 3F 64\n"},
      {{"*,NoteOn,60,72,*,*,n,2,*,*,*,*,*"},
       "90 3B 64\n90 3C 64\n90 48 64\n90 49 64\n",
       "0: 90 3B 64 -> 90 3B 64\n1: 90 3C 64 -> 91 3C 64\n2: 90 48 64 -> 91 48 64\n3: 90 49 64 -> "
       "90 49 64\n"},
      {{"*,NoteOn,*,63,*,*,n,1,*,*,*,*,*", "*,NoteOn,64,*,*,*,n,2,*,*,*,*,*"},
       "93 3F 64\n93 40 64\n",
       "0: 93 3F 64 -> 90 3F 64\n1: 93 40 64 -> 91 40 64\n"},
      {{"*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<"},
       "E0 00 40\nE3 05 7F\n",
       "0: E0 00 40 -> B0 01 40\n1: E3 05 7F -> B3 01 7F\n"},
      {{"*,Ctrl,7,7,*,*,n,*,*,*,*,100,100"}, "B0 07 05\n", "0: B0 07 05 -> B0 07 64\n"},
      {{"*,Ctrl,*,*,127,*,n,*,*,*,*,0,10"},
       "B0 07 7F\nB0 07 7E\n",
       "0: B0 07 7F -> B0 07 00\n1: B0 07 7E -> B0 07 7E\n"},
      {{"*,NoteOn,*,*,*,*,n,17,*,*,*,*,*"}, "90 3C 64\n", "0: 90 3C 64 -> A0 3C 64\n"},
      {{"*,NoteOn,*,*,*,*,n,0,*,*,*,*,*"}, "90 3C 64\n", "0: 90 3C 64 -> 8F 3C 64\n"},
      {{m20, m21}, "90 3C 64\n", "0: 90 3C 64 -> 90 3C 64, 80 3C 64\n"},
      {{m20, "*,NoteOn,*,*,*,*,y,*,NoteOff,*,*,*,*"},
       "90 3C 64\n",
       "0: 90 3C 64 -> 90 3C 64, 80 3C 64, 90 3C 64\n"},
      {{"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "*,NoteOn,*,*,*,*,n,*,Discard,*,*,*,*"},
       "90 3C 64\n93 3C 64\n",
       "0: 90 3C 64 -> 91 3C 64\n1: 93 3C 64 -> nothing\n"},
      {{"", "", m21}, "90 3C 64\nF8 00 00\n", "0: 90 3C 64 -> 80 3C 64\n1: F8 00 00 -> F8 00 00\n"},
      {{"*,Ctrl,*,*,10,20,n,*,*,*,*,200,300"}, "B0 07 14\n", "0: B0 07 14 -> B0 07 2C 01\n"},
      // The choices the module made where the rule syntax leaves one.
      {{"*,Ctrl,1,1,*,*,n,*,*,*,*,0,63"}, "B0 01 64\n", "0: B0 01 64 -> B0 01 32\n"},
      {{"*,*,*,*,*,*,n,*,Ctrl,*,*,*,*"},
       "90 3C 64\nF0 01 02\n",
       "0: 90 3C 64 -> B0 3C 64\n1: F0 01 02 -> F0 01 02\n"},
      {{"*,Ctrl,*,*,0,10,n,*,*,*,*,0,45"}, "B0 01 07\n", "0: B0 01 07 -> B0 01 20\n"},
  };
  for (const Mapped& c : cases) {
    // The last rule labels the case because earlier ones may be empty strings.
    SCOPED_TRACE(c.rules.back() + "\n" + c.messages);
    bool understood = false;
    // Has to come before the check of understood, which this call fills in.
    EXPECT_EQ(Map(c.rules, c.messages, &understood), c.printed);
    EXPECT_TRUE(understood);
  }
}

// Calls MapMessages directly, because Map drops the very lines that are tested here.
TEST(RuleCheckExamples, MappingModeTellsEachMessageInWordsBelowItsBytes) {
  std::istringstream in("90 3C 64\nB0 07 64\n");
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_TRUE(rulecheck::MapMessages(
      {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*"}, in, out, errors));
  // The incoming message is told first, then each sent one after an arrow of the same width, in
  // the order of the byte line. A discarded message has no arrow line at all. Note 60 is named C4,
  // which fixes the octave numbering.
  EXPECT_EQ(out.str(),
            "0: 90 3C 64 -> 91 3C 64, 90 3C 64\n"
            "     Note On, channel 1, note 60 (C4), velocity 100\n"
            "  -> Note On, channel 2, note 60 (C4), velocity 100\n"
            "  -> Note On, channel 1, note 60 (C4), velocity 100\n"
            "1: B0 07 64 -> nothing\n"
            "     Control Change, channel 1, controller 7, value 100\n");
}

// The first half covers input that must be accepted, the second half input that must be refused
// with the line and the reason.
TEST(RuleCheckExamples, MappingModeTakesSampleTimesAndRefusesWhatItCannotRead) {
  const Texts rules = {"1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"};
  bool understood = false;
  // Set up before the mapping runs, so that the check further down covers what is reported during
  // it.
  ReportRecorder reports;
  // The comment line, the blank line and the carriage return leave no trace in the output or in
  // the times: the message after 480 gets 481. The last message lies 3999999519 samples later,
  // well over 2^31.
  EXPECT_EQ(
      Map(rules, "# a comment\n480: 90 3C 64\r\n\n90 3C 00\n4000000000: 80 3C 00\n", &understood),
      "480: 90 3C 64 -> 91 3C 64\n481: 90 3C 00 -> 91 3C 00\n4000000000: 80 3C 00 -> 80 3C 00\n");
  EXPECT_TRUE(understood);
  // A jump of more than 2^31 samples is played up to the message before it is
  // handed over, so the module never takes it for an overdue one.
  EXPECT_EQ(reports.Take(), std::vector<std::string>{});

  // Input that must be turned down, with a part of the error it must bring.
  struct Refused {
    std::string messages;
    // Only a fragment, searched for in the result. Line numbers in it count from 1.
    std::string error;
  };
  const Refused refused[] = {
      {"10: 90 3C 64\n5: 80 3C 00\n", "line 2: time 5 lies before"},
      {"90 3C 1FF\n", "line 1: not a message"},
      {"90 3C 64 00 00\n", "line 1: not a message"},
      {"x: 90 3C 64\n", "line 1: not a message"},
      {"12:\n", "line 1: not a message"},
      // The clock's last two samples are the host's: refused as such, also for a first message.
      {"4294967294: 90 3C 64\n", "line 1: time 4294967294 is beyond 4294967293"},
      {"4294967295: 90 3C 64\n", "line 1: time 4294967295 is beyond 4294967293"},
      {"4294967293: 90 3C 64\n90 3C 00\n", "line 2: time 4294967294 is beyond 4294967293"},
      // What the line holds is shown, never played on the terminal.
      {"\x1B[2J\x1B]0;x\x07\n", "line 1: not a message: \\x1B[2J\\x1B]0;x\\x07"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.messages);
    // Searches instead of comparing, so byte lines printed for messages before the refused one do
    // not matter.
    EXPECT_NE(Map(rules, r.messages, &understood).find(r.error), std::string::npos);
    // Map writes this on every call, so it speaks for the current row and not for the accepted run
    // above.
    EXPECT_FALSE(understood);
  }
}

}  // namespace
