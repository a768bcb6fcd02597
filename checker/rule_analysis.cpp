#include "checker/rule_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "checker/loaded_mapper.h"
#include "checker/message_blocks.h"
#include "checker/note_troubles.h"
#include "checker/rule_table.h"
#include "mapper/data_range.h"

namespace rulecheck {
namespace {

// A rule's range cuts a data byte at most twice.
constexpr int kMostCuts = 2 * mapper::kRuleCount + 1;
// Rule k's boxes: those it fires on, then those each earlier rule j takes.
constexpr int kListsARule = mapper::kRuleCount + 1;

// Bit k of each entry: rule k's test of that one field lets the value through.
// A rule catches a message when all four of its field tests do, so the rules
// that catch a block are the AND of its type's, channel's and cuts' entries.
struct FieldCatches {
  std::array<uint16_t, kChannelTypeCount> byType{};
  std::array<uint16_t, kChannels> byChannel{};
  std::vector<uint16_t> byCut1;
  std::vector<uint16_t> byCut2;
  uint16_t stops = 0;  // the rules that end the scan when they fire
  // The cuts of the second byte that rule k lets through, first to last: one
  // stretch, as its range is one (none where low is above high).
  std::array<int8_t, mapper::kRuleCount> low2{};
  std::array<int8_t, mapper::kRuleCount> high2{};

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
      low2[k] = static_cast<int8_t>(cuts2.Count());
      high2[k] = -1;
      for (int c = 0; c < cuts2.Count(); ++c) {
        if (!mapper::InDataRange(cuts2.Range(c).low, r.inData2Low, r.inData2High)) continue;
        byCut2[c] |= bit;
        low2[k] = std::min(low2[k], static_cast<int8_t>(c));
        high2[k] = static_cast<int8_t>(c);
      }
      if (table.Stops(k)) stops |= bit;
    }
  }

  // Bit k: rule k catches some channel message, each of its tests passing some value.
  uint16_t Catching() const {
    const auto any = [](const auto& entries) {
      uint16_t passing = 0;
      for (const uint16_t e : entries) passing |= e;
      return passing;
    };
    return any(byType) & any(byChannel) & any(byCut1) & any(byCut2);
  }

  // Of a rule j that catches some message: bit k where rule k misses one of
  // them. A message made of values that j lets through, one of which k does
  // not, is such a message; the tests are of one field each.
  uint16_t MissingFrom(int j) const {
    unsigned missing = 0;
    const auto field = [&](const auto& entries) {
      for (const uint16_t e : entries) {
        if (e >> j & 1) missing |= ~e;
      }
    };
    field(byType);
    field(byChannel);
    field(byCut1);
    field(byCut2);
    return static_cast<uint16_t>(missing);
  }
};

// A stretch of cuts of the second byte on which a rule has one outcome in a
// row of blocks: it fires (takenBy -1), or rule takenBy stops the scan first.
struct Run {
  int8_t rule;
  int8_t takenBy;
  int8_t low;  // cuts of the second byte
  int8_t high;
};

// The runs of each rule caught in a row of blocks (one type, channel and cut
// of the first byte), rule by rule, each along the second byte. Rule k's
// outcome at a cut is the first earlier stopping rule caught there, so along
// the row it changes only where such a rule's range begins or ends: the row
// is kept as stretches, each with its first stopper, and a stopping rule
// splits the stretches where none stops yet. The r-th rule caught meets at
// most 2r - 1 stretches, so a row of m rules costs at most m² steps and
// makes at most m² runs.
void RunsOfRow(const FieldCatches& field, unsigned caught, int cuts2, std::vector<Run>& runs) {
  struct Stretch {
    int8_t low;
    int8_t high;
    int8_t firstStopper;
  };
  std::array<Stretch, kMostCuts> stretches{};
  std::array<Stretch, kMostCuts> split{};
  int count = 1;
  stretches[0] = {0, static_cast<int8_t>(cuts2 - 1), -1};
  for (; caught != 0; caught &= caught - 1) {
    const int k = std::countr_zero(caught);
    const int8_t low = field.low2[k];
    const int8_t high = field.high2[k];
    const bool stops = (field.stops >> k & 1) != 0;
    CheckSteps() += static_cast<uint64_t>(count);
    int made = 0;
    for (int s = 0; s < count; ++s) {
      const Stretch at = stretches[s];
      if (at.high < low || at.low > high) {
        split[made++] = at;
        continue;
      }
      const int8_t from = std::max(at.low, low);
      const int8_t to = std::min(at.high, high);
      runs.push_back({static_cast<int8_t>(k), at.firstStopper, from, to});
      if (!stops || at.firstStopper >= 0) {
        split[made++] = at;
        continue;
      }
      if (at.low < from) split[made++] = {at.low, static_cast<int8_t>(from - 1), -1};
      split[made++] = {from, to, static_cast<int8_t>(k)};
      if (at.high > to) split[made++] = {static_cast<int8_t>(to + 1), at.high, -1};
    }
    std::copy_n(split.begin(), made, stretches.begin());
    count = made;
  }
}

// A rule's runs of one outcome joined along the first byte.
struct FirstByteBox {
  Run run;      // its cuts of the second byte
  int8_t low1;  // its cuts of the first byte
  int8_t high1;
};

// The reach of every rule, its boxes joined in the order they are made:
// along the second byte as the runs of a row, along the first byte where the
// next row has the same run, along the channels where the next channel has
// the same box. These are the joins that merging the blocks (the tests' MergedBoxes,
// along each range in turn, twice round) makes of them: a box joins only one
// that agrees in every other range, so once the runs are whole along the
// second byte, the rows along the first and the channels along theirs, no
// further join finds a neighbour. Each type's boxes are made channel by
// channel, each channel's row by row and each row's by its cuts, so every
// rule's boxes come out in the order of where they begin.
class ReachFinder {
 public:
  explicit ReachFinder(const RuleTable& table)
      : m_cuts1(table, 1),
        m_cuts2(table, 2),
        m_field(table, m_cuts1, m_cuts2),
        m_tried(table.Tried()),
        m_lists(static_cast<size_t>(m_tried) * kListsARule),
        m_channelSlots(static_cast<size_t>(m_tried) * static_cast<size_t>(m_cuts1.Count()) *
                       static_cast<size_t>(m_cuts2.Count())) {
    for (int c = 0; c < m_cuts1.Count(); ++c) m_ranges1.push_back(m_cuts1.Range(c));
    for (int c = 0; c < m_cuts2.Count(); ++c) m_ranges2.push_back(m_cuts2.Range(c));
  }

  std::vector<RuleReach> Find(size_t ruleCount) {
    for (int t = 0; t < kChannelTypeCount; ++t) {
      // Neighbouring channels that the same rules catch make the same boxes.
      int first = 0;
      for (int channel = 0; channel < kChannels; ++channel) {
        ++CheckSteps();
        const uint16_t rules = m_field.byType[t] & m_field.byChannel[channel];
        if (channel + 1 == kChannels ||
            (m_field.byType[t] & m_field.byChannel[channel + 1]) != rules) {
          if (rules != 0) JoinAlongChannels(t, first, channel, rules);
          first = channel + 1;
        }
      }
    }
    std::vector<RuleReach> reach(ruleCount);
    const uint16_t catching = m_field.Catching();
    std::array<uint16_t, mapper::kRuleCount> missing{};
    for (int j = 0; j < m_tried; ++j) {
      CheckSteps() += static_cast<uint64_t>(kChannelTypeCount + kChannels) + m_field.byCut1.size() +
                      m_field.byCut2.size();
      missing[j] = m_field.MissingFrom(j);
    }
    for (int k = 0; k < m_tried; ++k) {
      reach[k].catchesAny = (catching >> k & 1) != 0;
      reach[k].fires = std::move(List(k, -1));
      for (int j = 0; j < k; ++j) {
        std::vector<MessageBox>& boxes = List(k, j);
        if (boxes.empty()) continue;
        reach[k].taken.push_back({j, std::move(boxes), (missing[j] >> k & 1) == 0});
      }
    }
    return reach;
  }

 private:
  size_t ListIndex(const Run& run) const {
    return static_cast<size_t>(run.rule * kListsARule + run.takenBy + 1);
  }
  std::vector<MessageBox>& List(int rule, int takenBy) {
    return m_lists[static_cast<size_t>(rule * kListsARule + takenBy + 1)];
  }

  // The boxes of the channels first to last, which the same rules catch:
  // each of the rows' boxes joins the one of the channel before that has the
  // same ranges, or begins a box of its own.
  void JoinAlongChannels(int t, int first, int last, uint16_t rules) {
    JoinAlongFirstByte(rules);
    const int32_t type = ChannelType(t);
    for (const FirstByteBox& made : m_firstByteBoxes) {
      ++CheckSteps();
      const MessageBox box{type,
                           first,
                           last,
                           m_ranges1[made.low1].low,
                           m_ranges1[made.high1].high,
                           m_ranges2[made.run.low].low,
                           m_ranges2[made.run.high].high};
      // Where this rule's box beginning at these cuts went last: a box
      // another type or channel left there does not end just before `first`.
      Slot& slot = m_channelSlots[(static_cast<size_t>(made.run.rule) *
                                       static_cast<size_t>(m_cuts1.Count()) +
                                   static_cast<size_t>(made.low1)) *
                                      static_cast<size_t>(m_cuts2.Count()) +
                                  static_cast<size_t>(made.run.low)];
      std::vector<MessageBox>& list = m_lists[ListIndex(made.run)];
      if (slot.list == ListIndex(made.run) && slot.index < list.size()) {
        MessageBox& before = list[slot.index];
        if (before.type == type && before.channelHigh + 1 == first &&
            before.data1High == box.data1High && before.data2High == box.data2High) {
          before.channelHigh = last;
          continue;
        }
      }
      slot = {ListIndex(made.run), list.size()};
      list.push_back(box);
    }
  }

  // The runs of the rows of one channel (all the same for the channels
  // that `rules` catch), each joined along the first byte with the same run
  // of the row before. Neighbouring rows that the same rules catch have the
  // same runs, so a row's runs are made only where the rules caught change.
  void JoinAlongFirstByte(uint16_t rules) {
    m_firstByteBoxes.clear();
    const int cuts1 = m_cuts1.Count();
    int first = 0;
    for (int c1 = 0; c1 < cuts1; ++c1) {
      ++CheckSteps();
      const uint16_t caught = rules & m_field.byCut1[c1];
      if (c1 + 1 < cuts1 && (rules & m_field.byCut1[c1 + 1]) == caught) continue;
      if (caught != 0) JoinRows(caught, static_cast<int8_t>(first), static_cast<int8_t>(c1));
      first = c1 + 1;
    }
  }

  // The rows first to last, which the same rules catch.
  void JoinRows(uint16_t caught, int8_t first, int8_t last) {
    m_runs.clear();
    RunsOfRow(m_field, caught, m_cuts2.Count(), m_runs);
    for (const Run& run : m_runs) {
      ++CheckSteps();
      size_t& slot = m_rowSlots[static_cast<size_t>(run.rule)][static_cast<size_t>(run.low)];
      if (slot < m_firstByteBoxes.size()) {
        FirstByteBox& before = m_firstByteBoxes[slot];
        if (before.run.rule == run.rule && before.run.takenBy == run.takenBy &&
            before.run.low == run.low && before.run.high == run.high && before.high1 + 1 == first) {
          before.high1 = last;
          continue;
        }
      }
      slot = m_firstByteBoxes.size();
      m_firstByteBoxes.push_back({run, first, last});
    }
  }

  struct Slot {
    size_t list = 0;
    size_t index = SIZE_MAX;
  };

  const DataCuts m_cuts1;
  const DataCuts m_cuts2;
  const FieldCatches m_field;
  const int m_tried;
  std::vector<ValueRange> m_ranges1;
  std::vector<ValueRange> m_ranges2;
  // Per rule, the boxes it fires on (list 0) and those rule j takes (list j + 1).
  std::vector<std::vector<MessageBox>> m_lists;
  std::vector<Run> m_runs;
  std::vector<FirstByteBox> m_firstByteBoxes;
  // Per rule and first cut of the second byte: the box of m_firstByteBoxes
  // its run there went into last.
  std::array<std::array<size_t, kMostCuts>, mapper::kRuleCount> m_rowSlots{};
  // Per rule and first cuts of both bytes: the box its row's box there went into last.
  std::vector<Slot> m_channelSlots;
};

std::vector<RuleReach> FindReach(const RuleTable& table, size_t ruleCount) {
  return ReachFinder(table).Find(ruleCount);
}

}  // namespace

RuleAnalysis AnalyseRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule) {
  const RuleTable table(rules, highestRule);
  // The table works out what each rule sends for every source byte, both data
  // bytes (RuleTable::Outgoing): a step a rule and value, as the rest is counted.
  CheckSteps() += rules.size() * 256;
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
