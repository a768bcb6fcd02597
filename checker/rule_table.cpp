#include "checker/rule_table.h"

#include <algorithm>

#include "mapper/data_range.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;

}  // namespace

RuleTable::RuleTable(const std::vector<mapper::MappingRule>& rules, int32_t highestRule, Use use)
    : m_rules(rules),
      m_tried(static_cast<int>(std::clamp<int64_t>(
          int64_t{highestRule} + 1, 0, std::min<int64_t>(rules.size(), mapper::kRuleCount)))) {
  if (use == Use::kMatching) return;
  for (const mapper::MappingRule& rule : m_rules) {
    const mapper::RulePlan plan = mapper::PlanRule(rule);
    Outgoing& out = m_outgoing.emplace_back();
    out.data1FromSecond = plan.data1.fromSecond;
    out.data2FromSecond = plan.data2.fromSecond;
    for (int32_t x = 0; x < 256; ++x) {
      out.data1[x] = mapper::ScalePrepared(plan.data1.scaling, x);
      out.data2[x] = mapper::ScalePrepared(plan.data2.scaling, x);
    }
    out.data1NoByteBefore[0] = 0;
    out.data2EndsIn = {};
    for (int32_t x = 0; x < kDataValues; ++x) {
      const bool noByte = out.data1[x] < 0 || out.data1[x] > 0xFF;
      out.data1NoByteBefore[x + 1] = static_cast<uint8_t>(out.data1NoByteBefore[x] + noByte);
      for (size_t e = 0; e < kData2Endings.size(); ++e) {
        if (static_cast<uint32_t>(out.data2[x] & 0xFF) == kData2Endings[e])
          out.data2EndsIn[e][x / 64] |= uint64_t{1} << (x % 64);
      }
    }
  }
}

bool RuleTable::Catches(int k, const ChannelMessage& m) const {
  ++CheckSteps();
  const mapper::MappingRule& r = m_rules[k];
  return mapper::TypeFits(r, m.type) && mapper::CatchesOnItsType(r, m.channel, m.data1, m.data2);
}

bool RuleTable::Stops(int k) const {
  return m_rules[k].outType == mapper::kTypeDiscard || m_rules[k].passThrough == mapper::kPassNo;
}

uint32_t RuleTable::SentStatus(int k, int32_t type, int32_t channel) const {
  return static_cast<uint32_t>(FullStatus(k, type, channel)) & 0xFF;
}

int64_t RuleTable::FullStatus(int k, int32_t type, int32_t channel) const {
  const mapper::MappingRule& r = m_rules[k];
  const int32_t outType = mapper::SentType(r, type);
  const int32_t outChannel = r.outChannel == kWildcard ? channel : r.outChannel;
  return int64_t{outType} + outChannel;
}

bool RuleTable::FirstBytesAlike(int k, int j) const {
  const Outgoing& a = m_outgoing[k];
  const Outgoing& b = m_outgoing[j];
  return a.data1FromSecond == b.data1FromSecond && a.data1 == b.data1;
}

Scan RuleTable::ScanOf(const ChannelMessage& m) const {
  Scan scan;
  for (int k = 0; k < m_tried; ++k) {
    if (!Catches(k, m)) continue;
    scan.fired = static_cast<uint16_t>(scan.fired | 1u << k);
    if (m_rules[k].outType != mapper::kTypeDiscard)
      scan.sender[scan.senders++] = static_cast<int8_t>(k);
    if (Stops(k)) {
      scan.passes = false;
      break;
    }
  }
  return scan;
}

Outcome RuleTable::Run(const Scan& scan, const ChannelMessage& m) const {
  Outcome out;
  out.fired = scan.fired;
  out.passes = scan.passes;
  for (int i = 0; i < scan.senders; ++i) {
    out.sender[i] = scan.sender[i];
    out.sent[i] = Rewrite(scan.sender[i], m);
  }
  out.sentCount = scan.senders;
  if (scan.passes) {
    out.sender[out.sentCount] = -1;
    out.sent[out.sentCount++] = Packed(m);
  }
  return out;
}

uint16_t RuleTable::Fired(const ChannelMessage& m) const {
  uint16_t fired = 0;
  for (int k = 0; k < m_tried; ++k) {
    if (!Catches(k, m)) continue;
    fired = static_cast<uint16_t>(fired | 1u << k);
    if (Stops(k)) break;
  }
  return fired;
}

}  // namespace rulecheck
