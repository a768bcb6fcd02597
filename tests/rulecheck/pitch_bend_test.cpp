// Pitch Bend as one 14-bit value: what a rule makes of it, and the warning
// where a rule moves the rest point.
#include "checker/pitch_bend.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "checker/loaded_mapper.h"
#include "checker/rule_record.h"
#include "checker/rule_report.h"
#include "host/midi_hex.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Finding;
using rulecheck::RuleBendResult;
using rulecheck::Warning;

constexpr const char* kReversal = "5,PitchB,*,*,*,*,n,6,*,127,0,127,0";
constexpr const char* kHalvedHighByte = "*,PitchB,*,*,*,*,n,*,*,*,*,0,63";

std::optional<int32_t> Bend(const std::string& text, int32_t bend, int32_t channel) {
  const auto sent = RuleBendResult(rulecheck::ReadRuleRecord(text).rule, bend, channel);
  if (!sent) return std::nullopt;
  return sent->Value();
}

TEST(PitchBend, RuleResultIsTheFourteenBitValueTheModuleSends) {
  struct Case {
    const char* rule;
    int32_t bend;
    int32_t channel;
    std::optional<int32_t> sent;
  };
  const Case cases[] = {
      {kReversal, 8192, 4, 8319},
      {kReversal, 16383, 4, 129},
      {kReversal, 0, 4, 16383},
      {kReversal, 8192, 0, std::nullopt},  // another channel: the rule does not fire
      {kHalvedHighByte, 8192, 0, 4096},
      {kHalvedHighByte, 8192 + 5, 0, 4096 + 5},  // the first byte goes on unscaled
      {"*,PitchB,*,*,*,*,n,2,*,*,*,*,*", 1234, 9, 1234},
      {"16,PitchB,*,*,*,*,n,*,*,*,*,0,100", 8192, 15, 6400},  // the last channel
      {"16,PitchB,*,*,*,*,n,*,*,*,*,0,100", 8192, 14, std::nullopt},
      {"*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", 8192, 0, std::nullopt},  // sends no bend
      {"*,PitchB,*,*,*,*,n,*,Discard,*,*,*,*", 8192, 0, std::nullopt},
      {"*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>", 8192 + 3, 0, 3 * 128 + 64},  // bytes swapped
      // What is sent is read from the status the module builds, not from field 9.
      {"1,*,*,*,*,*,n,-63,*,*,*,100,100", 8192, 0, std::nullopt},  // A0 00 64: Key Pressure
      {"1,PitchB,*,*,*,*,n,17,*,*,*,*,*", 8192, 0, std::nullopt},  // F0: a system status
      {"1,*,*,*,*,*,n,*,PitchB,*,*,*,*", 8192, 0, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " at " + std::to_string(c.bend));
    EXPECT_EQ(Bend(c.rule, c.bend, c.channel), c.sent);
  }
  EXPECT_NEAR(rulecheck::BendCents(127, 12), 18.6, 0.05);
  EXPECT_NEAR(rulecheck::BendCents(-4096, 2), -100.0, 1e-9);
}

std::optional<Warning> RestWarning(const std::string& text) {
  const rulecheck::Report report = CheckRules({text});
  for (const Warning& w : report.rules.front().warnings) {
    if (w.finding == Finding::BendRestMoved) return w;
  }
  return std::nullopt;
}

TEST(PitchBend, MovedRestPointIsWarnedWithItsPitchAndTheClosestRule) {
  struct Case {
    const char* rule;
    int field;
    std::vector<std::string> says;
    const char* closest;
    int32_t incomingRest = rulecheck::kBendRest;
    int32_t channel = 4;  // where the closest rule is played
  };
  const Case cases[] = {
      {kReversal,
       10,
       {"sent as 8319", "+3.1 cents at a bend range of +-2", "+18.6 cents at a bend range of +-12",
        "full up (16383) becomes 129"},
       "5,PitchB,*,*,*,*,n,6,*,0,0,127,0"},
      {kHalvedHighByte,
       12,
       {"sent as 4096", "-100.0 cents at a bend range of +-2", "-600.0 cents"},
       "*,PitchB,*,*,*,*,n,*,*,*,*,32,95"},
      // Bytes put right and the bend halved: the rest point arrives as 40 00.
      {"*,PitchB,*,*,*,*,n,*,*,*,*,0,63,<,>",
       12,
       {"bytes come the wrong way round", "sent as 4096"},
       "*,PitchB,*,*,*,*,n,*,*,*,*,32,95,<,>",
       64},
      // Caught only at rest: the catch and the output ranges differ there alone.
      {"1,PitchB,0,0,64,64,n,*,*,0,0,65,65",
       12,
       {"sent as 8320", "+3.1 cents at a bend range of +-2"},
       "1,PitchB,0,0,64,64,n,*,*,0,0,64,64",
       rulecheck::kBendRest,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::optional<Warning> w = RestWarning(c.rule);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->field, c.field);
    for (const std::string& part : c.says)
      EXPECT_NE(w->text.find(part), std::string::npos) << w->text;
    EXPECT_NE(w->text.find(std::string("closest rule that keeps the rest point is ") + c.closest),
              std::string::npos)
        << w->text;
    // The rule offered keeps the rest point itself.
    EXPECT_FALSE(RestWarning(c.closest));
    EXPECT_EQ(Bend(c.closest, c.incomingRest, c.channel), rulecheck::kBendRest);
  }
}

TEST(PitchBend, NumbersFarBeyondADataByteAreAnsweredWithoutOverflowOrEndlessSearch) {
  // Caught over a range of 200 million, and sent to values that spill.
  const std::optional<Warning> wide =
      RestWarning("*,PitchB,-100000000,100000000,*,*,n,*,*,127,0,*,*");
  ASSERT_TRUE(wide);
  EXPECT_NE(wide->text.find("closest rule that keeps the rest point"), std::string::npos)
      << wide->text;
  const std::optional<Warning> spilled =
      RestWarning("*,PitchB,*,*,*,*,n,*,*,2000000000,2147483647,2147483647,-2147483647");
  ASSERT_TRUE(spilled);
}

// What the module, holding `rule` alone, sends first for `message`.
PackedMidi Played(const std::string& rule, PackedMidi message) {
  rulecheck::LoadedMapper module({rule});
  const std::vector<PackedMidi> sent = module.Map(message);
  return sent.empty() ? 0 : sent.front();
}

// Every "XX XX XX becomes YY YY YY" of a warning is what the rule alone sends.
int ExpectExamplesPlayed(const std::string& rule, const std::string& text) {
  static const std::regex example(
      "([0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2}) becomes "
      "([0-9A-F]{2} [0-9A-F]{2} [0-9A-F]{2})");
  int played = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), example), end; it != end; ++it) {
    ++played;
    EXPECT_EQ(Played(rule, *sehost::ReadMidiHex((*it)[1])), *sehost::ReadMidiHex((*it)[2]))
        << (*it)[0];
  }
  return played;
}

TEST(PitchBend, WhateverDrivesTheBendRestsWhereItsPlayerLetsGo) {
  struct Case {
    const char* rule;
    std::vector<std::string> says;
    const char* closest;  // nullptr: no one rule rests every type
    PackedMidi rest;      // the incoming message at rest
  };
  const Case cases[] = {
      // The mod wheel drives the bend: its 0 lands almost full down.
      {"3,Ctrl,1,1,*,*,n,*,PitchB,*,*,*,*",
       {"a Control Change at rest (value 0", "B2 01 00 becomes E2 01 00", "sent as bend 1,",
        "value 127 becomes 16257"},
       "3,Ctrl,1,1,*,*,n,*,PitchB,0,0,64,127",
       0x0001B2},
      {"*,*,*,*,*,*,n,*,PitchB,*,*,*,*",
       {"at rest a Channel Pressure, a Polyphonic Key Pressure, a Note On and a Note Off are "
        "sent as 0, 60, 60 and 60",
        "no change of fields 10 to 13 rests every type at 8192"},
       nullptr,
       0x0001B0},
      // A key released sends the bend that stays until the next key.
      {"*,NoteOff,*,*,*,*,n,*,PitchB,*,*,*,*",
       {"a key released (80 3C 00 becomes E0 3C 00)", "sent as bend 60,"},
       "*,NoteOff,*,*,*,*,n,*,PitchB,0,0,64,127",
       0x003C80},
      // A channel that spills into the status byte makes a Note On a bend.
      {"*,NoteOn,*,*,*,*,n,81,*,*,*,*,*",
       {"a Note On of velocity 0: 90 3C 00 becomes E0 3C 00"},
       "*,NoteOn,*,*,*,*,n,81,*,0,0,64,127",
       0x003C90},
      // Beyond a byte, the status carries into the first data byte: 60 arrives as 61.
      {"*,NoteOn,*,*,*,*,n,337,*,*,*,*,*",
       {"90 3C 00 becomes E0 3D 00", "sent as bend 61,",
        "the channel in field 8 carries into the bend's first byte: write 1 to 16 there"},
       nullptr,
       0x003C90},
      // Every type whose second byte is 0: a constant bend is the one that rests.
      {"5,*,*,*,*,0,n,*,PitchB,0,0,*,*",
       {"B4 01 00 becomes E4 00 00", "sent as bend 0,",
        "at rest a Channel Pressure, a Polyphonic Key Pressure, a Note On and a Note Off are "
        "sent as 0, 0, 0 and 0"},
       "5,*,*,*,*,0,n,*,PitchB,0,0,64,64",
       0x0001B4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::optional<Warning> w = RestWarning(c.rule);
    ASSERT_TRUE(w);
    for (const std::string& part : c.says)
      EXPECT_NE(w->text.find(part), std::string::npos) << w->text;
    EXPECT_GT(ExpectExamplesPlayed(c.rule, w->text), 0) << w->text;
    if (!c.closest) {
      EXPECT_TRUE(w->remedies.empty());
      continue;
    }
    EXPECT_NE(w->text.find(std::string("the closest rule that rests at 8192 is ") + c.closest),
              std::string::npos)
        << w->text;
    ASSERT_EQ(w->remedies.size(), 1u);
    ASSERT_EQ(w->remedies[0].size(), 1u);
    EXPECT_EQ(w->remedies[0][0].rule, 0);
    EXPECT_EQ(w->remedies[0][0].texts, std::vector<std::string>{c.closest});
    // The rule offered sends the rest as 8192, played, and is not warned.
    const PackedMidi sent = Played(c.closest, c.rest);
    EXPECT_EQ(SeMidiByte(sent, 0) & 0xF0, 0xE0);
    EXPECT_EQ(SeMidiByte(sent, 1) + 128 * SeMidiByte(sent, 2), rulecheck::kBendRest);
    EXPECT_FALSE(RestWarning(c.closest));
  }
}

TEST(PitchBend, TheRemedyNamesTheRuleWhereItStands) {
  const rulecheck::Report report =
      CheckRules({"*,Ctrl,7,7,*,*,n,*,*,*,*,*,*", "", "3,Ctrl,1,1,*,*,n,*,PitchB,*,*,*,*"});
  const Warning& w = report.rules[1].warnings.front();
  ASSERT_EQ(w.finding, Finding::BendRestMoved);
  EXPECT_EQ(w.remedies.at(0).at(0).rule, 2);
}

TEST(PitchBend, RulesThatKeepTheRestPointOrNeverSeeItAreNotWarned) {
  for (const char* rule :
       {"*,PitchB,*,*,*,*,n,2,*,*,*,*,*", "*,PitchB,*,*,*,*,n,*,*,*,*,32,96",
        "*,PitchB,*,*,70,127,n,*,*,*,*,0,127",  // catches no bend at rest
        "*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>",   // bytes the wrong way round, put right
        "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", "3,Ctrl,1,1,*,*,n,*,PitchB,0,0,64,127",
        "*,Ctrl,*,*,1,127,n,*,PitchB,*,*,*,*",     // catches no controller at rest
        "*,NoteOn,*,*,1,127,n,*,PitchB,*,*,*,*",   // no release: a key sets the bend
        "*,ProgChg,*,*,*,*,n,*,PitchB,0,0,64,64",  // a program has no rest
        // The channel spills into the status: the module sends Key Pressure (A0 00 64).
        "1,*,*,*,*,*,n,-63,*,*,*,100,100"}) {
    SCOPED_TRACE(rule);
    EXPECT_FALSE(RestWarning(rule));
  }
  EXPECT_EQ(Played("1,*,*,*,*,*,n,-63,*,*,*,100,100", 0x4000E0), 0x6400A0);
}

}  // namespace
