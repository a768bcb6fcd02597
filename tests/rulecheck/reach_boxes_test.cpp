// Each rule's boxes, box for box and in order, against the blocks taken one
// by one: every block of messages that all rules treat alike goes to the rule
// that fires on it, or to the rule an earlier one takes it from, and each
// rule's blocks merged (MergedBoxes) are its boxes. The page draws these
// boxes as they are, so the same messages in other boxes would not do.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/message_blocks.h"
#include "checker/rule_analysis.h"
#include "checker/rule_table.h"
#include "tests/rulecheck/merged_boxes.h"

namespace rulecheck {

static std::ostream& operator<<(std::ostream& out, const MessageBox& b) {
  return out << std::hex << b.type << std::dec << " ch " << b.channelLow << "-" << b.channelHigh
             << " d1 " << b.data1Low << "-" << b.data1High << " d2 " << b.data2Low << "-"
             << b.data2High;
}

namespace {

struct BlockByBlock {
  std::vector<std::vector<MessageBox>> fires;
  std::vector<std::map<int, std::vector<MessageBox>>> taken;  // by the rule that takes them
  std::vector<std::vector<bool>> caughtAt;                    // per rule, per block
};

BlockByBlock ReachOfEachBlock(const std::vector<std::string>& texts) {
  const LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    rules.push_back(module.Rule(static_cast<int32_t>(k)));
  }
  const RuleTable table(rules, module.HighestRule(), RuleTable::Use::kMatching);
  const DataCuts cuts1(table, 1);
  const DataCuts cuts2(table, 2);
  BlockByBlock blocks;
  blocks.fires.resize(rules.size());
  blocks.taken.resize(rules.size());
  blocks.caughtAt.resize(rules.size());
  for (int t = 0; t < kChannelTypeCount; ++t) {
    for (int channel = 0; channel < kChannels; ++channel) {
      for (int c1 = 0; c1 < cuts1.Count(); ++c1) {
        for (int c2 = 0; c2 < cuts2.Count(); ++c2) {
          const ValueRange r1 = cuts1.Range(c1);
          const ValueRange r2 = cuts2.Range(c2);
          const ChannelMessage m{ChannelType(t), channel, r1.low, r2.low};
          const uint16_t fired = table.Fired(m);
          const MessageBox box{ChannelType(t), channel, channel, r1.low, r1.high, r2.low, r2.high};
          for (int k = 0; k < table.Tried(); ++k) {
            const bool caught = table.Catches(k, m);
            blocks.caughtAt[k].push_back(caught);
            if (!caught) continue;
            if (fired >> k & 1) {
              blocks.fires[k].push_back(box);
            } else {
              blocks.taken[k][15 - std::countl_zero(fired)].push_back(box);
            }
          }
        }
      }
    }
  }
  return blocks;
}

// Whether every block rule j catches, rule k catches too.
bool CatchesWithin(const BlockByBlock& blocks, int j, int k) {
  for (size_t b = 0; b < blocks.caughtAt[j].size(); ++b) {
    if (blocks.caughtAt[j][b] && !blocks.caughtAt[k][b]) return false;
  }
  return true;
}

void ExpectBoxesOfEachBlock(const std::vector<std::string>& texts) {
  const RuleAnalysis analysis = AnalyseRuleTexts(texts);
  BlockByBlock blocks = ReachOfEachBlock(texts);
  ASSERT_EQ(analysis.rules.size(), blocks.fires.size());
  for (size_t k = 0; k < analysis.rules.size(); ++k) {
    SCOPED_TRACE("rule " + std::to_string(k + 1));
    const RuleReach& reach = analysis.rules[k];
    EXPECT_EQ(reach.fires, MergedBoxes(blocks.fires[k]));
    EXPECT_EQ(reach.catchesAny, !blocks.fires[k].empty() || !blocks.taken[k].empty());
    ASSERT_EQ(reach.taken.size(), blocks.taken[k].size());
    size_t part = 0;
    for (auto& [byRule, boxes] : blocks.taken[k]) {
      const TakenPart& taken = reach.taken[part++];
      EXPECT_EQ(taken.byRule, byRule);
      EXPECT_EQ(taken.boxes, MergedBoxes(boxes));
      EXPECT_EQ(taken.exception, CatchesWithin(blocks, byRule, static_cast<int>(k)))
          << "taken by rule " << byRule + 1;
    }
  }
}

struct ReachCase {
  const char* name;
  std::vector<std::string> rules;
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class ReachBoxes : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ReachBoxes, AreTheBlocksMerged) { ExpectBoxesOfEachBlock(GetParam().rules); }

const ReachCase kCases[] = {
    // Ranges nested on both bytes, every rule stopping: each rule's outcome
    // changes at every bound of the rules inside it, row after row; two rules
    // name a channel, so the channels make three kinds of boxes.
    {"nested_ranges_two_named_channels",
     {"*,*,9,118,9,118,n,*,Ctrl,*,*,*,*", "*,*,8,119,8,119,n,*,Ctrl,*,*,*,*",
      "*,*,7,120,7,120,n,*,Ctrl,*,*,*,*", "*,*,6,121,6,121,n,*,Ctrl,*,*,*,*",
      "5,*,5,122,5,122,n,*,Ctrl,*,*,*,*", "*,*,4,123,4,123,n,*,Ctrl,*,*,*,*",
      "*,*,3,124,3,124,n,*,Ctrl,*,*,*,*", "11,*,2,125,2,125,n,*,Ctrl,*,*,*,*",
      "*,*,1,126,1,126,n,*,Ctrl,*,*,*,*", "*,*,0,127,0,127,n,*,Ctrl,*,*,*,*"}},
    // The same bounds nested in another order on the first byte, so that
    // rows next to each other share few runs.
    {"nested_apart_on_the_first_byte",
     {"*,*,3,124,9,118,n,*,*,*,*,*,*", "*,*,7,120,8,119,n,*,*,*,*,*,*",
      "*,*,0,127,7,120,n,*,*,*,*,*,*", "*,*,9,118,6,121,n,*,*,*,*,*,*",
      "*,*,5,122,5,122,y,*,*,*,*,*,*", "*,*,1,126,4,123,n,*,*,*,*,*,*"}},
    // An exception before the general case, one after it, and a Discard
    // that takes part of a later rule's catch.
    {"exceptions_and_a_discard",
     {"1,Ctrl,7,7,0,64,n,*,*,*,*,0,0", "*,Ctrl,7,7,*,*,n,*,*,*,*,*,*",
      "*,Ctrl,50,70,*,*,n,*,Discard,*,*,*,*", "2,Ctrl,*,*,*,*,n,3,*,*,*,*,*",
      "*,Ctrl,60,60,10,20,y,*,*,*,*,*,*"}},
    // Types told apart, a channel beyond 16, an empty range, an empty pin and
    // rules that go on.
    {"types_channels_and_empty_catches",
     {"*,NoteOn,*,*,1,127,y,2,*,*,*,*,*", "17,*,*,*,*,*,n,*,*,*,*,*,*",
      "*,NoteOff,20,10,*,*,n,*,*,*,*,*,*", "", "*,PitchB,*,*,*,63,n,*,*,*,*,*,*",
      "3,*,*,*,*,*,n,*,*,*,*,*,*", "*,*,*,*,*,*,y,*,*,*,*,*,*"}},
};

INSTANTIATE_TEST_SUITE_P(Sets, ReachBoxes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReachCase>& info) {
                           return info.param.name;
                         });

// Random sets whose bounds come from a few values, so that ranges meet,
// nest and share ends as often as typed sets do.
std::vector<std::string> RandomSet(std::mt19937& random) {
  const auto pick = [&](const auto& values) {
    return std::string(values[random() % std::size(values)]);
  };
  static constexpr std::array<const char*, 8> kChannelsNamed = {"*", "*", "*",  "1",
                                                                "2", "3", "16", "17"};
  static constexpr std::array<const char*, 8> kTypes = {"*",       "*",    "*",       "NoteOn",
                                                        "NoteOff", "Ctrl", "ProgChg", "PitchB"};
  static constexpr std::array<const char*, 8> kBounds = {"*",  "*",  "0",   "10",
                                                         "20", "64", "100", "127"};
  static constexpr std::array<const char*, 3> kGoesOn = {"y", "n", "n"};
  std::vector<std::string> texts(1 + random() % mapper::kRuleCount);
  for (std::string& text : texts) {
    text = pick(kChannelsNamed) + "," + pick(kTypes) + "," + pick(kBounds) + "," + pick(kBounds) +
           "," + pick(kBounds) + "," + pick(kBounds) + "," + pick(kGoesOn) + ",*," +
           (random() % 8 == 0 ? "Discard" : "*") + ",*,*,*,*";
  }
  return texts;
}

TEST(ReachBoxes, OfRandomSetsAreTheBlocksMerged) {
  std::mt19937 random(25);
  for (int n = 0; n < 150; ++n) {
    const std::vector<std::string> texts = RandomSet(random);
    std::string shown;
    for (const std::string& text : texts) shown += text + "\n";
    SCOPED_TRACE(shown);
    ExpectBoxesOfEachBlock(texts);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace rulecheck
