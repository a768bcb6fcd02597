// A warning's advice as the set it leads to: the remedy applied to the pins,
// the set checked, and what it does played through the module.
#include "checker/advice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_report.h"
#include "tests/oracle/engine_sweep.h"

namespace {

using rulecheck::Remedy;
using Texts = std::vector<std::string>;

TEST(Advice, ARemedyChangesThePinsAndKeepsTheNumbersOfTheRulesBeyond) {
  struct Case {
    const char* what;
    Texts texts;
    Remedy remedy;
    std::optional<Texts> pins;
  };
  const Texts three = {"a", "b", "c"};
  const Case cases[] = {
      {"a rule rewritten", three, {{1, {"B"}}}, Texts{"a", "B", "c"}},
      {"a rule removed leaves its pin empty", three, {{1, {}}}, Texts{"a", "", "c"}},
      {"empty pins at the end are dropped", three, {{2, {}}}, Texts{"a", "b"}},
      {"an insert pushes the rules down", three, {{0, {"a", "a2"}}}, Texts{"a", "a2", "b", "c"}},
      {"only as far as the next empty pin",
       {"a", "b", "", "d"},
       {{0, {"a", "a2"}}},
       Texts{"a", "a2", "b", "d"}},
      {"a move takes up the pin it leaves",
       {"a", "b", "c", "d"},
       {{0, {"c", "a"}}, {2, {}}},
       Texts{"c", "a", "b", "d"}},
      {"more than ten rules is no set",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       {{4, {"5", "5b"}}},
       std::nullopt},
      {"a rule that is not there", three, {{3, {"d"}}}, std::nullopt},
      {"no rule left", {"a", ""}, {{0, {}}}, std::nullopt},
      {"two changes of one rule", three, {{1, {"x"}}, {1, {"y"}}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rulecheck::ApplyRemedy(c.texts, c.remedy), c.pins);
  }
  EXPECT_EQ(rulecheck::MoveAbove({"a", "b", "c"}, 2, 0), (Remedy{{0, {"c", "a"}}, {2, {}}}));
}

TEST(Advice, FieldsAreRewrittenWhereTheModuleCutsThem) {
  // A run of commas is one separator to the module: field 3 is "7".
  EXPECT_EQ(rulecheck::WithFields("1,Ctrl,,7,8", {{3, "9"}, {1, "*"}, {20, "x"}}), "*,Ctrl,,9,8");
  EXPECT_EQ(rulecheck::FirstFields("a,b,c,d", 2), "a,b");
  EXPECT_EQ(rulecheck::WithoutField("a,b,c", 2), "a,c");
  EXPECT_EQ(rulecheck::WithoutField("a,b,c", 3), "a,b");
  EXPECT_EQ(rulecheck::WithoutField("a,b,c", 1), "b,c");
}

// The first warning's advice of a checked and advised set.
std::optional<rulecheck::Advice> FirstAdvice(const Texts& texts) {
  const rulecheck::Report report = rulecheck::CheckAndAdvise(texts);
  for (const rulecheck::RuleReport& r : report.rules) {
    for (const rulecheck::Warning& w : r.warnings) {
      if (w.advice) return w.advice;
    }
  }
  return std::nullopt;
}

TEST(Advice, EachKindOfWarningLeadsToACleanSet) {
  struct Case {
    const char* what;
    Texts texts;
    Texts set;
  };
  const std::string offRule = "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*";
  const Case cases[] = {
      {"a space before the keyword",
       {"1, NoteOn,*,*,*,*,n,2,*,*,*,*,*", offRule},
       {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", offRule}},
      {"yes in field 7", {"*,Ctrl,7,7,*,*,yes,2,*,*,*,*,*"}, {"*,Ctrl,7,7,*,*,y,2,*,*,*,*,*"}},
      {"a leading +", {"*,Ctrl,7,7,*,*,n,*,*,*,*,+12,+12"}, {"*,Ctrl,7,7,*,*,n,*,*,*,*,12,12"}},
      {"the ends of a range the wrong way round",
       {"*,Ctrl,90,10,*,*,n,*,*,*,*,*,*"},
       {"*,Ctrl,10,90,*,*,n,*,*,*,*,*,*"}},
      {"a semicolon for a comma",
       {"*;Ctrl;7;7;*;*;n;*;Discard;*;*;*;*"},
       {"*,Ctrl,7,7,*,*,n,*,Discard,*,*,*,*"}},
      {"a Discard rule without its last fields",
       {"*,Ctrl,7,7,*,*,n,*,Discard"},
       {"*,Ctrl,7,7,*,*,n,*,Discard,*,*,*,*"}},
      {"a note name in both ends of a range",
       {"1,NoteOn,C4,C4,*,*,n,2,*,*,*,*,*", "1,NoteOff,60,60,*,*,n,2,*,*,*,*,*"},
       {"1,NoteOn,60,60,*,*,n,2,*,*,*,*,*", "1,NoteOff,60,60,*,*,n,2,*,*,*,*,*"}},
      {"a rule that an earlier one takes whole is moved above it",
       {"*,Ctrl,*,*,*,*,n,2,*,*,*,*,*", "1,Ctrl,7,7,*,*,n,3,*,*,*,*,*"},
       {"1,Ctrl,7,7,*,*,n,3,*,*,*,*,*", "*,Ctrl,*,*,*,*,n,2,*,*,*,*,*"}},
      {"a Note On rule gets its Note Off rule",
       {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"},
       {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", offRule}},
      {"a program's note is ended at once",
       {"16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100"},
       {"16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100",
        "16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"}},
      {"a Program Change's missing second byte",
       {"1,ProgChg,*,*,*,*,n,*,Ctrl,7,7,*,*"},
       {"1,ProgChg,*,*,*,*,n,*,Ctrl,7,7,*,*,>"}},
      {"the bend's rest point",
       {"*,PitchB,*,*,*,*,n,*,*,*,*,0,63"},
       {"*,PitchB,*,*,*,*,n,*,*,*,*,32,95"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<rulecheck::Advice> advice = FirstAdvice(c.texts);
    ASSERT_TRUE(advice);
    EXPECT_EQ(advice->set, c.set);
    EXPECT_TRUE(advice->clean) << advice->cost;
    EXPECT_TRUE(rulecheck::CheckRules(advice->set).Clean());
  }
}

TEST(Advice, AProgramsNoteEndedAtOnceIsWhatTheWarningSaysTheModuleDoes) {
  const Texts hanging = {"16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100"};
  const rulecheck::Report report = rulecheck::CheckRules(hanging);
  ASSERT_EQ(report.rules[0].warnings.size(), 1u);
  const std::string& words = report.rules[0].warnings[0].text;
  const std::optional<rulecheck::Advice> advice = FirstAdvice(hanging);
  ASSERT_TRUE(advice);
  EXPECT_NE(words.find("add " + advice->set[1] + " after this rule"), std::string::npos) << words;
  // The module with the advised set starts the note and ends it at once.
  rulecheck::LoadedMapper module(advice->set);
  EXPECT_EQ(rulecheck::Arrow(0x00CF, module.Map(0x00CF)), "CF 00 00 -> 99 24 64, 89 24 00");
  EXPECT_NE(words.find("then CF 00 00 would send 99 24 64, 89 24 00, a hit"), std::string::npos)
      << words;
}

// The places where notes hang when every channel message is played through the module.
std::vector<bool> HangingPlaces(const Texts& texts) {
  const auto sweep = rulecheck::SweepEveryMessage(texts);
  EXPECT_TRUE(sweep);
  return sweep ? sweep->hangs : std::vector<bool>{};
}

TEST(Advice, EveryHangingNoteAdviceEndsNotesAndHangsNoOtherWhenEveryMessageIsPlayed) {
  const Texts cases[] = {
      {"16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100"},  // never ended
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"},                // no Note Off rule
      {"1,NoteOn,*,*,1,40,n,4,*,*,*,*,*"},               // a choice by velocity
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>,>"},            // a Note Off made to sound
      {"*,NoteOn,*,*,*,*,n,*,*,*,*,64,127"},             // velocity 0 lifted
      {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*",
       "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},  // the Note Off stopped
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,1,127,n,2,*,*,*,*,*"},  // some releases
      {"1,NoteOn,60,60,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},  // every key's end
      {"*,NoteOff,*,*,*,*,n,17,*,*,*,*,*"},  // a channel that turns Note Off into Note On
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,0,0,*,*"},  // another note
  };
  for (const Texts& texts : cases) {
    SCOPED_TRACE(texts.back());
    const rulecheck::Report report = rulecheck::CheckAndAdvise(texts);
    const std::vector<bool> before = HangingPlaces(texts);
    int advised = 0;
    for (const rulecheck::RuleReport& r : report.rules) {
      for (const rulecheck::Warning& w : r.warnings) {
        // A Note Off rule with no Note On rule to follow has no change to advise.
        if (w.finding != rulecheck::Finding::HangingNotes || !w.advice) continue;
        EXPECT_TRUE(w.advice->clean) << w.advice->cost;
        // Fewer keys hang, and none that did not before; a set the checker
        // calls clean hangs none at all.
        const std::vector<bool> after = HangingPlaces(w.advice->set);
        ASSERT_EQ(after.size(), before.size());
        for (size_t place = 0; place < after.size(); ++place)
          EXPECT_TRUE(!after[place] || before[place]) << "place " << place;
        EXPECT_LT(std::count(after.begin(), after.end(), true),
                  std::count(before.begin(), before.end(), true));
        if (rulecheck::CheckRules(w.advice->set).Clean()) {
          EXPECT_EQ(std::count(after.begin(), after.end(), true), 0);
        }
        ++advised;
      }
    }
    EXPECT_GT(advised, 0);
  }
}

TEST(Advice, WhereNoSetIsCleanTheNearestComesWithWhatItStillDoes) {
  // The space mended, the Note On rule alone leaves its notes hanging.
  const std::optional<rulecheck::Advice> advice = FirstAdvice({"1, NoteOn,*,*,*,*,n,2,*,*,*,*,*"});
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->set, Texts{"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"});
  EXPECT_FALSE(advice->clean);
  EXPECT_NE(advice->cost.find("Rule 1: field 2: notes would hang"), std::string::npos)
      << advice->cost;
}

TEST(Advice, AWarningThatTheChangeLeavesAloneIsNoCostOfIt) {
  // Rule 2's slip is mended; rule 1's trap, untouched, stays and is no new one.
  const rulecheck::Report report = rulecheck::CheckAndAdvise(
      {"*,Ctrl,7,7,*,*,n,*,*,*,*,*,100", "*,Ctrl,8,8,*,*,yes,*,*,*,*,*,*"});
  ASSERT_EQ(report.rules[1].warnings.size(), 1u);
  const std::optional<rulecheck::Advice>& advice = report.rules[1].warnings[0].advice;
  ASSERT_TRUE(advice);
  EXPECT_TRUE(advice->clean) << advice->cost;
  EXPECT_EQ(advice->set[1], "*,Ctrl,8,8,*,*,y,*,*,*,*,*,*");
}

TEST(Advice, FixFollowsEveryWarningUntilTheSetIsClean) {
  // A Note On rule and its Note Off rule with the same rescale need the same change at once.
  const rulecheck::FixedSet fixed = rulecheck::FixRules(
      {"*,Ctrl,7,7,*,*,n,*,*,*,*,+12,+12", "1,NoteOn,*,*,*,*,n,*,*,12,127,*,*",
       "1,NoteOff,*,*,*,*,n,*,*,12,127,*,*", "1, NoteOn,*,*,*,*,yes,3,*,*,*,*,*"});
  EXPECT_TRUE(fixed.clean);
  EXPECT_TRUE(fixed.left.empty());
  EXPECT_TRUE(rulecheck::CheckRules(fixed.set).Clean());
  EXPECT_EQ(fixed.set[0], "*,Ctrl,7,7,*,*,n,*,*,*,*,12,12");
  EXPECT_EQ(fixed.set[1], "1,NoteOn,0,115,*,*,n,*,*,12,127,*,*");
  // A step that trades one warning for another leads on: the velocity that a
  // Program Change lacks written, then the Note Off that the sounding notes need.
  const rulecheck::FixedSet twoSteps =
      rulecheck::FixRules({"*,ProgChg,1,8,*,*,n,10,NoteOn,36,43,*,*"});
  EXPECT_TRUE(twoSteps.clean);
  EXPECT_EQ(twoSteps.set, (Texts{"*,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100",
                                 "*,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"}));
  // Each set checked once: the one given, two ways to write the velocity, then the
  // Note Off added; the set a round moves to is not checked again.
  EXPECT_EQ(twoSteps.checks, 4);
  // A set no advice can mend stays as it is, with what it still warns of.
  const rulecheck::FixedSet kept = rulecheck::FixRules({"1,Ctrl,7,7,*,*,n,*,*,*,*,*,*,x,y,z"});
  EXPECT_TRUE(kept.clean);  // fields past 15 cut, "x" ended with field 13
  const std::string tooLong(130, 'x');
  const rulecheck::FixedSet stuck = rulecheck::FixRules({tooLong});
  EXPECT_FALSE(stuck.clean);
  EXPECT_EQ(stuck.set, Texts{tooLong});
  ASSERT_FALSE(stuck.left.empty());
  EXPECT_NE(stuck.left[0].find("Rule 1: "), std::string::npos);
}

size_t WarnedCount(const rulecheck::Report& report) {
  size_t warned = 0;
  for (const rulecheck::RuleReport& r : report.rules)
    warned += r.warnings.size() + (r.inert ? 1 : 0);
  return warned;
}

TEST(Advice, FixStopsAtTenChecksWithTheNearestSetChecked) {
  // Nine rules with a slip each and a tenth whose first change leaves its
  // notes hanging: every first change at once is no clean set, so each round
  // mends one rule, and the checks run out before the rounds do.
  Texts slips;
  for (int channel = 1; channel <= 9; ++channel)
    slips.push_back(std::to_string(channel) + ",Ctrl,7,7,*,*,yes,*,*,*,*,*,*");
  slips.push_back("*,ProgChg,1,8,*,*,n,10,NoteOn,36,43,*,*");
  const rulecheck::FixedSet fixed = rulecheck::FixRules(slips);
  EXPECT_EQ(fixed.checks, 1 + rulecheck::kMostFixChecks);
  EXPECT_FALSE(fixed.clean);
  // What is offered was checked: its warnings are the ones told, and fewer than before.
  const rulecheck::Report report = rulecheck::CheckRules(fixed.set);
  EXPECT_EQ(fixed.left.size(), WarnedCount(report));
  EXPECT_LT(WarnedCount(report), WarnedCount(rulecheck::CheckRules(slips)));
}

TEST(Advice, FixTakesEveryRulesFirstChangeAtOnceWhereThatOnlyMends) {
  // Ten copies of one rule: their first changes together (the last rule's
  // its own) leave a warning for the next round but warn of nothing new, so
  // the set is clean in two rounds, where a round a rule runs out of checks.
  const rulecheck::FixedSet fixed =
      rulecheck::FixRules(Texts(10, "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>"));
  EXPECT_TRUE(fixed.clean);
  EXPECT_TRUE(rulecheck::CheckRules(fixed.set).Clean());
  EXPECT_LT(fixed.checks, 1 + rulecheck::kMostFixChecks);
}

}  // namespace
