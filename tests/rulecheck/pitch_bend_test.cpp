// Pitch Bend as one 14-bit value: what a rule makes of it, and the warning
// where a rule moves the rest point.
#include "checker/pitch_bend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "checker/rule_record.h"
#include "checker/rule_report.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::RuleBendResult;
using rulecheck::Trap;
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
      {"*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", 8192, 0, std::nullopt},  // sends no bend
      {"*,PitchB,*,*,*,*,n,*,Discard,*,*,*,*", 8192, 0, std::nullopt},
      {"*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>", 8192 + 3, 0, 3 * 128 + 64},  // bytes swapped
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
    if (w.trap == Trap::BendRestMoved) return w;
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
    EXPECT_EQ(Bend(c.closest, c.incomingRest, 4), rulecheck::kBendRest);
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

TEST(PitchBend, RulesThatKeepTheRestPointOrNeverSeeItAreNotWarned) {
  for (const char* rule :
       {"*,PitchB,*,*,*,*,n,2,*,*,*,*,*", "*,PitchB,*,*,*,*,n,*,*,*,*,32,96",
        "*,PitchB,*,*,70,127,n,*,*,*,*,0,127",  // catches no bend at rest
        "*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>",   // bytes the wrong way round, put right
        "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", "*,Ctrl,*,*,*,*,n,*,PitchB,*,*,*,*"}) {
    SCOPED_TRACE(rule);
    EXPECT_FALSE(RestWarning(rule));
  }
}

}  // namespace
