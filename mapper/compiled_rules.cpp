#include "mapper/compiled_rules.h"

#include "mapper/data_range.h"
#include "se_sdk/se_midi.h"

namespace mapper {
namespace {

constexpr uint32_t kByteMask = 0xFF;

constexpr int32_t kByteValues = 256;

// Sets `bit` for the byte values InDataRange(value, low, high) lets through.
void SetRange(uint16_t (&rules)[kByteValues], uint16_t bit, int32_t low, int32_t high) noexcept {
  const int32_t first = low == kWildcard || low < 0 ? 0 : low;
  const int32_t last = high == kWildcard || high >= kByteValues ? kByteValues - 1 : high;
  for (int32_t value = first; value <= last; ++value) rules[value] |= bit;
}

// Sorts one outgoing data byte, at bit `shift` of the message, into keep and
// add where its value is the incoming byte, a constant, or the incoming byte
// plus a constant; otherwise it is left to ScalePrepared. The cases follow
// ScaleDataByte's. A byte kept in place is the incoming byte itself, which a
// firing rule has caught inside the range its scaling was prepared for: at or
// above that range's low end, and at most 255, far below the scaling's offset
// limit, so the prepared line's result is exact there too.
bool SortByte(FiringRule& fired, const OutgoingByte& byte, bool ownSource, int32_t srcLow,
              int32_t srcHigh, int32_t outLow, int32_t outHigh, int shift) noexcept {
  const uint32_t inPlace = kByteMask << shift;
  if (outLow == kWildcard || outHigh == kWildcard) {  // the incoming value
    if (!ownSource) return true;
    fired.keep |= inPlace;
    return false;
  }
  if (outLow == outHigh || (srcLow == srcHigh && srcLow != kWildcard)) {  // outLow
    fired.add += static_cast<uint32_t>(outLow) << shift;
    return false;
  }
  const PreparedScaling& s = byte.scaling;
  const bool moves = s.offsetLimit != 0 && !s.negative && s.spanMagnitude == s.width;
  if (!ownSource || !moves) return true;
  // A line of slope one: base + (x - low), wrapping as the packing does.
  fired.keep |= inPlace;
  fired.add += (static_cast<uint32_t>(s.base) - s.low) << shift;
  return false;
}

FiringRule Fired(const MappingRule& rule) noexcept {
  FiringRule fired;
  fired.plan = PlanRule(rule);
  fired.discards = rule.outType == kTypeDiscard;
  fired.stops = rule.passThrough == kPassNo;
  // Type and channel are summed, not joined, as the packing sums them.
  if (rule.outType == kWildcard) {
    fired.keep |= 0xF0;
  } else {
    fired.add += static_cast<uint32_t>(rule.outType);
  }
  if (rule.outChannel == kWildcard) {
    fired.keep |= 0x0F;
  } else {
    fired.add += static_cast<uint32_t>(rule.outChannel);
  }
  const auto sort = [&](const OutgoingByte& byte, int position, int32_t outLow, int32_t outHigh,
                        int shift) {
    const ByteSource source = SourceOfByte(rule, position);
    const bool ownSource = source.fromSecond == (position == 2);
    return SortByte(fired, byte, ownSource, source.low, source.high, outLow, outHigh, shift);
  };
  fired.scalesData1 = sort(fired.plan.data1, 1, rule.outData1Low, rule.outData1High, 8);
  fired.scalesData2 = sort(fired.plan.data2, 2, rule.outData2Low, rule.outData2High, 16);
  fired.scalesBytes = fired.scalesData1 || fired.scalesData2;
  return fired;
}

}  // namespace

void CompiledRules::Compile(int32_t index, const MappingRule& rule) noexcept {
  m_rules[index] = Fired(rule);
  const auto bit = static_cast<uint16_t>(1u << index);
  const auto others = static_cast<uint16_t>(~bit);
  for (int32_t value = 0; value < kByteValues; ++value) {
    m_byStatus[value] &= others;
    m_byData1[value] &= others;
    m_byData2[value] &= others;
  }
  // By type slot and channel, as TypeFits and the channel test of CatchesOnItsType.
  for (int32_t type = 0; type < kByteValues; type += 16) {
    if (!TypeFits(rule, type)) continue;
    for (int32_t channel = 0; channel < 16; ++channel) {
      if (rule.inChannel == channel || rule.inChannel == kWildcard)
        m_byStatus[type | channel] |= bit;
    }
  }
  SetRange(m_byData1, bit, rule.inData1Low, rule.inData1High);
  SetRange(m_byData2, bit, rule.inData2Low, rule.inData2High);
}

uint32_t ScaledBytes(const FiringRule& rule, PackedMidi message) noexcept {
  const int32_t data1 = SeMidiByte(message, 1);
  const int32_t data2 = SeMidiByte(message, 2);
  const auto scaled = [&](const OutgoingByte& byte) {
    return static_cast<uint32_t>(ScalePrepared(byte.scaling, byte.fromSecond ? data2 : data1));
  };
  uint32_t sum = 0;
  if (rule.scalesData1) sum += scaled(rule.plan.data1) << 8;
  if (rule.scalesData2) sum += scaled(rule.plan.data2) << 16;
  return sum;
}

}  // namespace mapper
