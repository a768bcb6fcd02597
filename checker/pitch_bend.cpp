/*
 * Works out, for a single rule, which incoming types it turns into Pitch Bends and which two data
 * bytes then go out. BendSender keeps the rule as the sole entry of a RuleTable, hence index 0
 * throughout, and takes statuses and byte mappings from there. Types() decides from ranges alone,
 * For() rewrites one message, and Moved() and Rest() build example messages from kSources.
 */
#include "checker/pitch_bend.h"

#include <algorithm>

#include "mapper/data_range.h"
#include "mapper/message_types.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;

// clang-format off
constexpr BendSource kSources[] = {
  // type                          moving rest anchor
    {mapper::kTypeNoteOff,         2,     0,   60},  // a key released at any velocity
    {mapper::kTypeNoteOn,          2,     0,   60},  // velocity 0: the key released
    {mapper::kTypeKeyPressure,     2,     0,   60},  // Polyphonic Key Pressure
    {mapper::kTypeControlChange,   2,     0,   1},   // the modulation wheel
    {mapper::kTypeProgramChange,   1,     -1,  0},   // no second byte; no rest
    {mapper::kTypeChannelPressure, 1,     0,   0},   // Channel Pressure: no second byte
    {mapper::kTypePitchBend,       2,     64,  0},   // 8192: LSB 0, MSB 64
};
// clang-format on

// The data bytes a range lets through, as a closed range within 0 to 127.
struct Caught {
  int32_t low;
  int32_t high;
  bool Empty() const { return low > high; }
};

// Clamping stops one step outside the data bytes, so a range wholly beyond them stays beyond: 200
// to 300 becomes 128 to 128, which Within() empties against 0 to 127. Clamped to 127 it would seem
// to catch 127.
Caught CaughtOf(int32_t low, int32_t high) {
  return {low == kWildcard ? 0 : std::clamp(low, -1, 128),
          high == kWildcard ? 127 : std::clamp(high, -1, 128)};
}

Caught Within(Caught a, Caught b) { return {std::max(a.low, b.low), std::min(a.high, b.high)}; }

constexpr Caught kDataBytes{0, 127};

}  // namespace

const BendSource& BendSourceOf(int32_t type) {
  for (const BendSource& source : kSources) {
    if (source.type == type) return source;
  }
  // An unknown type gets the Note Off row, so a caller that must tell compares source.type, as
  // Rest() does.
  return kSources[0];
}

BendSender::BendSender(const mapper::MappingRule& rule)
    : m_table({rule}, 0),
      m_channel(rule.inChannel >= 0 && rule.inChannel < kChannels ? rule.inChannel : 0) {}

std::vector<int32_t> BendSender::Types() const {
  const mapper::MappingRule& r = Rule();
  std::vector<int32_t> types;
  // For a channel that is neither * nor 0 to 15, m_channel holds 0, which the rule does not catch,
  // so it must be turned away before a status is built.
  if (r.outType == mapper::kTypeDiscard ||
      (r.inChannel != kWildcard && (r.inChannel < 0 || r.inChannel >= kChannels))) {
    return types;
  }
  for (int t = 0; t < kChannelTypeCount; ++t) {
    const int32_t type = ChannelType(t);
    if (!mapper::TypeFits(r, type)) continue;
    const mapper::MessageType* row = mapper::FindMessageType(type);
    // A type without a second byte carries 0 there: a second range of 1 to 127 leaves 1 to 0,
    // which is empty, and the type drops out.
    const Caught second = row && row->hasSecondByte ? kDataBytes : Caught{0, 0};
    if (Within(CaughtOf(r.inData1Low, r.inData1High), kDataBytes).Empty() ||
        Within(CaughtOf(r.inData2Low, r.inData2High), second).Empty()) {
      continue;
    }
    if ((m_table.SentStatus(0, type, m_channel) & 0xF0) == mapper::kTypePitchBend)
      types.push_back(type);
  }
  return types;
}

std::optional<SentBend> BendSender::For(const ChannelMessage& m) const {
  const mapper::MappingRule& r = Rule();
  if (r.outType == mapper::kTypeDiscard || !m_table.Catches(0, m) ||
      (m_table.SentStatus(0, m.type, m.channel) & 0xF0) != mapper::kTypePitchBend) {
    return std::nullopt;
  }
  const RuleTable::Outgoing& out = m_table.OutgoingOf(0);
  const auto source = [&](bool fromSecond) { return (fromSecond ? m.data2 : m.data1) & 0xFF; };
  // A status beyond a byte carries into the first data byte, as the sum is packed.
  const auto carry = static_cast<int32_t>(m_table.FullStatus(0, m.type, m.channel) >> 8);
  // Unsigned addition wraps where signed overflow would be undefined. A full status of 0x1E0
  // carries 1, so a first byte of 10 goes out as 11.
  return SentBend{
      static_cast<int32_t>(static_cast<uint32_t>(out.data1[source(out.data1FromSecond)]) +
                           static_cast<uint32_t>(carry)),
      out.data2[source(out.data2FromSecond)]};
}

bool BendSender::Swaps() const {
  const RuleTable::Outgoing& out = m_table.OutgoingOf(0);
  return out.data1FromSecond && !out.data2FromSecond;
}

ChannelMessage BendSender::Moved(int32_t type, int32_t value) const {
  if (type == mapper::kTypePitchBend) return {type, m_channel, value & 0x7F, (value >> 7) & 0x7F};
  const BendSource& source = BendSourceOf(type);
  if (source.moving == 1) return {type, m_channel, value, 0};
  // The key or controller played: the usual one where the rule catches it.
  const mapper::MappingRule& r = Rule();
  const Caught anchors = Within(CaughtOf(r.inData1Low, r.inData1High), kDataBytes);
  // std::clamp needs low <= high, hence the test for empty first. A rule catching controllers 7 to
  // 10 gets 7 here, not the usual 1.
  const int32_t anchor =
      anchors.Empty() ? source.anchor : std::clamp(source.anchor, anchors.low, anchors.high);
  return {type, m_channel, anchor, value};
}

std::optional<ChannelMessage> BendSender::Rest(int32_t type) const {
  const BendSource& source = BendSourceOf(type);
  if (source.type != type || source.rest < 0) return std::nullopt;
  // A swapping rule expects the centre as 64, 0: 8192 >> 7 is 64, which Moved() puts in the first
  // byte with 0 in the second.
  ChannelMessage rest = type == mapper::kTypePitchBend
                            ? Moved(type, Swaps() ? kBendRest >> 7 : kBendRest)
                            : Moved(type, source.rest);
  if (!m_table.Catches(0, rest)) return std::nullopt;
  return rest;
}

std::optional<SentBend> RuleBendResult(const mapper::MappingRule& rule, int32_t bend,
                                       int32_t channel) {
  return BendSender(rule).For({mapper::kTypePitchBend, channel, bend & 0x7F, (bend >> 7) & 0x7F});
}

// With a full bend of 2 semitones, 4096 steps give 4096 * 2 * 100 / 8192 = 100 cents; a negative
// change gives negative cents.
double BendCents(int64_t steps, int semitones) {
  return static_cast<double>(steps) * semitones * 100.0 / kBendRest;
}

}  // namespace rulecheck
