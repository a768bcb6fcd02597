#include "checker/message_blocks.h"

#include <algorithm>
#include <bit>
#include <tuple>

namespace rulecheck {
namespace {

using mapper::kWildcard;

void AddCut(std::vector<int>& starts, int64_t start) {
  if (start > 0 && start < kDataValues) starts.push_back(static_cast<int>(start));
}

// Boxes that agree in all but one range, sorted so that neighbours along that
// range follow each other, and joined where one ends just before the next begins.
template <typename Key, typename Low, typename High>
void JoinAlong(std::vector<MessageBox>& boxes, Key key, Low low, High high) {
  std::sort(boxes.begin(), boxes.end(), [&](const MessageBox& a, const MessageBox& b) {
    return std::tuple(key(a), low(a)) < std::tuple(key(b), low(b));
  });
  std::vector<MessageBox> joined;
  for (const MessageBox& box : boxes) {
    if (!joined.empty() && key(joined.back()) == key(box) && high(joined.back()) + 1 == low(box)) {
      high(joined.back()) = high(box);
    } else {
      joined.push_back(box);
    }
  }
  boxes = std::move(joined);
}

}  // namespace

DataCuts::DataCuts(const RuleTable& table, int position) : m_starts{0} {
  for (int k = 0; k < table.Tried(); ++k) {
    const mapper::MappingRule& r = table.Rule(k);
    const int32_t low = position == 1 ? r.inData1Low : r.inData2Low;
    const int32_t high = position == 1 ? r.inData1High : r.inData2High;
    if (low != kWildcard) AddCut(m_starts, low);
    if (high != kWildcard) AddCut(m_starts, int64_t{high} + 1);
  }
  std::sort(m_starts.begin(), m_starts.end());
  m_starts.erase(std::unique(m_starts.begin(), m_starts.end()), m_starts.end());
  for (int cut = 0; cut < Count(); ++cut) {
    for (int value = Range(cut).low; value <= Range(cut).high; ++value) m_cutOf[value] = cut;
  }
}

ValueRange DataCuts::Range(int cut) const {
  const int next = cut + 1 < Count() ? m_starts[cut + 1] : kDataValues;
  return {m_starts[cut], next - 1};
}

std::vector<MessageBox> MergedBoxes(std::vector<MessageBox> boxes) {
  CheckSteps() += boxes.size() * (1 + std::bit_width(boxes.size()));  // sorted twice
  const auto alongData2 = [](const MessageBox& b) {
    return std::tuple(b.type, b.channelLow, b.channelHigh, b.data1Low, b.data1High);
  };
  const auto alongData1 = [](const MessageBox& b) {
    return std::tuple(b.type, b.channelLow, b.channelHigh, b.data2Low, b.data2High);
  };
  const auto alongChannel = [](const MessageBox& b) {
    return std::tuple(b.type, b.data1Low, b.data1High, b.data2Low, b.data2High);
  };
  // Twice round: a join along one range can make boxes joinable along another.
  for (int round = 0; round < 2; ++round) {
    JoinAlong(
        boxes, alongData2, [](const MessageBox& b) { return b.data2Low; },
        [](auto& b) -> auto& { return b.data2High; });
    JoinAlong(
        boxes, alongData1, [](const MessageBox& b) { return b.data1Low; },
        [](auto& b) -> auto& { return b.data1High; });
    JoinAlong(
        boxes, alongChannel, [](const MessageBox& b) { return b.channelLow; },
        [](auto& b) -> auto& { return b.channelHigh; });
  }
  std::sort(boxes.begin(), boxes.end(), [](const MessageBox& a, const MessageBox& b) {
    return std::tuple(a.type, a.channelLow, a.data1Low, a.data2Low) <
           std::tuple(b.type, b.channelLow, b.data1Low, b.data2Low);
  });
  return boxes;
}

bool BoxHolds(const MessageBox& box, const ChannelMessage& m) {
  return box.type == m.type && m.channel >= box.channelLow && m.channel <= box.channelHigh &&
         m.data1 >= box.data1Low && m.data1 <= box.data1High && m.data2 >= box.data2Low &&
         m.data2 <= box.data2High;
}

}  // namespace rulecheck
