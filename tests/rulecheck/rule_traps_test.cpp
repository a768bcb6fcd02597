// Each trap of a single rule, shown by a text that falls into it, and texts
// that look like traps but are fine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_report.h"
#include "tests/rulecheck/quoted_examples.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Finding;
using rulecheck::Report;
using rulecheck::RuleReport;

// The report of a single rule text.
RuleReport OnlyRule(const std::string& text) {
  const Report report = CheckRules({text});
  EXPECT_EQ(report.rules.size(), 1u);
  return report.rules.front();
}

struct TrapCase {
  std::string text;
  Finding finding;
  int field;
  std::string says;  // part of what the warning tells the module does instead
};

TEST(RuleCheckTraps, EachTrapNamesItsFieldAndWhatTheModuleDoes) {
  const std::string longText = "*,Ctrl,1,1,*,*,n,*,*,*,*,0,0" + std::string(100, ',') + "extra";
  const TrapCase cases[] = {
      {"*, NoteOn,*,*,*,*,n,*,*,*,*,*,*", Finding::KeywordSpace, 2, "space before the keyword"},
      {"*,Ctrl,*,*,*,*,n,*,Discard ,*,*,*,*", Finding::KeywordSpace, 9, "write \"Discard\""},
      {"*,Ctrl,7,7,*,*,n,*,Discard", Finding::TooFewFields, 10, "write ,*,*,*,* at its end"},
      {"*,Ctrl,7,7,*,*,n,*,*,*,*", Finding::TooFewFields, 12, "clears the rule"},
      {"*,Ctrl,,7,7,*,*,n,*,*,*,*,0,0", Finding::EmptyField, 3, "\"7\" is field 3"},
      {",*,Ctrl,7,7,*,*,n,*,*,*,*,0,0", Finding::EmptyField, 1, "skips it"},
      {"*,Ctrl,7,7,*,*,n,*,*,*,*,0,0,", Finding::EmptyField, 14, "ignores it"},
      {"*,Ctrl,7,7,*,*,yes,*,*,*,*,0,0", Finding::NeitherYesNorNo, 7, "acts like y"},
      {"*,Ctrl,7,7,*,*, n,*,*,*,*,0,0", Finding::NeitherYesNorNo, 7, "space around the letter"},
      {"0,Ctrl,7,7,*,*,n,*,*,*,*,0,0", Finding::ChannelOutside, 1, "never fires"},
      {"130,Ctrl,7,7,*,*,n,*,*,*,*,0,0", Finding::ChannelOutside, 1, "every channel"},
      {"*,NoteOn,*,*,*,*,n,17,*,*,*,*,*", Finding::ChannelOutside, 8,
       "A0 (Polyphonic Key Pressure"},
      {"*,Ctrl,7,7,*,*,n,*,*,*,*,200,300", Finding::DataOutside, 12, "spill"},
      {"*,Ctrl,7,7,*,200,n,*,*,*,*,0,0", Finding::DataOutside, 6, "no MIDI data byte"},
      {"*,Ctrl,129,7,*,*,n,*,*,*,*,0,0", Finding::DataOutside, 3, "reads it as *"},
      {"*,Ctrl,9,7,*,*,n,*,*,*,*,0,0", Finding::LowAboveHigh, 3, "never fires"},
      {"*,Ctrl,*,*,90,10,n,*,*,*,*,0,0", Finding::LowAboveHigh, 5, "never fires"},
      {"*,ProgChg,0,9,*,*,n,*,*,*,*,*,*", Finding::ProgramNumbering, 3, "numbered 1 to 128"},
      {"*,Ctrl,1,1,*,*,n,*,ProgChg,0,127,0,0,<", Finding::ProgramNumbering, 10, "stored as -1"},
      {"*,ProgChg,1,130,*,*,n,*,*,*,*,*,*", Finding::ProgramNumbering, 4, "reads it as *"},
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,x,>", Finding::NotAMark, 14, "ignores field 15 too"},
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>>", Finding::NotAMark, 14, "routes no data byte"},
      {"*,Ctrl,*,*,*,*,n,*,*,*,*,*,*,>,*", Finding::NotAMark, 15, "ignores it"},
      {"*,Ctrl,*,*,*,*,n,*,*,*,*,*,*,>,<,>", Finding::IgnoredFields, 16, "ignores the rest"},
      {"*,Ctrl, *,*,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 3, "not the wildcard"},
      {"*,Ctrl,7a,7,*,*,n,*,*,*,*,0,0", Finding::NotANumber, 3, "reads it as 7"},
      {"1,Discard,*,*,*,*,n,*,*,*,*,*,*", Finding::InputDiscard, 2, "never fires"},
      {longText, Finding::TextTooLong, 0, "at most 127"},
      {"*,Ctrl,*60,*,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 3,
       "reads it as 0 and ignores the rest"},
      // What people type from habit: a range in one field, note names, semicolons.
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,64-127,*", Finding::NotANumber, 12,
       "write 64 in field 12 and 127 in field 13"},
      {"*,NoteOn,0..59,*,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 3,
       "write 0 in field 3 and 59 in field 4"},
      {"1-4,Ctrl,7,7,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 1, "takes one channel"},
      {"*,NoteOn,C3,F#4,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 3,
       "write 48 if your keyboard calls middle C C4, or 60 if"},
      {"*,NoteOn,C3,F#4,*,*,n,*,*,*,*,*,*", Finding::NotANumber, 4, "write 66"},
      {"*,Ctrl,7,7,*,*,n,*,NoteOn,Bb-1,Bb-1,*,*", Finding::NotANumber, 10, "write 10"},
      {"*,Ctrl,C3,7,*,*,n,*,*,*,*,0,0", Finding::NotANumber, 3,
       "\"C3\" is not a number"},  // a controller has no name
      {"1;NoteOn;*;*;*;*;n;2;*;*;*;*;*", Finding::TooFewFields, 2, "not semicolons"},
      {"+2,Ctrl,7,7,*,*,n,*,*,*,*,*,*", Finding::PlusSign, 1, "write 2"},
      {"*,NoteOn,*,*,*,*,n,*,*,+12,+12,*,*", Finding::PlusSign, 10,
       "see the recipe \"Transpose an octave"},
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,100", Finding::NumberBesideWildcard, 13, "100 is ignored"},
      {"*,Ctrl,7,7,*,*,n,*,*,*,*,64,*", Finding::NumberBesideWildcard, 12, "value unscaled"},
      {"*,Ctrl,7,7,*,*,n,*,ProgChg,5,*,*,*,<", Finding::NumberBesideWildcard, 10, "5 is ignored"},
      {"*,Ctrl,7,7,*,*,n,*,ProgChg,*,9,*,*,<", Finding::NumberBesideWildcard, 11, "(as 1,9)"},
      {"*,NoteOn,*,*,*,*,n,*,*,12,127,*,*", Finding::NoteRescale, 10,
       "0 gives 12, 60 gives 66 (a shift of 6), 127 gives 127"},
      {"*,NoteOn,*,*,*,*,n,*,*,12,127,*,*", Finding::NoteRescale, 10,
       "write 0,115 in fields 3 and 4 and 12,127"},
      {"*,NoteOff,24,*,*,*,n,*,*,12,127,*,*", Finding::NoteRescale, 10,
       "write 24,127 in fields 3 and 4 and 12,115"},
      // With * in field 9 the typed numbers are bytes: the parser counts no program from 1.
      {"1,ProgChg,1,8,*,*,n,10,*,11,18,*,*", Finding::ProgramAsByte, 9,
       "11 sends program 12, 18 sends program 19; write ProgChg in field 9"},
      {"*,ProgChg,*,*,*,*,n,*,*,5,*,*,*", Finding::NumberBesideWildcard, 10,
       "5 is ignored: with * in field 11"},
      // A Program Change has no second byte: what is sent from it is 0.
      {"*,ProgChg,1,8,*,*,n,10,NoteOn,36,43,*,*", Finding::MissingSecondByte, 12,
       "velocity 0 ends a note and sounds none"},
      {"*,ProgChg,*,*,*,*,n,*,Ctrl,7,7,*,*,<", Finding::MissingSecondByte, 14,
       "write > instead of < in field 14"},
      {"*,ProgChg,*,*,*,*,n,*,*,*,*,*,*,<", Finding::MissingSecondByte, 14, "always program 1"},
      // * catches the types without a second byte too, Channel Pressure among them.
      {"1,*,*,*,*,*,n,1,Ctrl,1,1,*,*", Finding::MissingSecondByte, 12,
       "catches a Program Change and a Channel Pressure, which have no second byte"},
      {"*,*,*,*,*,*,n,*,*,*,*,*,*,<", Finding::MissingSecondByte, 14, "always pressure 0"},
  };
  for (const TrapCase& c : cases) {
    SCOPED_TRACE(c.text);
    const RuleReport rule = OnlyRule(c.text);
    rulecheck_test::ExpectQuotedExamplesAreWhatTheModuleSends({c.text}, CheckRules({c.text}));
    const rulecheck::Warning* found = nullptr;
    for (const rulecheck::Warning& w : rule.warnings) {
      if (w.finding == c.finding && w.field == c.field) found = &w;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->text.find(c.says), std::string::npos) << found->text;
  }
}

// Each warning of the texts above, theirs and the analyses', tells what to write instead.
TEST(RuleCheckTraps, EveryWarningSaysWhatToWriteInstead) {
  const std::string texts[] = {
      "*, NoteOn,*,*,*,*,n,*,*,*,*,*,*",
      "*,Ctrl,7,7,*,*,n,*,Discard",
      "*,Ctrl,7,7,*,*,n,*,*,*,*",
      "*,Ctrl,,7,7,*,*,n,*,*,*,*,0,0",
      ",*,Ctrl,7,7,*,*,n,*,*,*,*,0,0",
      "*,Ctrl,7,7,*,*,n,*,*,*,*,0,0,",
      "*,Ctrl,7,7,*,*,yes,*,*,*,*,0,0",
      "*,Ctrl,7,7,*,*, n,*,*,*,*,0,0",
      "0,Ctrl,7,7,*,*,n,*,*,*,*,0,0",
      "130,Ctrl,7,7,*,*,n,130,*,*,*,0,0",
      "*,NoteOn,*,*,*,*,n,17,*,*,*,*,*",
      "*,Ctrl,7,7,*,*,n,*,*,*,*,200,300",
      "*,Ctrl,7,7,*,200,n,*,*,*,*,0,0",
      "*,Ctrl,129,7,*,*,n,*,*,*,*,0,0",
      "*,Ctrl,9,7,90,10,n,*,*,*,*,0,0",
      "*,ProgChg,0,9,*,*,n,*,*,*,*,*,*",
      "*,Ctrl,1,1,*,*,n,*,ProgChg,0,127,0,0,<",
      "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,x,>",
      "*,Ctrl,*,*,*,*,n,*,*,*,*,*,*,>,*",
      "*,Ctrl,*,*,*,*,n,*,*,*,*,*,*,>,<,>",
      "*,Ctrl, *,x,7a,*60,n,*,*,*,*,*,*",
      "1,Discard,*,*,*,*,n,*,*,*,*,*,*",
      "+1,NoteOn,*,*,*,*,n,*,*,+12,*,*,100",
      "*,NoteOn,*,*,*,*,n,*,*,12,127,*,*",
      "*,Ctrl,1,1,*,*,n,*,*,*,*,0,0" + std::string(120, ' '),
      "1,ProgChg,1,8,*,*,n,10,*,11,18,*,*",
      "*,ProgChg,1,8,*,*,n,10,NoteOn,36,43,*,*",
      "*,ProgChg,*,*,*,*,n,*,Ctrl,*,*,*,*,<",
      "*,ProgChg,*,*,*,*,n,*,PitchB,0,0,*,*",
      "1-4,NoteOn,C3,G9,*,*,n,*,*,*,*,64-127,*",
      "1;NoteOn;*;*;*;*;n;2;*;*;*;*;*",
  };
  for (const std::string& text : texts) {
    for (const rulecheck::Warning& w : OnlyRule(text).warnings) {
      EXPECT_NE(w.text.find("write "), std::string::npos) << text << "\n" << w.text;
    }
  }
  // Rules that earlier ones hide wholly or in part.
  const std::vector<std::string> hidden = {
      "*,Ctrl,*,59,*,*,n,*,*,*,*,*,*", "*,Ctrl,60,*,*,*,n,2,*,*,*,*,*",
      "*,Ctrl,50,70,*,*,n,*,Discard,*,*,*,*", "*,Ctrl,*,70,*,*,n,2,*,*,*,*,*"};
  for (const RuleReport& rule : CheckRules(hidden).rules) {
    for (const rulecheck::Warning& w : rule.warnings) {
      // Here the cure is the rule's place rather than its text.
      EXPECT_TRUE(w.text.find("write ") != std::string::npos ||
                  w.text.find("move this rule") != std::string::npos)
          << rule.text << "\n"
          << w.text;
    }
  }
}

struct InertCase {
  std::string text;
  std::string why;
};

// The example of a type that * catches is what the module sends, and each
// remedy, as the rule's new text, leaves no byte sent from a byte that is not there.
TEST(RuleCheckTraps, AMissingSecondByteCaughtByWildcardIsShownAndEachRemedyMendsIt) {
  struct Case {
    const char* rule;
    PackedMidi in;
    PackedMidi sent;
  };
  for (const Case& c : {Case{"1,*,*,*,*,*,n,1,Ctrl,1,1,*,*", 0x0040D0, 0x0001B0},
                        Case{"*,*,*,*,*,*,n,*,*,*,*,*,*,<", 0x0040D0, 0x0000D0},
                        Case{"*,ProgChg,1,8,*,*,n,10,NoteOn,36,43,*,*", 0x0000C0, 0x002499}}) {
    SCOPED_TRACE(c.rule);
    rulecheck::LoadedMapper module({c.rule});
    EXPECT_EQ(module.Map(c.in), std::vector<PackedMidi>{c.sent});
    bool warned = false;
    for (const rulecheck::Warning& w : OnlyRule(c.rule).warnings) {
      if (w.finding != Finding::MissingSecondByte) continue;
      warned = true;
      const std::string example = rulecheck::MessageBytes(c.in) + " becomes ";
      if (w.text.find(example) != std::string::npos) {
        EXPECT_NE(w.text.find(example + rulecheck::MessageBytes(c.sent)), std::string::npos);
      }
      ASSERT_FALSE(w.remedies.empty()) << w.text;
      for (const rulecheck::Remedy& remedy : w.remedies) {
        ASSERT_EQ(remedy.size(), 1u);
        ASSERT_EQ(remedy[0].texts.size(), 1u);
        SCOPED_TRACE(remedy[0].texts[0]);
        for (const rulecheck::Warning& after : OnlyRule(remedy[0].texts[0]).warnings)
          EXPECT_NE(after.finding, Finding::MissingSecondByte) << after.text;
      }
    }
    EXPECT_TRUE(warned);
  }
}

TEST(RuleCheckTraps, InertRulesAreTheOnesTheModuleClearsAndSayWhy) {
  const InertCase inert[] = {
      {"*,Ctrl,7,7,*,*,n,*,Discard", "field 10 is missing"},
      {"*,Ctrl,,7,7,*,*,n,*,*,*,*,0", "field 13 is missing"},
      {"*, NoteOn,*,*,*,*,n,*,*,*,*,*,*", "field 2 \" NoteOn\" is not a message type"},
      // Field 2 offers the input types only, and how the two types without a
      // keyword are caught; field 9 offers Discard too.
      {"*,Note,*,*,*,*,n,*,Note,*,*,*,*",
       "field 2 \"Note\" is not a message type; write one of NoteOff, NoteOn, Ctrl, ProgChg, "
       "PitchB or * (Channel Pressure and Polyphonic Key Pressure have no keyword: only * "
       "catches them"},
      {"*,NoteOn,*,*,*,*,n,*,Ctrl ,*,*,*,*",
       "field 9 \"Ctrl \" is not a message type; write one of NoteOff, NoteOn, Ctrl, ProgChg, "
       "PitchB, Discard or *"},
      {"*,Ctrl,1,1,*,*,n,*,*,*,*,0,0" + std::string(100, ' '), "longer than 127"},
  };
  for (const InertCase& c : inert) {
    SCOPED_TRACE(c.text);
    const RuleReport rule = OnlyRule(c.text);
    EXPECT_TRUE(rule.inert);
    EXPECT_EQ(rule.rule, mapper::MappingRule{});
    EXPECT_NE(rule.whyInert.find(c.why), std::string::npos) << rule.whyInert;
  }
  // Exactly 127 characters still fits the module's buffer.
  const std::string longest = "*,Ctrl,1,1,*,*,n,*,*,*,*,0,0,>" + std::string(97, ',');
  ASSERT_EQ(longest.size(), 127u);
  EXPECT_FALSE(OnlyRule(longest).inert);
}

TEST(RuleCheckTraps, TextsThatOnlyLookOddAreFine) {
  const std::string fine[] = {
      "*,progchg,1,10,*,*,N,*,PROGCHG,11,20,*,*",  // letter case does not matter
      "*,Ctrl, 7, 7,*,*,n,*,*,*,*,100,100",        // spaces before digits do not matter
      "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0",          // a range from high to low inverts
      "*,ProgChg,1,128,*,*,n,*,Ctrl,0,0,*,*,>,>",  // program 128 is the last; a mark twice
      "16,PitchB,*,*,*,*,y,1,*,*,*,*,*",
      "1,ProgChg,*,*,*,*,n,10,*,*,*,*,*",       // programs moved to another channel as they are
      "*,ProgChg,*,*,*,*,n,*,Ctrl,7,7,*,*,>",   // the program as a controller value
      "*,NoteOn,*,*,*,*,n,*,Ctrl,1,1,0,127,>",  // notes become controller values
      "*,Ctrl,-0,7,*,*,n,*,*,*,*,*,*",          // a minus sign is no plus
      "1,*,*,*,*,*,n,2,*,*,*,*,*",              // each type sends what it has
      "*,*,*,*,1,127,n,1,Ctrl,1,1,*,*",         // catches no type without a second byte
      "1,*,*,*,*,*,n,1,Ctrl,1,1,*,*,>",         // the first byte, which every type has
  };
  for (const std::string& text : fine) {
    SCOPED_TRACE(text);
    const RuleReport rule = OnlyRule(text);
    EXPECT_TRUE(rule.warnings.empty() && !rule.inert)
        << (rule.warnings.empty() ? "" : rule.warnings[0].text);
    EXPECT_NE(rule.rule, mapper::MappingRule{});
  }
}

TEST(RuleCheckTraps, NoteRangesOfTheSameSizeOrInvertedAreNoRescale) {
  for (const std::string range :
       {"0,115,*,*,n,*,*,12,127", "*,*,*,*,n,*,*,127,0", "12,127,*,*,n,*,*,0,115"}) {
    SCOPED_TRACE(range);
    const Report report = CheckRules({"*,NoteOn," + range + ",*,*", "*,NoteOff," + range + ",*,*"});
    EXPECT_TRUE(report.Clean()) << report.rules[0].warnings.front().text;
  }
}

TEST(RuleCheckTraps, EmptyTextsAreUnusedPinsNotTraps) {
  const Report report = CheckRules({"", "*,Ctrl,1,1,*,*,n,*,*,*,*,0,0", ""});
  ASSERT_EQ(report.rules.size(), 1u);
  EXPECT_EQ(report.rules[0].number, 2);
  EXPECT_TRUE(report.Clean());
}

}  // namespace
