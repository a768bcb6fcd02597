// Verdicts on whole rule sets: notes that would hang (with the example and what
// the module sends), rules that never fire, rules partly taken by earlier ones,
// and sets that are fine. Each row names the rule, the trap, the field and a
// part of the words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checker/rule_file.h"
#include "checker/rule_record.h"
#include "checker/rule_report.h"
#include "checker/rule_traps.h"
#include "tests/rulecheck/quoted_examples.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Finding;
using Texts = std::vector<std::string>;

// A warning between rules is one that the rule's text alone does not get.
bool LiesBetweenRules(const rulecheck::RuleReport& rule, const rulecheck::Warning& w) {
  // The rule's text is read and checked a second time with no other rule beside it, and that
  // result is what the report's warning is compared with. If the text alone gets no warnings, the
  // loop does not run and whatever the set reported counts as lying between rules.
  for (const rulecheck::Warning& own :
       rulecheck::FindRuleTraps(rulecheck::ReadRuleRecord(rule.text)).warnings) {
    // The words are compared too, not only the finding and field: a warning of the same kind on
    // the same field still counts as between rules when its text differs from the one the rule
    // gets alone.
    if (own.finding == w.finding && own.field == w.field && own.text == w.text) return false;
  }
  return true;
}

// Every warning that the set gets between its rules, one a line: "rule N field F: text".
std::string Verdicts(const rulecheck::Report& report) {
  std::string said;
  for (const rulecheck::RuleReport& rule : report.rules) {
    for (const rulecheck::Warning& w : rule.warnings) {
      // ExpectVerdicts counts with this same filter, so a failure prints just the warnings that
      // went into the count.
      if (!LiesBetweenRules(rule, w)) continue;
      said += "rule " + std::to_string(rule.number) + " field " + std::to_string(w.field) + ": " +
              w.text + "\n";
    }
  }
  return said;
}

// One warning a set must get. Rules are numbered from 1 by their place in the set, and an empty
// text keeps its number: the rule after an empty pin in second place is rule 3. Field 0 goes with
// verdicts on the rule as a whole, such as NeverReached; other rows give the field's place in the
// text, counted from 1.
struct Expected {
  int rule;
  Finding finding;
  int field;
  // Each part is searched for on its own, but all must be in the text of one warning. Where two
  // rows share rule, finding and field, these parts must tell them apart, as the channel 1 and
  // channel 2 rows for two takers do.
  std::vector<std::string> says;  // parts of the words, in any order
};

struct SetCase {
  const char* what;
  Texts rules;
  std::vector<Expected> warned;  // empty: the set is fine
};

// Checks each set in three ways: the number of warnings between rules, the quoted examples against
// the module, and every expected row against the report. The count catches a surplus warning and
// the row search catches a wrong one, so neither check can stand in for the other. All are EXPECT
// checks, so one failure does not keep the rest from running.
void ExpectVerdicts(const std::vector<SetCase>& cases) {
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    const rulecheck::Report report = CheckRules(c.rules);
    const std::string said = Verdicts(report);
    size_t between = 0;
    for (const rulecheck::RuleReport& rule : report.rules) {
      for (const rulecheck::Warning& w : rule.warnings)
        between += LiesBetweenRules(rule, w) ? 1 : 0;
    }
    // Warnings that a rule's text gets alone are left out of this count, so a row lists only what
    // comes from checking the rules as a set.
    EXPECT_EQ(between, c.warned.size()) << said;
    // Called for sets that expect no warning as well, so an example quoted there is checked too.
    const int quoted = rulecheck_test::ExpectQuotedExamplesAreWhatTheModuleSends(c.rules, report);
    for (const Expected& e : c.warned) {
      // Only hanging notes must come with an example. The number is for the whole set, so one
      // quoted example is enough however many hang rows the case has.
      if (e.finding == Finding::HangingNotes) {
        EXPECT_GT(quoted, 0) << "a hang is shown by an example";
      }
    }
    for (const Expected& e : c.warned) {
      bool found = false;
      for (const rulecheck::RuleReport& rule : report.rules) {
        for (const rulecheck::Warning& w : rule.warnings) {
          if (rule.number != e.rule || w.finding != e.finding || w.field != e.field) continue;
          // Starts afresh for each warning, so parts spread over two warnings do not add up to a
          // match.
          bool saysAll = true;
          for (const std::string& part : e.says)
            saysAll = saysAll && w.text.find(part) != std::string::npos;
          found = found || saysAll;
        }
      }
      EXPECT_TRUE(found) << "rule " << e.rule << " field " << e.field
                         << " saying all of: " << ::testing::PrintToString(e.says) << "\n"
                         << said;
    }
  }
}

// The wide rule: any channel, any controller, any value, and Discard in field 9. Placed first it
// takes all that kVolumeFixed would catch; placed second it is the general case after an
// exception.
const std::string kAllControllersDropped = "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*";
// The narrow rule: controller 7 on channel 1, any value in, 100 out. It catches no notes, so a
// hang in a set that holds it must be blamed on another rule.
const std::string kVolumeFixed = "1,Ctrl,7,7,*,*,n,*,*,*,*,100,100";
// Moves Note Ons from channel 1 to 2, so 90 3C 64 goes out as 91 3C 64. Alone it leaves the Note
// Off on channel 1 and the note hangs; with kOffToTwo the set is fine.
const std::string kOnToTwo = "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*";
const std::string kOffToTwo = "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*";

// Examples are MIDI bytes in hex: status, note, velocity, with the channel less one in the
// status's low digit. In the first row 92 3C 65 is a Note On on channel 3, note 60, velocity 101.
// It lies in 101 to 127 and goes out as 93 on channel 4, while velocity 100 (64) stays on 3. The
// Note Off 82 3C 00 stays on channel 3 as well, so nothing ends the note on channel 4.
TEST(RuleCheckSet, NotesThatWouldHangAreFoundOverEveryVelocityAndNoteOffForm) {
  // Field 8 less one is added to the status, so a channel outside 1 to 16 changes the message
  // type: 17 gives 80 + 10 = 90 in hex, a Note On, and -63 gives D0 - 40 = 90. Data ranges shift
  // in the same visible way: 0 to 115 sent to 12 to 127 turns note 48 (30) into 60 (3C), while its
  // Note Off still names 48. A Note On with velocity 0 ends a note, so raising that 0 to 64 (40)
  // makes it sound instead.
  ExpectVerdicts({
      {"loud notes moved: a choice by velocity",
       {"3,NoteOn,*,*,101,127,n,4,*,*,*,*,*"},
       {{1,
         Finding::HangingNotes,
         5,
         {"92 3C 65 -> 93 3C 65", "92 3C 64 -> 92 3C 64", "82 3C 00 -> 82 3C 00",
          "channel 4, note 60", "write * in fields 5 and 6"}}}},
      {"middle velocities moved",
       {"3,NoteOn,*,*,60,70,n,4,*,*,*,*,*"},
       {{1, Finding::HangingNotes, 6, {"92 3C 3C -> 93 3C 3C", "82 3C 00 -> 82 3C 00"}}}},
      {"soft velocities moved",
       {"3,NoteOn,*,*,1,10,n,4,*,*,*,*,*"},
       {{1, Finding::HangingNotes, 6, {"92 3C 01 -> 93 3C 01"}}}},
      {"a Note Off with a release velocity is missed",
       {kOnToTwo, "1,NoteOff,*,*,0,0,n,2,*,*,*,*,*"},
       {{2,
         Finding::HangingNotes,
         6,
         {"80 3C 40 -> 80 3C 40", "90 3C 64 -> 91 3C 64", "any release velocity"}}}},
      {"program changes start drum notes",
       {"*,ProgChg,1,8,*,*,n,*,NoteOn,36,43,100,100"},
       {{1,
         Finding::HangingNotes,
         9,
         {"C0 00 00 -> 90 24 64", "nothing ends", "write y in field 7 and add",
          "then C0 00 00 would send 90 24 64, 80 24 00"}}}},
      {"a pedal that starts a note and ends another",
       {"*,Ctrl,64,64,64,127,n,*,NoteOn,36,36,100,100", "*,Ctrl,64,64,0,63,n,*,NoteOff,37,37,0,0"},
       {{1, Finding::HangingNotes, 9, {"B0 40 40 -> 90 24 64", "no Control Change on channel 1"}}}},
      {"a Note On with velocity 0 made sounding by routing",
       {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>,>"},
       {{1,
         Finding::HangingNotes,
         14,
         {"90 3C 00 -> 90 3C 3C", "sounding Note On", "write 1 in field 5"}}}},
      {"a Note On with velocity 0 made sounding by the velocity range",
       {"*,NoteOn,*,*,*,*,n,*,*,*,*,64,127"},
       {{1, Finding::HangingNotes, 12, {"90 3C 00 -> 90 3C 40"}}}},
      {"a Note Off sent as a Note On",
       {"*,NoteOff,*,*,*,*,n,*,NoteOn,*,*,*,*"},
       {{1, Finding::HangingNotes, 9, {"80 3C 40 -> 90 3C 40"}}}},
      {"a Channel Pressure whose channel spills into a Note On status",
       {"1,*,*,*,*,*,n,-63,*,*,*,100,100"},
       {{1,
         Finding::HangingNotes,
         8,
         {"D0 3C 00 -> 90 3C 64", "channel 1, note 60", "no Channel Pressure on channel 1"}}}},
      // Each layer's note is told on the channel it sounds on.
      {"two layers that go on, their Note Offs never sent",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,y,3,*,*,*,*,*"},
       {{1, Finding::HangingNotes, 2, {"90 3C 64 -> 91 3C 64, 92 3C 64", "on channel 2, note 60"}},
        {2, Finding::HangingNotes, 2, {"on channel 3, note 60"}}}},
      {"two layers whose Note Off rule ends only the second",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,3,*,*,*,*,*",
        "1,NoteOff,*,*,*,*,n,3,*,*,*,*,*"},
       {{3,
         Finding::HangingNotes,
         8,
         {"90 3C 64 -> 91 3C 64, 92 3C 64", "on channel 2, note 60", "80 3C 00 -> 82 3C 00"}}}},
      {"a Note Off made a Note On by channel 17",
       {"1,NoteOff,*,*,*,*,n,17,*,*,*,*,*"},
       {{1, Finding::HangingNotes, 8, {"80 3C 40 -> 90 3C 40", "write a channel 1 to 16"}}}},
      {"channel moved",
       {kOnToTwo},
       {{1,
         Finding::HangingNotes,
         2,
         {"90 3C 64 -> 91 3C 64", "80 3C 00 -> 80 3C 00", "NoteOff in field 2"}}}},
      {"copied with y",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*"},
       {{1, Finding::HangingNotes, 2, {"90 3C 64 -> 91 3C 64, 90 3C 64"}}}},
      {"transposed",
       {"*,NoteOn,0,115,*,*,n,*,*,12,127,*,*"},
       {{1,
         Finding::HangingNotes,
         2,
         {"90 30 64 -> 90 3C 64", "80 30 00 -> 80 30 00", "channel 1, note 60"}}}},
      {"a Note On with velocity 0 ends a note too",
       {"1,NoteOn,*,*,1,127,n,2,*,*,*,*,*", kOffToTwo},
       {{1, Finding::HangingNotes, 5, {"90 3C 00 -> 90 3C 00", "write * in field 5"}}}},
      {"Note Offs dropped",
       {"*,NoteOff,*,*,*,*,n,*,Discard,*,*,*,*"},
       {{1, Finding::HangingNotes, 9, {"80 3C 00 -> nothing", "drops it"}}}},
      {"Note Offs sent to another channel",
       {kOnToTwo, "1,NoteOff,*,*,*,*,n,3,*,*,*,*,*"},
       {{2, Finding::HangingNotes, 8, {"80 3C 00 -> 82 3C 00"}}}},
      {"Note Offs of some notes only",
       {kOnToTwo, "1,NoteOff,0,100,*,*,n,2,*,*,*,*,*"},
       {{2, Finding::HangingNotes, 4, {"80 65 00 -> 80 65 00", "channel 2, note 101"}}}},
      {"Note Offs caught on another channel",
       {kOnToTwo, "2,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
       {{2, Finding::HangingNotes, 1, {"80 3C 00 -> 80 3C 00"}}}},
      {"the note made from the velocity",
       {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<"},
       {{1, Finding::HangingNotes, 14, {"write no <"}}}},
      {"blamed on the rule that moves",
       {kVolumeFixed, kOnToTwo},
       {{2, Finding::HangingNotes, 2, {"channel 2, note 60"}}}},
      // The Note Off rule is there but wrong: its advice must mend it where it stands.
      {"a copied note's Note Off stopped",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", kOffToTwo},
       {{2, Finding::HangingNotes, 7, {"90 3C 64 -> 91 3C 64, 90 3C 64", "write y in field 7"}}}},
      {"Note Offs of every channel moved, Note Ons of one",
       {kOnToTwo, "*,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
       {{2, Finding::HangingNotes, 1, {"82 3C 00 -> 81 3C 00", "write their channel in field 1"}}}},
      {"Note Offs caught by the transposed range but sent untransposed",
       {"*,NoteOn,0,115,*,*,n,*,*,12,127,*,*", "*,NoteOff,0,115,*,*,n,*,*,0,115,*,*"},
       {{2,
         Finding::HangingNotes,
         10,
         {"80 30 00 -> 80 30 00",
          "write the note range the Note On goes to in fields 10 and 11"}}}},
      {"Note Offs caught and kept on their channel",
       {kOnToTwo, "1,NoteOff,*,*,*,*,n,*,*,*,*,*,*"},
       {{2,
         Finding::HangingNotes,
         8,
         {"80 3C 00 -> 80 3C 00", "the channel the Note On goes to in field 8"}}}},
      {"the upper part's Note Offs forgotten in a split",
       {"1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
        "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*"},
       {{3, Finding::HangingNotes, 2, {"90 3C 64 -> 92 3C 64", "NoteOff in field 2"}}}},
      {"a wide Note Off rule hides the one that would end the note",
       {"1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*",
        "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*"},
       {{2, Finding::HangingNotes, 0, {"80 3C 00 -> 81 3C 00", "move rule 4 above this rule"}},
        {4, Finding::NeverReached, 0, {"move this rule above rule 2"}}}},
  });
}

// A rule with n in field 7 ends the search for the messages it catches, so a later rule can be
// hidden by several earlier ones together. Here controllers 50 to 70 are covered by rule 1 up to
// 59 and by rule 2 from 60, and the advice is to move above the first of them.
TEST(RuleCheckSet, RulesThatNeverFireNameTheEarlierRulesThatTakeTheirMessages) {
  // The last row has no earlier rule to blame: a MIDI data byte ends at 127, so a range from 200
  // to 300 matches nothing.
  ExpectVerdicts({
      {"hidden by two stopping rules together",
       {"*,Ctrl,*,59,*,*,n,*,*,*,*,*,*", "*,Ctrl,60,*,*,*,n,*,*,*,*,*,*",
        "*,Ctrl,50,70,*,*,n,*,Discard,*,*,*,*"},
       {{3,
         Finding::NeverReached,
         0,
         {"rules 1 and 2 together", "rule 1 takes controllers 50 to 59",
          "rule 2 takes controllers 60 to 70", "move this rule above rule 1"}}}},
      {"behind Discard",
       {kAllControllersDropped, kVolumeFixed},
       {{2, Finding::NeverReached, 0, {"rule 1 takes every message", "Discard"}}}},
      {"behind n, with an empty pin between",
       {"*,*,*,*,*,*,n,*,*,*,*,*,*", "", kVolumeFixed},
       {{3, Finding::NeverReached, 0, {"field 7 is n", "move this rule above rule 1"}}}},
      {"a channel 130 is any channel",
       {"130,Ctrl,*,*,*,*,n,*,*,*,*,*,*", kVolumeFixed},
       {{2, Finding::NeverReached, 0, {"rule 1"}}}},
      {"data ranges beyond MIDI",
       {"*,Ctrl,200,300,*,*,n,*,*,*,*,*,*"},
       {{1, Finding::NeverReached, 0, {"no channel message"}}}},
  });
}

// The warning names the overlap, not the earlier rule's whole range: a rule up to 70 before one
// for 60 to 80 takes 60 to 70 and leaves 71 to 80.
TEST(RuleCheckSet, RulesPartlyTakenSayWhichPartAndHowToMend) {
  // What a rule takes is told after the rules above it have had their share. In the last set rule
  // 1 takes all controllers on channel 1, so rule 2, though written for any channel, takes values
  // 0 to 63 from rule 3 only on channels 2 to 16.
  ExpectVerdicts({
      {"controllers taken by a wider earlier rule",
       {"*,Ctrl,*,70,*,*,n,2,*,*,*,*,*", "*,Ctrl,60,80,*,*,n,3,*,*,*,*,*"},
       {{2,
         Finding::PartlyTaken,
         0,
         {"rule 1 takes controllers 60 to 70 of the ones this rule catches",
          "move this rule above rule 1"}}}},
      {"values taken by a rule that also catches others",
       {"1,Ctrl,*,*,0,64,n,*,*,*,*,0,0", kVolumeFixed},
       {{2, Finding::PartlyTaken, 0, {"rule 1 takes values 0 to 64 of the ones"}}}},
      {"a channel taken",
       {"1,*,*,*,*,*,n,2,*,*,*,*,*", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"},
       {{2, Finding::PartlyTaken, 0, {"rule 1 takes the messages on channel 1"}}}},
      {"two takers, two warnings",
       {"1,Ctrl,*,*,*,*,n,*,*,*,*,*,*", "2,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*",
        "*,Ctrl,7,7,*,*,n,*,*,*,*,100,100"},
       {{3, Finding::PartlyTaken, 0, {"rule 1 takes the messages on channel 1"}},
        {3,
         Finding::PartlyTaken,
         0,
         {"rule 2 takes the messages on channel 2", "field 9 is Discard"}}}},
      {"the channels a narrower rule leaves",
       {"1,Ctrl,*,*,*,*,n,*,*,*,*,*,*", "*,Ctrl,*,*,0,63,n,*,Discard,*,*,*,*",
        "*,Ctrl,7,7,*,*,n,*,*,*,*,100,100"},
       {{2, Finding::PartlyTaken, 0, {"rule 1 takes the messages on channel 1"}},
        {3, Finding::PartlyTaken, 0, {"rule 1 takes the messages on channel 1"}},
        {3, Finding::PartlyTaken, 0, {"rule 2 takes values 0 to 63 on channels 2 to 16"}}}},
  });
}

// These rows mark where the warnings must stop. An earlier rule lying wholly inside a later one is
// an exception and gets no word: controller 7 with values 0 to 64 before kVolumeFixed is fine,
// while the same values for any controller are reported as PartlyTaken.
TEST(RuleCheckSet, SetsThatAreFineGetNoWordBetweenTheirRules) {
  // Several rows are near twins of hanging ones. The velocity curve starts at 1, so a Note On with
  // velocity 0 passes unchanged and still ends the note. The drum rule has y in field 7, so the
  // program change goes on to the rule that sends the Note Off. The pedal's two halves name the
  // same note, 36.
  ExpectVerdicts({
      {"an exception before the general case", {kVolumeFixed, kAllControllersDropped}, {}},
      {"a narrower exception", {"1,Ctrl,7,7,0,64,n,*,*,*,*,0,0", kVolumeFixed}, {}},
      {"the earlier rule goes on", {"*,Ctrl,*,*,*,*,y,*,*,*,*,*,*", kVolumeFixed}, {}},
      {"another channel", {"2,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*", kVolumeFixed}, {}},
      {"an inert rule hides nothing", {"*,*,*,*,*,*,n,*,Discard", kVolumeFixed}, {}},
      {"Note Offs moved too", {kOnToTwo, kOffToTwo}, {}},
      {"any type moves both", {"1,*,*,*,*,*,n,2,*,*,*,*,*"}, {}},
      {"Note On turned into Note Off", {"*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*"}, {}},
      {"velocity curve that leaves velocity 0", {"*,NoteOn,*,*,1,127,n,*,*,*,*,64,127"}, {}},
      {"drum notes with their Note Offs",
       {"*,ProgChg,1,8,*,*,y,*,NoteOn,36,43,100,100", "*,ProgChg,1,8,*,*,n,*,NoteOff,36,43,0,0"},
       {}},
      {"a pedal as a switch for a note",
       {"*,Ctrl,64,64,64,127,n,*,NoteOn,36,36,100,100", "*,Ctrl,64,64,0,63,n,*,NoteOff,36,36,0,0"},
       {}},
      {"transpose with its Note Offs",
       {"*,NoteOn,0,115,*,*,n,*,*,12,127,*,*", "*,NoteOff,0,115,*,*,n,*,*,12,127,*,*"},
       {}},
      {"a layer with its Note Offs",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*"},
       {}},
      {"swapped data bytes of a pitch bend", {"*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>"}, {}},
      // Discard sends nothing, whatever channel field 8 names: 129 and 145 would
      // make the status of a Note Off and a Note On.
      {"Discard with channel 129", {"*,Ctrl,*,*,*,*,n,129,Discard,*,*,*,*"}, {}},
      {"Discard with channel 145", {"*,ProgChg,*,*,*,*,n,145,Discard,*,*,*,*"}, {}},
      {"Note Ons discarded with channel 145", {"*,NoteOn,*,*,*,*,n,145,Discard,*,*,*,*"}, {}},
      {"Note Ons discarded with channel 200", {"1,NoteOn,*,*,*,*,n,200,Discard,*,*,*,*"}, {}},
      {"Discard with channel 145 after a going-on rule",
       {"*,Ctrl,*,*,*,*,y,*,*,*,*,*,*", "*,Ctrl,*,*,*,*,y,145,Discard,*,*,*,*"},
       {}},
  });
}

// The sets kept beside the code, for the benchmarks and the command line's
// tests: every example their warnings quote is what the module sends with the
// whole set loaded, as for the sets above.
TEST(RuleCheckSet, EverySetOfTheRepositoryQuotesWhatTheModuleSendsWithAllItsRules) {
  int quoted = 0;
  for (const char* folder :
       {"benchmarks/rule_sets", "benchmarks/worst_case", "tests/rulecheck/cli"}) {
    // The iterator throws if a folder is missing, so a moved folder fails the test rather than
    // being passed over. It does not go into subfolders.
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(RULECHECK_REPOSITORY) / folder)) {
      if (entry.path().extension() != ".rules") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream file(entry.path(), std::ios::binary);
      const Texts texts = rulecheck::ReadRuleLines(file);
      // A set with a rule count problem is skipped before CheckRules or the module sees it.
      if (!rulecheck::RuleCountProblem(texts).empty()) continue;
      quoted += rulecheck_test::ExpectQuotedExamplesAreWhatTheModuleSends(texts, CheckRules(texts));
    }
  }
  // Without this the test would pass even if no set was found or no warning quoted an example.
  EXPECT_GT(quoted, 0) << "the sets quote examples";
}

}  // namespace
