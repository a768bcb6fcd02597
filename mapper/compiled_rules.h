// The rules in the form the engine runs them, worked out again whenever a
// rule changes. Which rules fire on a message is three table reads (by status
// byte, by data1 and by data2), with no test of a field per rule; what a
// firing rule sends is, in the common cases, the incoming message masked and
// a constant added.
//
// Real-time safe: fixed tables, no allocation.
#pragma once

#include <cstdint>

#include "mapper/mapping_rule.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_abi.h"

namespace mapper {

// What one rule sends for a message it caught, and what it does next.
struct FiringRule {
  // The message sent is (incoming & keep) + add, plus the scaled bytes when
  // scalesBytes is set. Keep holds the status nibbles a "*" passes on and the
  // data bytes that go out as they came in; add the type, channel and
  // constant bytes the rule sets (summed as the unmasked packing sums them).
  uint32_t keep = 0;
  uint32_t add = 0;
  bool scalesBytes = false;  // a byte that only ScalePrepared works out
  bool scalesData1 = false;  // data1 by plan.data1 (keep and add hold none of it)
  bool scalesData2 = false;
  bool discards = false;  // sends nothing and stops the scan
  bool stops = false;     // sends, then stops the scan and drops the incoming message
  RulePlan plan;
};

class CompiledRules {
 public:
  // Brings rule `index`'s bits and its firing rule in step with `rule`.
  void Compile(int32_t index, const MappingRule& rule) noexcept;

  // One bit per rule index that catches `message` (every rule, tried or not).
  uint32_t Catching(PackedMidi message) const noexcept {
    const auto bits = static_cast<uint32_t>(message);
    return static_cast<uint32_t>(m_byStatus[bits & 0xFF] & m_byData1[(bits >> 8) & 0xFF] &
                                 m_byData2[(bits >> 16) & 0xFF]);
  }

  const FiringRule& Rule(int32_t index) const noexcept { return m_rules[index]; }

 private:
  // Indexed by the byte's value: the status byte catches by type and channel,
  // the data bytes by their ranges. Every byte value has its row, so any
  // message a host sends reads inside the tables.
  uint16_t m_byStatus[256] = {};
  uint16_t m_byData1[256] = {};
  uint16_t m_byData2[256] = {};
  FiringRule m_rules[kRuleCount];
};

// The bytes of `rule`'s message that only ScalePrepared works out, in place.
// Out of line: most rules have none.
uint32_t ScaledBytes(const FiringRule& rule, PackedMidi message) noexcept;

// The message `rule` sends for `message`, which it caught.
inline PackedMidi Rewritten(const FiringRule& rule, PackedMidi message) noexcept {
  uint32_t out = (static_cast<uint32_t>(message) & rule.keep) + rule.add;
  if (rule.scalesBytes) out += ScaledBytes(rule, message);
  return static_cast<PackedMidi>(out);
}

}  // namespace mapper
