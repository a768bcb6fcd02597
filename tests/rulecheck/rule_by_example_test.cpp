// Rules by example: the sets proposed for pairs typed as rulecheck reads
// them, each played through the module here (not taken from the proposal's
// own word) and checked by the checker; and what no rule set can do, shown so.
#include "checker/rule_by_example.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_report.h"
#include "host/midi_hex.h"
#include "tests/support/markdown_table.h"

namespace {

using rulecheck::ProposeRules;
using rulecheck::ReadExamplePairs;

// What the module sends for each pair's message with `rules`, against what
// the pair asks; an xx byte is tried at every value.
void ExpectEveryPairSent(const std::vector<std::string>& rules,
                         const std::vector<rulecheck::ExamplePair>& pairs) {
  rulecheck::LoadedMapper module(rules);
  for (const rulecheck::ExamplePair& pair : pairs) {
    const bool any = pair.inAny != 0;
    for (uint32_t v = 0; v < (any ? 128u : 1u); ++v) {
      const auto fill = [&](PackedMidi m, uint8_t mask) {
        for (uint32_t b = 1; b <= 2; ++b) {
          if (mask & b) m |= v << (8 * b);
        }
        return m;
      };
      std::vector<PackedMidi> wanted;
      for (size_t i = 0; i < pair.out.size(); ++i)
        wanted.push_back(fill(pair.out[i], pair.outAny[i]));
      const PackedMidi in = fill(pair.in, pair.inAny);
      EXPECT_EQ(rulecheck::Arrow(in, module.Map(in)), rulecheck::Arrow(in, wanted));
    }
  }
}

TEST(RuleByExample, ASetThatSendsExactlyThePairsAndNoMore) {
  const struct {
    const char* pairs;
    std::vector<std::string> rules;
    const char* trap;  // the checker's warning the pairs force; "" when clean
  } cases[] = {
      // The same on two channels: * in field 1, the velocity no wider than 1 to 127.
      {"90 3C 01 -> 90 3C 40\n9F 3C 01 -> 9F 3C 40", {"*,NoteOn,*,*,1,127,n,*,*,*,*,64,64"}, ""},
      // Two types: each its rule, the notes' Note Off rule beside them.
      {"90 3C 64 -> 91 3C 64\nB0 01 40 -> B1 01 40",
       {"1,Ctrl,1,1,*,*,n,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*",
        "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
       ""},
      // A pair that passes unchanged beside others: outside the line's range.
      {"90 3C 00 -> 90 3C 00\n90 3C 01 -> 90 3C 40\n90 3C 7F -> 90 3C 7F",
       {"1,NoteOn,*,*,1,127,n,*,*,*,*,64,127"},
       ""},
      // A split beside a key that stays: the moved notes end where they sound.
      {"90 3C 64 -> 91 3C 64\n90 36 64 -> 90 36 64",
       {"1,NoteOn,55,127,*,*,n,2,*,*,*,*,*", "1,NoteOff,55,127,*,*,n,2,*,*,*,*,*"},
       ""},
      // Note Off pairs given: they are the Note Off rule, not a second one.
      {"80 3C 40 -> 81 3C 40\n90 3C 64 -> 91 3C 64",
       {"1,NoteOff,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"},
       ""},
      // One message sends two: a y rule, then an n rule.
      {"CF 00 -> 99 24 64, 89 24 00\nCF 07 -> 99 2B 64, 89 2B 00",
       {"16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100",
        "16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"},
       ""},
      // Channel Pressure, which no keyword names: * in field 2 behind five
      // guards, one for each type with a keyword whose second byte can be 0.
      {"D0 40 -> B0 01 40",
       {"1,NoteOff,*,*,0,0,n,*,*,*,*,*,*", "1,NoteOn,*,*,0,0,n,*,*,*,*,*,*",
        "1,Ctrl,*,*,0,0,n,*,*,*,*,*,*", "1,ProgChg,*,*,0,0,n,*,*,*,*,*,*",
        "1,PitchB,*,*,0,0,n,*,*,*,*,*,*", "1,*,*,*,0,0,n,*,Ctrl,1,1,*,*,>"},
       ""},
      // One key moved remaps that key alone.
      {"90 35 64 -> 91 41 64",
       {"1,NoteOn,53,53,*,*,n,2,*,65,65,*,*", "1,NoteOff,53,53,*,*,n,2,*,65,65,*,*"},
       ""},
      // xx: any value, carried.
      {"B0 01 xx -> B1 0B xx", {"1,Ctrl,1,1,*,*,n,2,*,11,11,*,*"}, ""},
      // Bytes on no one line: a rule for each run that is on one.
      {"B0 01 00 -> B0 01 00\nB0 01 40 -> B0 01 7F\nB0 01 7F -> B0 01 00",
       {"1,Ctrl,1,1,127,127,n,*,*,*,*,0,0", "1,Ctrl,1,1,1,126,n,*,*,*,*,127,127"},
       ""},
      {"99 24 64 -> 99 3C 64\n99 33 50 -> 99 4B 50",
       {"10,NoteOn,36,51,*,*,n,*,*,60,75,*,*", "10,NoteOff,36,51,*,*,n,*,*,60,75,*,*"},
       ""},
      {"90 3C 64 -> 91 3C 64, 90 3C 64",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*"},
       ""},
      {"B0 01 00 -> B0 01 7F\nB0 01 40 -> B0 01 40\nB0 01 7F -> B0 01 01",
       {"1,Ctrl,1,1,0,127,n,*,*,*,*,127,0"},
       ""},
      {"B0 50 00 -> C0 00\nB0 50 09 -> C0 09", {"1,Ctrl,80,80,*,*,n,*,ProgChg,*,*,0,0,<"}, ""},
      {"B0 01 40 -> nothing\nB0 01 00 -> nothing", {"1,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"}, ""},
      {"E0 12 34 -> E0 34 12\nE0 00 40 -> E0 40 00", {"1,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>"}, ""},
      // Channel Pressure from a note: only a channel that spills into the type sends it.
      {"90 3C 64 -> D0 3C", {"1,NoteOn,*,*,1,127,n,17,ProgChg,*,*,0,0"}, "channel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    const rulecheck::ExampleList list = ReadExamplePairs(c.pairs);
    ASSERT_EQ(list.error, "");
    const rulecheck::RuleProposal proposal = ProposeRules(list.pairs);
    EXPECT_EQ(proposal.why, "");
    EXPECT_EQ(proposal.rules, c.rules);
    EXPECT_TRUE(proposal.exact);
    ASSERT_EQ(proposal.notes.size(), proposal.rules.size());
    ExpectEveryPairSent(proposal.rules, list.pairs);
    const rulecheck::Report report = rulecheck::CheckRules(proposal.rules);
    if (*c.trap == '\0') {
      EXPECT_TRUE(report.Clean()) << ::testing::PrintToString(proposal.traps);
      EXPECT_TRUE(proposal.traps.empty());
    } else {
      ASSERT_FALSE(proposal.traps.empty());
      EXPECT_NE(proposal.traps[0].find(c.trap), std::string::npos) << proposal.traps[0];
    }
  }
}

TEST(RuleByExample, SaysWhatItReadsIntoThePairsAndOffersTheWiderReadings) {
  const rulecheck::ExampleList one = ReadExamplePairs("90 35 64 -> 91 41 64");
  const rulecheck::RuleProposal moved = ProposeRules(one.pairs);
  ASSERT_EQ(moved.alternatives.size(), 2u);
  // Every key to one note: a chord sends that note once a key.
  EXPECT_EQ(moved.alternatives[0].rules,
            (std::vector<std::string>{"1,NoteOn,*,*,*,*,n,2,*,65,65,*,*",
                                      "1,NoteOff,*,*,*,*,n,2,*,65,65,*,*"}));
  EXPECT_NE(moved.alternatives[0].words.find("a chord"), std::string::npos);
  EXPECT_EQ(moved.alternatives[1].rules,
            (std::vector<std::string>{"1,NoteOn,0,115,*,*,n,2,*,12,127,*,*",
                                      "1,NoteOff,0,115,*,*,n,2,*,12,127,*,*"}));
  for (const rulecheck::ExampleReading& reading : moved.alternatives) {
    EXPECT_TRUE(reading.exact);
    ExpectEveryPairSent(reading.rules, one.pairs);
  }
  // The chord the proposal itself leaves alone.
  rulecheck::LoadedMapper module(moved.rules);
  EXPECT_EQ(rulecheck::Arrow(0x643C90, module.Map(0x643C90)), "90 3C 64 -> 90 3C 64");

  const struct {
    const char* pairs;
    const char* assumed;
  } readings[] = {
      {"90 3C 01 -> 90 3C 40\n9F 3C 01 -> 9F 3C 40",
       "Rule 1 catches every channel alike, where the pairs show channels 1, 16"},
      {"90 3C 64 -> 91 3C 64\n90 36 64 -> 90 36 64",
       "Rule 1 takes notes 55 to 127 alike, where the pairs show note 60"},
      {"D0 40 -> B0 01 40",
       "forced: Polyphonic Key Pressure on channel 1 (any note, pressure 0) is caught too"},
  };
  for (const auto& r : readings) {
    SCOPED_TRACE(r.pairs);
    const rulecheck::RuleProposal proposal = ProposeRules(ReadExamplePairs(r.pairs).pairs);
    bool said = false;
    for (const std::string& line : proposal.assumed) said = said || line.find(r.assumed) == 0;
    EXPECT_TRUE(said) << ::testing::PrintToString(proposal.assumed);
  }
}

TEST(RuleByExample, NoRuleCanOnlyWhereItIsTrueWithTheNearestSet) {
  // A system message is never tried on a rule: even one that catches every
  // type and discards it passes F8 on.
  {
    const rulecheck::RuleProposal p =
        ProposeRules(ReadExamplePairs("F8 -> nothing\n90 3C 64 -> 91 3C 64").pairs);
    EXPECT_TRUE(p.impossible);
    EXPECT_NE(p.why.find("line 1: F8 00 00 is a system message"), std::string::npos) << p.why;
    EXPECT_EQ(p.unsent, std::vector<std::string>{"F8 00 00 -> nothing"});
    EXPECT_EQ(p.rules.size(), 2u);  // the nearest set still sends the note
    rulecheck::LoadedMapper all({"*,*,*,*,*,*,n,*,Discard,*,*,*,*"});
    EXPECT_EQ(all.Map(0xF8), std::vector<PackedMidi>{0xF8});
  }
  // Eleven sends from one: ten rules that all fire and pass on send ten and
  // then the incoming message, eleven in all.
  {
    std::string eleven = "90 3C 64 ->";
    for (int k = 1; k <= 11; ++k)
      eleven += (k > 1 ? ", " : " ") + sehost::HexByte(0x90 + static_cast<uint32_t>(k)) + " 3C 64";
    const rulecheck::RuleProposal p = ProposeRules(ReadExamplePairs(eleven).pairs);
    EXPECT_TRUE(p.impossible);
    EXPECT_NE(p.why.find("asks for 11 messages from one"), std::string::npos) << p.why;
    rulecheck::LoadedMapper full(std::vector<std::string>(10, "*,*,*,*,*,*,y,2,*,*,*,*,*"));
    EXPECT_EQ(full.Map(0x643C90).size(), 11u);
  }
  // More than ten rules: eleven keys of one channel, each to a Note Off of
  // its own channel. A rule's sent status is a function of the incoming one
  // (field 8 and 9 against the incoming type and channel), so one incoming
  // status that is to become eleven statuses needs eleven rules.
  {
    std::string pairs;
    for (uint32_t k = 0; k < 11; ++k)
      pairs += "90 " + sehost::HexByte(k) + " 40 -> " + sehost::HexByte(0x80 + k) + " " +
               sehost::HexByte(k) + " 40\n";
    const rulecheck::RuleProposal p = ProposeRules(ReadExamplePairs(pairs).pairs);
    EXPECT_TRUE(p.impossible);
    EXPECT_NE(p.why.find("more than ten rules needed: these 11 sends"), std::string::npos) << p.why;
    EXPECT_EQ(p.rules.size(), 10u);
    EXPECT_EQ(p.unsent.size(), 1u);
    // The argument: every send listed comes from 90 and goes to a status of its own.
    std::set<std::string> sent;
    for (uint32_t k = 0; k < 11; ++k) {
      const std::string send = "90 -> " + sehost::HexByte(0x80 + k);
      EXPECT_NE(p.why.find(send), std::string::npos) << send;
    }
  }
}

// The heaviest shape: every key moved, so its Note Off and velocity 0 Note On
// are wanted too, each sending ten notes on channels no two keys share alike.
// The search runs out of steps, stops, and offers nothing as checked.
TEST(RuleByExample, AListBeyondTheSearchsBoundIsAnsweredSoNeverAsChecked) {
  std::string pairs;
  for (uint32_t k = 0; k < 128; ++k) {
    pairs += "90 " + sehost::HexByte(k) + " 40 ->";
    for (uint32_t j = 0; j < 10; ++j)
      pairs += (j ? ", " : " ") + sehost::HexByte(0x90 + (k * 7 + j * 3) % 16) + " " +
               sehost::HexByte((k * 13 + j * 29) % 128) + " 40";
    pairs += "\n";
  }
  const rulecheck::ExampleList list = ReadExamplePairs(pairs);
  ASSERT_EQ(list.error, "");
  const rulecheck::RuleProposal p = ProposeRules(list.pairs);
  EXPECT_NE(p.why.find("the search reached its bound (400000 steps)"), std::string::npos) << p.why;
  EXPECT_FALSE(p.exact);
  EXPECT_FALSE(p.impossible);
  EXPECT_TRUE(p.alternatives.empty());
}

// The guide's table of pairs and the rules proposed is what the search proposes.
TEST(RuleByExample, TheGuideShowsWhatItProposes) {
  const std::string guide = test_support::ReadTextFile(RULECHECK_GUIDE);
  const auto rows = test_support::TableRows(guide, "| pairs | rules proposed |");
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& cells : rows) {
    SCOPED_TRACE(cells[0]);
    std::string pairs;
    for (const std::string& pair : test_support::CodeSpans(cells[0])) pairs += pair + "\n";
    const rulecheck::ExampleList list = ReadExamplePairs(pairs);
    ASSERT_EQ(list.error, "");
    const rulecheck::RuleProposal proposal = ProposeRules(list.pairs);
    const std::vector<std::string> rules = test_support::CodeSpans(cells[1]);
    if (rules.empty()) {
      EXPECT_TRUE(proposal.impossible);
      EXPECT_TRUE(proposal.rules.empty());
      continue;
    }
    EXPECT_EQ(proposal.why, "");
    EXPECT_EQ(proposal.rules, rules);
  }
}

TEST(RuleByExample, BadPairsAreRefusedAtTheirLine) {
  const struct {
    std::string pairs;
    std::string error;
  } cases[] = {
      {"90 3C 64 -> 91 3C 64\n90 3C", "line 2: no -> between what comes in and what goes out"},
      {"# a pair\n\nzz -> 90 3C 64", "line 3: what comes in is no message in hexadecimal bytes"},
      {"90 3C 80 -> 90 3C 40", "line 1: 90 3C 80 is no MIDI message"},
      {"3C 64 -> 90 3C 64", "line 1: 3C 64 00 has no status byte"},
      {"90 3C 64 -> 91 3C xx", "line 1: xx goes out but comes in nowhere"},
      {"90 3C 64 -> 91 3C 64\n\n90 3C 64 -> 92 3C 64",
       "line 3: contradicts line 1: 90 3C 64 -> 91 3C 64 answers the same message otherwise"},
      {"B0 01 xx -> B1 01 xx\nB0 01 40 -> B0 01 40", "line 2: contradicts line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    EXPECT_EQ(ReadExamplePairs(c.pairs).error.substr(0, c.error.size()), c.error);
  }
  // The same pair twice says nothing new.
  EXPECT_EQ(ReadExamplePairs("90 3C 64 -> 91 3C 64\n90 3C 64 -> 91 3C 64").error, "");
  std::string many;
  for (int k = 0; k < 129; ++k)
    many += "90 " + sehost::HexByte(static_cast<uint32_t>(k)) + " 40 -> nothing\n";
  const rulecheck::ExampleList list = ReadExamplePairs(many);
  EXPECT_EQ(list.error.rfind("line 129: more than 128 pairs", 0), 0u) << list.error;
  EXPECT_EQ(list.pairs.size(), 128u);
}

}  // namespace
