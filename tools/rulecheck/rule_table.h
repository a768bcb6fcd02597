// The module's rule table as the checker reasons about it: which rules a
// channel message fires, in the engine's order, and what each of them sends.
// The four tests and the scan follow the mapping engine; the outgoing bytes
// come from the engine's own plan and scaling (PlanRule, ScalePrepared). The
// brute-force test plays every channel message through the real module and
// compares, so this stays the engine's twin.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mapping_rule.h"
#include "rule_plan.h"
#include "se_abi.h"

namespace rulecheck {

// The messages rules can catch: seven types (0x80 to 0xE0), sixteen channels,
// data bytes 0 to 127. System messages are never tried.
inline constexpr int kChannelTypes = 7;
inline constexpr int32_t kFirstChannelType = 0x80;
inline constexpr int kChannels = 16;
inline constexpr int kDataValues = 128;

inline constexpr int32_t ChannelType(int typeIndex) { return kFirstChannelType + 16 * typeIndex; }

struct ChannelMessage {
  int32_t type;  // 0x80 to 0xE0
  int32_t channel;
  int32_t data1;
  int32_t data2;
};

PackedMidi Packed(const ChannelMessage& m);
ChannelMessage PartsOf(PackedMidi message);

// What one message makes the module do.
struct Outcome {
  static constexpr int kMostSent = mapper::kRuleCount + 1;
  uint16_t fired = 0;  // bit k: rule k was reached and fired (a Discard rule too)
  bool passes = true;  // the incoming message goes on, last
  int sentCount = 0;
  std::array<PackedMidi, kMostSent> sent{};
  std::array<int8_t, kMostSent> sender{};  // rule index, or -1 for the incoming message
};

class RuleTable {
 public:
  // rules[k] is rule k as the module holds it; rules above highestRule are not tried.
  RuleTable(const std::vector<mapper::MappingRule>& rules, int32_t highestRule);

  int Tried() const { return m_tried; }  // rules 0 to Tried()-1 are tried
  const mapper::MappingRule& Rule(int k) const { return m_rules[k]; }

  // The rule's four tests, whatever earlier rules do.
  bool Catches(int k, const ChannelMessage& m) const;
  // Discard, or n in field 7: the scan ends at the rule when it fires.
  bool Stops(int k) const;
  // What rule k sends for a message it fires on (not for a Discard rule).
  PackedMidi Rewrite(int k, const ChannelMessage& m) const;
  // The status byte rule k sends for messages of this type and channel: the
  // data bytes never reach it.
  uint32_t SentStatus(int k, int32_t type, int32_t channel) const;

  Outcome Play(const ChannelMessage& m) const;
  uint16_t Fired(const ChannelMessage& m) const;

 private:
  std::vector<mapper::MappingRule> m_rules;
  std::vector<mapper::RulePlan> m_plans;
  int m_tried;
};

}  // namespace rulecheck
