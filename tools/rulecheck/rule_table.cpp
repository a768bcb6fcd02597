/*
 * Plays a channel message through the rules in index order and records which rules fire and what
 * goes out. The constructor fixes how many rules are tried and prepares a scaling plan for each.
 * Play and Fired both scan with Catches and end at the first firing rule for which Stops holds;
 * Play also collects the bytes from Rewrite.
 */
#include "rule_table.h"

#include <algorithm>

#include "scale_data_byte.h"
#include "se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;

// Each end is open on its own, and a low end above the high end matches nothing.
bool InRange(int32_t x, int32_t low, int32_t high) {
  return (low == kWildcard || x >= low) && (high == kWildcard || x <= high);
}

}  // namespace

PackedMidi Packed(const ChannelMessage& m) {
  return SePackMidi(static_cast<uint32_t>(m.type) + static_cast<uint32_t>(m.channel), m.data1, m.data2);
}

// Status 93 becomes type 0x90 and channel 3; bits 24-31 are dropped.
ChannelMessage PartsOf(PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  return {status & 0xF0, status & 0x0F, SeMidiByte(message, 1), SeMidiByte(message, 2)};
}

// Adding 1 in 64 bits keeps the largest int32_t from overflowing, and a highestRule of -1 gives no
// tried rules. The kRuleCount limit also keeps Play inside Outcome's arrays.
RuleTable::RuleTable(const std::vector<mapper::MappingRule>& rules, int32_t highestRule)
    : m_rules(rules),
      m_tried(static_cast<int>(std::clamp<int64_t>(
          int64_t{highestRule} + 1, 0, std::min<int64_t>(rules.size(), mapper::kRuleCount)))) {
  // Plans are stored in rule order, so m_plans[k] belongs to m_rules[k].
  for (const mapper::MappingRule& rule : m_rules) m_plans.push_back(mapper::PlanRule(rule));
}

bool RuleTable::Catches(int k, const ChannelMessage& m) const {
  const mapper::MappingRule& r = m_rules[k];
  // A wildcard type catches every type but the system messages, which are never tried.
  return (r.inType == m.type || (r.inType == kWildcard && m.type != mapper::kTypeSystem)) &&
         (r.inChannel == m.channel || r.inChannel == kWildcard) &&
         InRange(m.data1, r.inData1Low, r.inData1High) &&
         InRange(m.data2, r.inData2Low, r.inData2High);
}

bool RuleTable::Stops(int k) const {
  return m_rules[k].outType == mapper::kTypeDiscard || m_rules[k].passThrough == mapper::kPassNo;
}

uint32_t RuleTable::SentStatus(int k, int32_t type, int32_t channel) const {
  const mapper::MappingRule& r = m_rules[k];
  const int32_t outType = r.outType == kWildcard ? type : r.outType;
  const int32_t outChannel = r.outChannel == kWildcard ? channel : r.outChannel;
  // Type and channel are added, not combined bitwise: 0x90 with channel 16 gives A0, another type.
  return (static_cast<uint32_t>(outType) + static_cast<uint32_t>(outChannel)) & 0xFF;
}

PackedMidi RuleTable::Rewrite(int k, const ChannelMessage& m) const {
  const mapper::MappingRule& r = m_rules[k];
  const mapper::RulePlan& plan = m_plans[k];
  const int32_t type = r.outType == kWildcard ? m.type : r.outType;
  const int32_t channel = r.outChannel == kWildcard ? m.channel : r.outChannel;
  const int32_t data1 =
      mapper::ScalePrepared(plan.data1.scaling, plan.data1.fromSecond ? m.data2 : m.data1);
  const int32_t data2 =
      mapper::ScalePrepared(plan.data2.scaling, plan.data2.fromSecond ? m.data2 : m.data1);
  // Nothing masked or clamped: values outside MIDI spill into the next bits, as the module sends
  // them.
  return SePackMidi(static_cast<uint32_t>(type) + static_cast<uint32_t>(channel), data1, data2);
}

// Every rule is tested against the incoming message, never against what an earlier rule sent. Each
// firing rule adds at most one message.
Outcome RuleTable::Play(const ChannelMessage& m) const {
  Outcome out;
  for (int k = 0; k < m_tried; ++k) {
    if (!Catches(k, m)) continue;
    out.fired = static_cast<uint16_t>(out.fired | 1u << k);
    if (m_rules[k].outType != mapper::kTypeDiscard) {
      out.sender[out.sentCount] = static_cast<int8_t>(k);
      out.sent[out.sentCount++] = Rewrite(k, m);
    }
    if (Stops(k)) {
      out.passes = false;
      return out;
    }
  }
  // Reached only when no firing rule stopped the scan, so the incoming message comes last.
  out.sender[out.sentCount] = -1;
  out.sent[out.sentCount++] = Packed(m);
  return out;
}

uint16_t RuleTable::Fired(const ChannelMessage& m) const {
  uint16_t fired = 0;
  for (int k = 0; k < m_tried; ++k) {
    if (!Catches(k, m)) continue;
    // The bit is set before the stop test, so the stopping rule counts as fired.
    fired = static_cast<uint16_t>(fired | 1u << k);
    if (Stops(k)) break;
  }
  return fired;
}

}  // namespace rulecheck
