/*
 * Answers which rules a channel message fires and what is sent for it, without playing it through
 * the module. The constructor turns the rules into bit masks per field value and, if asked, tables
 * of outgoing bytes. Caught ANDs four masks, FiredOf cuts the result at the first stopping rule,
 * ScanOf lists the senders, and Run rewrites the message for each of them from the outgoing
 * tables.
 */
#include "checker/rule_table.h"

#include <algorithm>
#include <bit>
#include <tuple>

#include "mapper/data_range.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;

}  // namespace

// m_tried is worked out in 64 bits so that adding 1 to the largest highestRule does not overflow;
// -1 means no rule is tried, and 9 with three rules given means 3.
RuleTable::RuleTable(const std::vector<mapper::MappingRule>& rules, int32_t highestRule, Use use)
    : m_rules(rules),
      m_tried(static_cast<int>(std::clamp<int64_t>(
          int64_t{highestRule} + 1, 0, std::min<int64_t>(rules.size(), mapper::kRuleCount)))) {
  for (int k = 0; k < m_tried; ++k) {
    const mapper::MappingRule& r = m_rules[k];
    const auto bit = static_cast<uint16_t>(1u << k);
    for (size_t t = 0; t < m_byType.size(); ++t) {
      if (mapper::TypeFits(r, static_cast<int32_t>(0x80 + 0x10 * t))) m_byType[t] |= bit;
    }
    for (int c = 0; c < kChannels; ++c) {
      if (r.inChannel == c || r.inChannel == kWildcard) m_byChannel[c] |= bit;
    }
    for (const auto& [byValue, low, high] : {std::tuple{&m_byData1, r.inData1Low, r.inData1High},
                                             std::tuple{&m_byData2, r.inData2Low, r.inData2High}}) {
      // The values InDataRange lets through: 129 leaves a side open.
      const int from = low == kWildcard ? 0 : std::clamp(low, 0, kDataValues);
      // A range that misses 0 to 127 leaves from above to and sets no bit: a low of 200 starts at
      // 128, a high of -5 ends at -1.
      const int to = high == kWildcard ? kDataValues - 1 : std::clamp(high, -1, kDataValues - 1);
      for (int x = from; x <= to; ++x) (*byValue)[x] |= bit;
      CheckSteps() += static_cast<uint64_t>(std::max(0, to - from + 1));
    }
    CheckSteps() += m_byType.size() + kChannels;
    if (Stops(k)) m_stops |= bit;
    if (r.outType == mapper::kTypeDiscard) m_discards |= bit;
  }
  // After this return m_outgoing is empty, so Rewrite, OutgoingOf and FirstBytesAlike must not be
  // called.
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
    CheckSteps() += kDataValues;  // the bytes that end a velocity, below
    out.data1NoByteBefore[0] = 0;
    out.data2EndsIn = {};
    for (int32_t x = 0; x < kDataValues; ++x) {
      const bool noByte = out.data1[x] < 0 || out.data1[x] > 0xFF;
      // A running count, so that a range takes one subtraction: if only sources 126 and 127 give
      // no byte, entries 126, 127 and 128 are 0, 1 and 2, and sources 120 to 127 hold 2 - 0.
      out.data1NoByteBefore[x + 1] = static_cast<uint8_t>(out.data1NoByteBefore[x] + noByte);
      // kData2Endings[e] is the byte e - 1.
      const uint32_t e = (static_cast<uint32_t>(out.data2[x]) + 1) & 0xFF;
      // For x = 70 and data2 = -1, e is 0 (the ending 0xFF) and bit 6 of word 1 is set.
      if (e < kData2Endings.size()) out.data2EndsIn[e][x / 64] |= uint64_t{1} << (x % 64);
    }
  }
}

bool RuleTable::Catches(int k, const ChannelMessage& m) const {
  ++CheckSteps();
  const mapper::MappingRule& r = m_rules[k];
  return mapper::TypeFits(r, m.type) && mapper::CatchesOnItsType(r, m.channel, m.data1, m.data2);
}

// Any passThrough other than kPassNo lets the scan go on, not just kPassYes.
bool RuleTable::Stops(int k) const {
  return m_rules[k].outType == mapper::kTypeDiscard || m_rules[k].passThrough == mapper::kPassNo;
}

bool RuleTable::FirstBytesAlike(int k, int j) const {
  const Outgoing& a = m_outgoing[k];
  const Outgoing& b = m_outgoing[j];
  return a.data1FromSecond == b.data1FromSecond && a.data1 == b.data1;
}

uint16_t RuleTable::Caught(const ChannelMessage& m) const {
  // The masks are indexed directly, so the type must have an empty low nibble and each field be in
  // range; 0xB0 reads m_byType[3].
  const bool inTables = m.type >= 0x80 && m.type <= 0xE0 && (m.type & 0x0F) == 0 &&
                        m.channel >= 0 && m.channel < kChannels && m.data1 >= 0 &&
                        m.data1 < kDataValues && m.data2 >= 0 && m.data2 < kDataValues;
  if (!inTables) {  // beyond the tables: each rule tested
    uint16_t caught = 0;
    for (int k = 0; k < m_tried; ++k) {
      if (Catches(k, m)) caught = static_cast<uint16_t>(caught | 1u << k);
    }
    return caught;
  }
  return m_byType[(m.type - 0x80) >> 4] & m_byChannel[m.channel] & m_byData1[m.data1] &
         m_byData2[m.data2];
}

Scan RuleTable::ScanOf(const ChannelMessage& m) const {
  Scan scan;
  // With rules 1, 2 and 4 caught and rule 2 stopping, fired is 0b00110; if rule 2 is a Discard
  // rule, only rule 1 sends.
  scan.fired = FiredOf(Caught(m));
  scan.passes = (scan.fired & m_stops) == 0;
  for (uint16_t sending = scan.fired & ~m_discards; sending != 0; sending &= sending - 1)
    scan.sender[scan.senders++] = static_cast<int8_t>(std::countr_zero(sending));
  ++CheckSteps();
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
  // With no rule fired this is the whole outcome; otherwise it follows the senders, in the one
  // place kMostSent has beyond the rule count.
  if (scan.passes) {
    out.sender[out.sentCount] = -1;
    out.sent[out.sentCount++] = Packed(m);
  }
  return out;
}

uint16_t RuleTable::Fired(const ChannelMessage& m) const { return FiredOf(Caught(m)); }

}  // namespace rulecheck
