// Rules by example: the rules proposed for pairs typed as rulecheck reads
// messages, checked against the module, and the reasons where none can do it.
#include "checker/rule_by_example.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/rule_report.h"

namespace {

using rulecheck::ProposeRules;
using rulecheck::ReadExamplePairs;

TEST(RuleByExample, TheShortestRulesThatSendExactlyThePairs) {
  const struct {
    const char* pairs;
    std::vector<std::string> rules;
  } cases[] = {
      // Drum pads moved up: the Note Off rule ends each note where it sounds.
      {"99 24 64 -> 99 3C 64\n99 33 50 -> 99 4B 50",
       {"10,NoteOn,36,51,*,*,n,*,*,60,75,*,*", "10,NoteOff,36,51,*,*,n,*,*,60,75,*,*"}},
      {"90 3C 64 -> 91 3C 64",
       {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"}},
      // A layer: the incoming message goes on after the copy.
      {"90 3C 64 -> 91 3C 64, 90 3C 64",
       {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*"}},
      // Velocities squeezed: the notes stay where they are, so no Note Off rule.
      {"90 3C 01 -> 90 3C 40\n90 3C 40 -> 90 3C 60\n90 3C 7F -> 90 3C 7F",
       {"1,NoteOn,*,*,1,127,n,*,*,*,*,64,127"}},
      // Moved notes whose velocities leave 0 out: velocity 0 ends notes too.
      {"90 3C 01 -> 91 3C 40\n90 3C 7F -> 91 3C 7F",
       {"1,NoteOn,*,*,1,127,n,2,*,*,*,64,127", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*",
        "1,NoteOn,*,*,0,0,n,2,*,*,*,0,0"}},
      // Inverted: a range from high to low stops one step short of its last end.
      {"B0 01 00 -> B0 01 7F\nB0 01 40 -> B0 01 40\nB0 01 7F -> B0 01 01",
       {"1,Ctrl,1,1,0,127,n,*,*,*,*,127,0"}},
      // The value feeds the program (<); a Program Change's second byte is 0.
      {"B0 50 00 -> C0 00\nB0 50 09 -> C0 09", {"1,Ctrl,80,80,*,*,n,*,ProgChg,*,*,0,0,<"}},
      {"C0 00 -> C0 0A\nC0 09 -> C0 13", {"1,ProgChg,1,10,*,*,n,*,ProgChg,11,20,*,*"}},
      {"B0 01 40 -> nothing\nB0 01 00 -> nothing", {"1,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"}},
      {"E0 12 34 -> E0 34 12\nE0 00 40 -> E0 40 00", {"1,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    const rulecheck::ExampleList list = ReadExamplePairs(c.pairs);
    ASSERT_EQ(list.error, "");
    const rulecheck::RuleProposal proposal = ProposeRules(list.pairs);
    EXPECT_EQ(proposal.why, "");
    EXPECT_EQ(proposal.rules, c.rules);
    EXPECT_TRUE(proposal.exact);
    // Each pair, and the Note Off of each key where the notes move.
    EXPECT_EQ(proposal.played.size(), list.pairs.size() * (c.rules.size() > 1 ? 2 : 1));
    // Where notes move, the checker finds none that hangs.
    if (c.rules.size() > 1) {
      EXPECT_TRUE(rulecheck::CheckRules(proposal.rules).Clean());
    }
  }
}

TEST(RuleByExample, WhereTheSyntaxCannotItSaysWhy) {
  const struct {
    const char* pairs;
    const char* why;
  } cases[] = {
      {"B0 01 00 -> B0 01 00\nB0 01 40 -> B0 01 7F\nB0 01 7F -> B0 01 00", "lie on no such line"},
      {"90 3C 64 -> 91 3C 64\nB0 01 40 -> B1 01 40", "one message type at a time"},
      {"90 3C 64 -> 91 3C 64\n92 3C 64 -> 91 3C 64", "one channel at a time"},
      {"90 3C 64 -> 91 3C 64\n90 3D 64 -> 92 3D 64", "the same type on the same channel"},
      {"B0 01 40 -> nothing\nB0 01 41 -> B0 01 41", "every pair must send the same"},
      {"A0 3C 40 -> A1 3C 40", "has no type keyword: only * catches it"},
      {"90 3C 64 -> D0 3C", "has no type keyword: a rule sends it only with *"},
      {"F8 -> nothing", "no channel message"},
      {"", "give at least one pair"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pairs);
    const rulecheck::RuleProposal proposal = ProposeRules(ReadExamplePairs(c.pairs).pairs);
    EXPECT_NE(proposal.why.find(c.why), std::string::npos) << proposal.why;
    EXPECT_TRUE(proposal.rules.empty());
  }
  EXPECT_EQ(ReadExamplePairs("90 3C 64 -> 91 3C 64\n90 3C").error,
            "line 2: no -> between what comes in and what goes out");
  EXPECT_EQ(ReadExamplePairs("# a pair\n\nxx -> 90 3C 64").error,
            "line 3: what comes in is no message in hexadecimal bytes");
}

}  // namespace
