/*
 * Splits one data byte's values at the bounds of a table's tried rules, and tests messages against
 * blocks.
 */
#include "checker/message_blocks.h"

#include <algorithm>

namespace rulecheck {
namespace {

using mapper::kWildcard;

void AddCut(std::vector<int>& starts, int64_t start) {
  // 0 is already a start, and a range ending at 127 gives 128, past the last value.
  if (start > 0 && start < kDataValues) starts.push_back(static_cast<int>(start));
}

}  // namespace

DataCuts::DataCuts(const RuleTable& table, int position) : m_starts{0} {
  for (int k = 0; k < table.Tried(); ++k) {
    const mapper::MappingRule& r = table.Rule(k);
    const int32_t low = position == 1 ? r.inData1Low : r.inData2Low;
    const int32_t high = position == 1 ? r.inData1High : r.inData2High;
    // A range of 60 to 72 adds 60 and 73, giving cuts 0-59, 60-72 and 73-127.
    if (low != kWildcard) AddCut(m_starts, low);
    if (high != kWildcard) AddCut(m_starts, int64_t{high} + 1);
  }
  std::sort(m_starts.begin(), m_starts.end());
  // A repeated start would make an empty cut, its high one below its low.
  m_starts.erase(std::unique(m_starts.begin(), m_starts.end()), m_starts.end());
  for (int cut = 0; cut < Count(); ++cut) {
    for (int value = Range(cut).low; value <= Range(cut).high; ++value) m_cutOf[value] = cut;
  }
}

bool BoxHolds(const MessageBox& box, const ChannelMessage& m) {
  return box.type == m.type && m.channel >= box.channelLow && m.channel <= box.channelHigh &&
         m.data1 >= box.data1Low && m.data1 <= box.data1High && m.data2 >= box.data2Low &&
         m.data2 <= box.data2High;
}

}  // namespace rulecheck
