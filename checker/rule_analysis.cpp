#include "checker/rule_analysis.h"

#include <array>
#include <bit>
#include <map>

#include "checker/loaded_mapper.h"
#include "checker/message_blocks.h"
#include "checker/note_troubles.h"
#include "checker/rule_table.h"
#include "mapper/data_range.h"

namespace rulecheck {
namespace {

// Bit k of each entry: rule k's test of that one field lets the value through.
// A rule catches a message when all four of its field tests do, so the rules
// that catch a block are the AND of its type's, channel's and cuts' entries.
struct FieldCatches {
  std::array<uint16_t, kChannelTypeCount> byType{};
  std::array<uint16_t, kChannels> byChannel{};
  std::vector<uint16_t> byCut1;
  std::vector<uint16_t> byCut2;
  uint16_t stops = 0;  // the rules that end the scan when they fire

  FieldCatches(const RuleTable& table, const DataCuts& cuts1, const DataCuts& cuts2)
      : byCut1(static_cast<size_t>(cuts1.Count())), byCut2(static_cast<size_t>(cuts2.Count())) {
    for (int k = 0; k < table.Tried(); ++k) {
      const mapper::MappingRule& r = table.Rule(k);
      const auto bit = static_cast<uint16_t>(1u << k);
      CheckSteps() +=
          static_cast<uint64_t>(kChannelTypeCount + kChannels) + byCut1.size() + byCut2.size();
      for (int t = 0; t < kChannelTypeCount; ++t) {
        if (mapper::TypeFits(r, ChannelType(t))) byType[t] |= bit;
      }
      for (int channel = 0; channel < kChannels; ++channel) {
        if (r.inChannel == channel || r.inChannel == mapper::kWildcard) byChannel[channel] |= bit;
      }
      for (int c = 0; c < cuts1.Count(); ++c) {
        if (mapper::InDataRange(cuts1.Range(c).low, r.inData1Low, r.inData1High)) byCut1[c] |= bit;
      }
      for (int c = 0; c < cuts2.Count(); ++c) {
        if (mapper::InDataRange(cuts2.Range(c).low, r.inData2Low, r.inData2High)) byCut2[c] |= bit;
      }
      if (table.Stops(k)) stops |= bit;
    }
  }

  // The rules reached and fired: those caught up to the first caught that stops.
  uint16_t Fired(uint16_t caught) const {
    const unsigned stopping = caught & stops;
    if (stopping == 0) return caught;
    const unsigned upTo = (stopping & (0u - stopping)) << 1;  // the bits below and the stopper
    return static_cast<uint16_t>(caught & (upTo - 1));
  }
};

// Per rule, block by block: the blocks it fires on, and those it catches but
// an earlier rule stops (the last rule that fired before the scan ended).
std::vector<RuleReach> FindReach(const RuleTable& table, size_t ruleCount) {
  const DataCuts cuts1(table, 1);
  const DataCuts cuts2(table, 2);
  const FieldCatches field(table, cuts1, cuts2);
  std::vector<RuleReach> reach(ruleCount);
  std::vector<std::vector<MessageBox>> fires(ruleCount);
  std::vector<std::map<int, std::vector<MessageBox>>> taken(ruleCount);
  // outside[j] bit k: rule j catches a message that rule k does not.
  std::vector<uint16_t> outside(ruleCount);
  // A run of neighbouring blocks along the second data byte that rule k fires
  // on (or is taken from by one rule) goes into its boxes as one: the merge
  // joins such runs first, and whole, so what it makes of them is the same.
  struct Run {
    bool fired = false;
    int stopper = 0;
    MessageBox box{};
  };
  std::vector<Run> runs(ruleCount);
  uint16_t open = 0;  // bit k: rule k's run is open
  const auto close = [&](int k) {
    Run& run = runs[static_cast<size_t>(k)];
    if (run.fired) {
      fires[k].push_back(run.box);
    } else {
      taken[k][run.stopper].push_back(run.box);
    }
    open = static_cast<uint16_t>(open & ~(1u << k));
  };
  const auto closeAll = [&](unsigned rules) {
    for (; rules != 0; rules &= rules - 1) close(std::countr_zero(rules));
  };
  std::vector<ValueRange> ranges1(static_cast<size_t>(cuts1.Count()));
  std::vector<ValueRange> ranges2(static_cast<size_t>(cuts2.Count()));
  for (int c = 0; c < cuts1.Count(); ++c) ranges1[c] = cuts1.Range(c);
  for (int c = 0; c < cuts2.Count(); ++c) ranges2[c] = cuts2.Range(c);
  for (int t = 0; t < kChannelTypeCount; ++t) {
    for (int channel = 0; channel < kChannels; ++channel) {
      const uint16_t typeAndChannel = field.byType[t] & field.byChannel[channel];
      if (typeAndChannel == 0) continue;
      for (int c1 = 0; c1 < cuts1.Count(); ++c1) {
        const uint16_t upToData2 = typeAndChannel & field.byCut1[c1];
        if (upToData2 == 0) continue;
        const ValueRange r1 = ranges1[c1];
        for (int c2 = 0; c2 < cuts2.Count(); ++c2) {
          ++CheckSteps();
          const uint16_t caught = upToData2 & field.byCut2[c2];
          closeAll(open & ~caught);
          if (caught == 0) continue;
          const uint16_t fired = field.Fired(caught);
          const int stopper = fired == 0 ? -1 : 15 - std::countl_zero(fired);
          const ValueRange r2 = ranges2[c2];
          for (unsigned rules = caught; rules != 0; rules &= rules - 1) {
            const int k = std::countr_zero(rules);
            const auto bit = 1u << k;
            Run& run = runs[static_cast<size_t>(k)];
            outside[k] = static_cast<uint16_t>(outside[k] | ~caught);
            reach[k].catchesAny = true;
            const bool firesHere = (fired & bit) != 0;
            if ((open & bit) && run.fired == firesHere && (firesHere || run.stopper == stopper)) {
              run.box.data2High = r2.high;
              continue;
            }
            if (open & bit) close(k);
            run = {firesHere,
                   stopper,
                   {ChannelType(t), channel, channel, r1.low, r1.high, r2.low, r2.high}};
            open = static_cast<uint16_t>(open | bit);
          }
        }
        closeAll(open);
      }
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
