#include "checker/rule_analysis.h"

#include <bit>
#include <map>

#include "checker/loaded_mapper.h"
#include "checker/message_blocks.h"
#include "checker/note_troubles.h"
#include "checker/rule_table.h"

namespace rulecheck {
namespace {

// Per rule, block by block: the blocks it fires on, and those it catches but
// an earlier rule stops (the last rule that fired before the scan ended).
std::vector<RuleReach> FindReach(const RuleTable& table, size_t ruleCount) {
  const DataCuts cuts1(table, 1);
  const DataCuts cuts2(table, 2);
  std::vector<RuleReach> reach(ruleCount);
  std::vector<std::vector<MessageBox>> fires(ruleCount);
  std::vector<std::map<int, std::vector<MessageBox>>> taken(ruleCount);
  // outside[j] bit k: rule j catches a message that rule k does not.
  std::vector<uint16_t> outside(ruleCount);
  // Channels that no rule catches by name are caught and fired on alike: the
  // lowest of them is tested, the others read its answers.
  uint16_t named = 0;
  for (int k = 0; k < table.Tried(); ++k) {
    const int32_t channel = table.Rule(k).inChannel;
    if (channel >= 0 && channel < kChannels) named = static_cast<uint16_t>(named | 1u << channel);
  }
  struct Answer {
    uint16_t fired;
    uint16_t caught;
  };
  std::vector<Answer> unnamed(static_cast<size_t>(cuts1.Count() * cuts2.Count()));
  for (int t = 0; t < kChannelTypeCount; ++t) {
    bool unnamedKnown = false;
    for (int channel = 0; channel < kChannels; ++channel) {
      const bool alike = !(named & (1u << channel));
      for (int c1 = 0; c1 < cuts1.Count(); ++c1) {
        for (int c2 = 0; c2 < cuts2.Count(); ++c2) {
          const ValueRange r1 = cuts1.Range(c1);
          const ValueRange r2 = cuts2.Range(c2);
          const ChannelMessage m{ChannelType(t), channel, r1.low, r2.low};
          Answer& known = unnamed[static_cast<size_t>(c1 * cuts2.Count() + c2)];
          Answer answer{};
          if (alike && unnamedKnown) {
            answer = known;
          } else {
            answer.fired = table.Fired(m);
            for (int k = 0; k < table.Tried(); ++k) {
              if (table.Catches(k, m))
                answer.caught = static_cast<uint16_t>(answer.caught | 1u << k);
            }
            if (alike) known = answer;
          }
          const uint16_t fired = answer.fired;
          const uint16_t caught = answer.caught;
          const int stopper = fired == 0 ? -1 : 15 - std::countl_zero(fired) + 0;
          const MessageBox box{m.type, channel, channel, r1.low, r1.high, r2.low, r2.high};
          for (int k = 0; k < table.Tried(); ++k) {
            if (caught & (1u << k)) outside[k] = static_cast<uint16_t>(outside[k] | ~caught);
          }
          for (int k = 0; k < table.Tried(); ++k) {
            if (!(caught & (1u << k))) continue;
            reach[k].catchesAny = true;
            if (fired & (1u << k)) {
              fires[k].push_back(box);
            } else {
              taken[k][stopper].push_back(box);
            }
          }
        }
      }
      unnamedKnown = unnamedKnown || alike;
    }
  }
  for (size_t k = 0; k < ruleCount; ++k) {
    reach[k].fires = MergedBoxes(std::move(fires[k]));
    for (auto& [byRule, boxes] : taken[k]) {
      reach[k].taken.push_back(
          {byRule, MergedBoxes(std::move(boxes)), (outside[byRule] & (1u << k)) == 0});
    }
  }
  return reach;
}

}  // namespace

RuleAnalysis AnalyseRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule) {
  const RuleTable table(rules, highestRule);
  RuleAnalysis analysis;
  analysis.rules = FindReach(table, rules.size());
  analysis.notes = FindNoteTroubles(table);
  return analysis;
}

RuleAnalysis AnalyseRuleTexts(const std::vector<std::string>& texts) {
  const LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    rules.push_back(module.Rule(static_cast<int32_t>(k)));
  }
  return AnalyseRules(rules, module.HighestRule());
}

uint16_t FiringRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule,
                     PackedMidi message) {
  const ChannelMessage m = PartsOf(message);
  if (m.type < ChannelType(0) || m.type == mapper::kTypeSystem) return 0;
  return RuleTable(rules, highestRule, RuleTable::Use::kMatching).Fired(m);
}

}  // namespace rulecheck
