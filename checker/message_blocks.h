// The blocks of channel messages that every rule treats alike. Along each data
// byte the values 0 to 127 are cut wherever a rule's range on that byte begins
// or ends, so within one cut the four tests of every rule give one answer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "checker/message_box.h"
#include "checker/rule_table.h"

namespace rulecheck {

struct ValueRange {
  int low;
  int high;
};

class DataCuts {
 public:
  // position 1 cuts by the rules' first-data-byte ranges, 2 by the second.
  DataCuts(const RuleTable& table, int position);
  int Count() const { return static_cast<int>(m_starts.size()); }
  ValueRange Range(int cut) const {
    const int next = cut + 1 < Count() ? m_starts[cut + 1] : kDataValues;
    return {m_starts[cut], next - 1};
  }
  int CutOf(int value) const { return m_cutOf[value]; }  // value 0 to 127

 private:
  std::vector<int> m_starts;  // ascending, from 0
  std::array<int, kDataValues> m_cutOf{};
};

// Whether `box` holds `message`.
bool BoxHolds(const MessageBox& box, const ChannelMessage& message);

}  // namespace rulecheck
