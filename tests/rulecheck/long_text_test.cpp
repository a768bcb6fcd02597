// Texts far longer than the module reads: checked as what the checker keeps
// of them, warned of with their whole length, shown cut, and carried through
// --fix whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/advice.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"

namespace {

using Texts = std::vector<std::string>;

// At 34 characters this is a complete rule. The tests append x's, which run on from its last
// field, and subtract its size from the padding so that the total length comes out exact: 94 x's
// make 128.
const std::string kDiscard = "*,Ctrl,7,7,*,*,n,*,Discard,*,*,*,*";

std::string Printed(const rulecheck::Report& report) {
  std::ostringstream out;
  rulecheck::PrintReport(report, out);
  return out.str();
}

// The table brackets both limits: 128 is the first length the module cannot take, and 1000 and
// 1001 sit on either side of where the echo starts to be cut.
TEST(LongText, AnOverLongRuleIsWarnedOfWithItsWholeLengthAndShownCut) {
  const struct {
    std::string text;
    bool shownWhole;
  } cases[] = {
      {kDiscard + std::string(128 - kDiscard.size(), 'x'), true},  // one past the module's 127
      {kDiscard + std::string(1000 - kDiscard.size(), 'x'), true},
      {kDiscard + std::string(1001 - kDiscard.size(), 'x'), false},
      {kDiscard + std::string(3 << 20, 'x'), false},
      // Commas alone are no field: what is kept of them holds the field after them.
      {std::string(5000, ',') + "x", false},
      // Cut where a character ends: 'é' is two bytes, and the kept part ends after one.
      {kDiscard + "x" +
           [] {
             // The 34 characters of the rule and one x put every 'é' at an odd offset, so a cut at
             // an even number of bytes falls inside a character.
             std::string letters;
             for (int k = 0; k < 2000; ++k) letters += "\xC3\xA9";
             return letters;
           }(),
       false},
  };
  for (const auto& c : cases) {
    // Traced by size, since the text itself can be 3 MiB.
    SCOPED_TRACE(c.text.size());
    const rulecheck::Report report = rulecheck::CheckRules({c.text});
    ASSERT_EQ(report.rules.size(), 1u);
    const rulecheck::RuleReport& rule = report.rules[0];
    EXPECT_TRUE(rule.inert);
    ASSERT_EQ(rule.warnings.size(), 1u);
    EXPECT_EQ(rule.warnings[0].finding, rulecheck::Finding::TextTooLong);
    // A search from the end limited to position 0 is a prefix test; the advice that follows the
    // length is left open.
    EXPECT_EQ(rule.warnings[0].text.rfind("the text is " + std::to_string(c.text.size()) +
                                              " characters long: the module takes at most 127",
                                          0),
              0u)
        << rule.warnings[0].text;
    // The length is that of the text as given, even where the kept text is shorter.
    EXPECT_EQ(rule.length, c.text.size());
    const std::string printed = Printed(report);
    const std::string echo = printed.substr(0, printed.find('\n'));
    if (c.shownWhole) {
      EXPECT_EQ(echo, "Rule 1: " + c.text);
    } else {
      // The extra byte leaves room for a two-byte character that straddles the limit.
      EXPECT_LE(rule.text.size(), rulecheck::kKeptRuleBytes + 1);
      const std::string cut = "... (cut: " + std::to_string(c.text.size()) + " bytes in all)";
      // Stops the test before the unsigned subtraction below could wrap.
      ASSERT_GT(echo.size(), cut.size());
      EXPECT_EQ(echo.substr(echo.size() - cut.size()), cut);
      // 8 is the length of "Rule 1: ".
      const std::string shown = echo.substr(8, echo.size() - 8 - cut.size());
      EXPECT_EQ(c.text.rfind(shown, 0), 0u) << "the echo starts as the rule does";
      // Sizes here are in bytes and an 'é' takes two, hence the doubled bound.
      EXPECT_LT(shown.size(), 2 * rulecheck::kEchoedCharacters);
    }
  }
}

TEST(LongText, ARuleCutAfterAllItsReadingsIsCheckedAsTheWholeRule) {
  // The rules beside an over-long one are read and warned of as without it.
  const Texts beside = {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"};
  Texts withLong = beside;
  // Inserted in the middle, so the second rule of the pair moves from index 1 to 2 in the joint
  // report.
  withLong.insert(withLong.begin() + 1, kDiscard + std::string(1 << 20, 'x'));
  const rulecheck::Report alone = rulecheck::CheckRules(beside);
  const rulecheck::Report together = rulecheck::CheckRules(withLong);
  ASSERT_EQ(together.rules.size(), 3u);
  EXPECT_EQ(together.rules[0].words.catches, alone.rules[0].words.catches);
  EXPECT_EQ(together.rules[2].words.sends, alone.rules[1].words.sends);
  EXPECT_EQ(together.rules[0].warnings.size(), alone.rules[0].warnings.size());
  EXPECT_EQ(together.rules[2].warnings.size(), alone.rules[1].warnings.size());
}

TEST(LongText, FixCarriesAnOverLongRuleWholeAndMendsTheOthers) {
  const std::string tooLong = kDiscard + std::string(1 << 20, 'x');
  const rulecheck::FixedSet fixed =
      rulecheck::FixRules({"*,Ctrl,7,7,*,*,n,*,*,*,*,+12,+12", tooLong});
  ASSERT_EQ(fixed.set.size(), 2u);
  EXPECT_EQ(fixed.set[0], "*,Ctrl,7,7,*,*,n,*,*,*,*,12,12");
  EXPECT_EQ(fixed.set[1], tooLong);
  // The set stays unclean because the long rule is carried over, not mended; its warning must be
  // among what is left.
  EXPECT_FALSE(fixed.clean);
  bool toldLength = false;
  for (const std::string& line : fixed.left)
    toldLength |= line.find("the text is " + std::to_string(tooLong.size())) != std::string::npos;
  EXPECT_TRUE(toldLength);
  const std::vector<rulecheck::ChangedPin> changed =
      rulecheck::ChangedPins({"*,Ctrl,7,7,*,*,n,*,*,*,*,+12,+12", tooLong}, fixed.set);
  // Only the rewritten +12 pins count as a change, at 0-based rule 0.
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].rule, 0);
}

TEST(LongText, RuleLinesOfAnyLengthAreReadAsTyped) {
  const std::string longRule = kDiscard + std::string(1 << 20, 'x');
  // Comment lines vanish, indented or not, a lone dash becomes an empty rule, line ends are
  // stripped, and the last line needs none.
  const std::string file = "# " + std::string(1 << 20, 'c') + "\r\n" + longRule + "\r\n  -  \n" +
                           "\t# indented\n" + kDiscard;
  EXPECT_EQ(rulecheck::ReadRuleLines(std::string_view(file)), (Texts{longRule, "", kDiscard}));
  std::istringstream stream(file);
  EXPECT_EQ(rulecheck::ReadRuleLines(stream), (Texts{longRule, "", kDiscard}));
}

}  // namespace
