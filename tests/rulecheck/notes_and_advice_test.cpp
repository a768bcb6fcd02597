// What the checker tells beyond traps: notes of two sources meeting on one
// channel, and the nearest rule set that works where a wish cannot be met as
// asked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_report.h"
#include "host/midi_hex.h"
#include "se_sdk/se_midi.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Report;
using Texts = std::vector<std::string>;

std::vector<std::string> AllNotes(const Report& report) {
  std::vector<std::string> notes;
  for (const rulecheck::RuleReport& r : report.rules)
    notes.insert(notes.end(), r.notes.begin(), r.notes.end());
  return notes;
}

const Texts kMerge = {"1,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,3,*,*,*,*,*",
                      "2,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "2,NoteOff,*,*,*,*,n,3,*,*,*,*,*"};

TEST(RuleCheckNotes, TwoKeyboardsMergedOntoOneChannelAreANoteWithTheReleaseThatEndsBoth) {
  const Report report = CheckRules(kMerge);
  EXPECT_TRUE(report.Clean());  // a merge is what was asked for: no trap
  ASSERT_EQ(report.rules[2].notes.size(), 1u);
  const std::string& note = report.rules[2].notes[0];
  for (const char* part : {"notes of channels 1 and 2 meet on channel 3 (rules 1 and 3)",
                           "90 3C 64 -> 92 3C 64, 91 3C 64 -> 92 3C 64, then 80 3C 00 -> 82 3C 00",
                           "while the key on channel 2 is still held"}) {
    EXPECT_NE(note.find(part), std::string::npos) << note;
  }
  EXPECT_EQ(AllNotes(report).size(), 1u);
  std::ostringstream printed;
  rulecheck::PrintReport(report, printed);
  EXPECT_NE(printed.str().find("\n  note: notes of channels 1 and 2"), std::string::npos);
  EXPECT_NE(printed.str().find("no traps found"), std::string::npos) << printed.str();
}

TEST(RuleCheckNotes, NoNoteWhereNoKeyIsShared) {
  const Texts cases[] = {
      // a split: each part on a channel of its own
      {"1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
       "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*"},
      // two channels onto one, but with keys apart
      {"1,NoteOn,*,59,*,*,n,3,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,3,*,*,*,*,*",
       "2,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "2,NoteOff,60,*,*,*,n,3,*,*,*,*,*"},
      // every channel onto one: written for whatever comes
      {"*,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "*,NoteOff,*,*,*,*,n,3,*,*,*,*,*"},
      // a layer: channel 1 copied to 2 is one source
      {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*"},
  };
  for (const Texts& rules : cases) {
    SCOPED_TRACE(rules.back());
    EXPECT_EQ(AllNotes(CheckRules(rules)), std::vector<std::string>{});
  }
}

// What the module sends for every message of `type` on `channel` (0-based),
// for the rules as given and with rule `k` emptied.
void ExpectTheSameWithout(const Texts& rules, size_t k, int32_t type, int channel) {
  Texts without = rules;
  without[k] = "";
  rulecheck::LoadedMapper with(rules);
  rulecheck::LoadedMapper emptied(without);
  for (int data1 = 0; data1 < 128; ++data1) {
    for (int data2 = 0; data2 < 128; ++data2) {
      const PackedMidi m =
          SeMidiFromBytes(static_cast<uint32_t>(type + channel), static_cast<uint32_t>(data1),
                          static_cast<uint32_t>(data2));
      ASSERT_EQ(with.Map(m), emptied.Map(m)) << sehost::MidiHex(m);
    }
  }
}

TEST(RuleCheckNotes, AStoppingRuleThatSendsWhatItCatchesIsNotedAsChangingNothingOrWhatItKeepsFrom) {
  const struct {
    Texts rules;
    size_t rule;       // the rule noted, 0-based
    std::string note;  // held by its note; empty: no rule gets one
  } cases[] = {
      {{"1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
       0,
       "changes nothing: every message that reaches it goes out"},
      // Its own channel and type named, and ranges scaled onto themselves.
      {{"1,NoteOn,*,*,*,*,n,1,NoteOn,*,*,*,*"}, 0, "changes nothing"},
      {{"*,Ctrl,*,*,*,*,n,*,*,0,127,0,127"}, 0, "changes nothing"},
      // The value routed into the controller byte, where the two are one value.
      {{"*,Ctrl,5,5,5,5,n,*,*,*,*,*,*,<"}, 0, "changes nothing"},
      // An earlier layer sends its copy either way.
      {{"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*",
        "1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
       2,
       "changes nothing"},
      // A key kept from the rules after it: that is what it does.
      {{"1,NoteOn,36,36,*,*,n,*,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*",
        "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
       0,
       "the rule stops there: it changes no message itself, but keeps Rule 2 from them (90 24 64 "
       "goes out as it came, where Rule 2 would otherwise catch it)"},
      {{"*,Ctrl,7,7,*,*,n,*,*,*,*,*,*", "*,*,*,*,*,*,n,3,*,*,*,*,*",
        "*,Ctrl,*,*,*,*,y,*,*,*,*,0,0"},
       0,
       "keeps Rule 2 and Rule 3 from them (B0 07 64 goes out"},
      // A program change, which has one data byte, is shown as it comes.
      {{"1,ProgChg,1,1,*,*,n,*,*,*,*,*,*", "1,ProgChg,*,*,*,*,n,*,*,2,2,*,*"},
       0,
       "keeps Rule 2 from them (C0 00 00 goes out as it came"},
      // Each of these changes what it catches, or sends it twice.
      {{"1,NoteOn,*,*,*,*,y,*,*,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,7,7,*,*,n,*,*,*,*,127,0"}, 0, ""},
      {{"*,*,*,*,*,*,n,1,*,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,5,5,*,*,n,*,*,*,*,*,*,<"}, 0, ""},
      {{"*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"}, 0, ""},
      // Never reached: the earlier rule takes all it catches.
      {{"*,Ctrl,*,*,*,*,n,*,*,*,*,0,0", "*,Ctrl,1,1,*,*,n,*,*,*,*,*,*"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules[c.rule]);
    const Report report = CheckRules(c.rules);
    std::vector<std::string> unchanged;
    for (const std::string& note : AllNotes(report)) {
      if (note.find("goes out exactly as it came") != std::string::npos) unchanged.push_back(note);
    }
    if (c.note.empty()) {
      EXPECT_EQ(unchanged, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(report.rules[c.rule].notes.size(), 1u);
    EXPECT_EQ(unchanged.size(), 1u);
    EXPECT_NE(report.rules[c.rule].notes[0].find(c.note), std::string::npos)
        << report.rules[c.rule].notes[0];
  }
  // Played through the module: without the rule, every message it catches is sent the same.
  ExpectTheSameWithout({"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*",
                        "1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
                       2, 0x90, 0);
  ExpectTheSameWithout({"*,Ctrl,*,*,*,*,n,*,*,0,127,0,127"}, 0, 0xB0, 5);
}

TEST(RuleCheckAdvice, AChoiceByVelocityIsOfferedTheCopiesThatLetItsNoteOffsFollow) {
  const std::string soft = "1,NoteOn,*,*,1,40,n,4,*,*,*,*,*";
  const Report report = CheckRules({soft});
  ASSERT_FALSE(report.rules[0].warnings.empty());
  const std::string& advice = report.rules[0].warnings[0].text;
  const std::string off = "1,NoteOff,*,*,*,*,y,4,*,*,*,*,*";
  const std::string zero = "1,NoteOn,*,*,0,0,y,4,*,*,*,*,*";
  EXPECT_NE(advice.find("add " + off + " and " + zero + " after this rule"), std::string::npos)
      << advice;
  EXPECT_NE(advice.find("one extra Note Off a note"), std::string::npos) << advice;
  // The set offered works: nothing hangs any more.
  const Report mended = CheckRules({soft, off, zero});
  EXPECT_TRUE(mended.Clean());
  // A split that also moves the notes gets copies that move their ends alike.
  const Report moved = CheckRules({"*,NoteOn,*,*,1,40,n,4,*,0,115,12,127"});
  ASSERT_FALSE(moved.rules[0].warnings.empty());
  const std::string& movedAdvice = moved.rules[0].warnings[0].text;
  const std::string movedOff = "*,NoteOff,*,*,*,*,y,4,*,0,115,*,*";
  const std::string movedZero = "*,NoteOn,*,*,0,0,y,4,*,0,115,*,*";
  EXPECT_NE(movedAdvice.find(movedOff + " and " + movedZero), std::string::npos) << movedAdvice;
}

}  // namespace
