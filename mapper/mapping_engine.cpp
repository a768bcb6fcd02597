// The mapping engine: tries the rules on each incoming message, in index order,
// sends one rewritten message for every rule that fires and then the incoming
// message, unless a rule stopped it. Everything leaves with the incoming clock.
//
// Real-time safe: reads the rules (and what PrepareRule derived from them) only,
// allocates nothing, takes no lock.
// Typed numbers may be anything 32-bit, so all arithmetic wraps at 32 bits
// (unsigned, then converted) instead of overflowing.
#include <bit>
#include <iterator>

#include "mapper/data_range.h"
#include "mapper/mapper_module.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_midi.h"

namespace mapper {
namespace {

struct MessageParts {
  int32_t type;
  int32_t channel;
  int32_t data1;
  int32_t data2;
};

MessageParts Split(PackedMidi message) noexcept {
  const int32_t status = SeMidiByte(message, 0);
  return {status & 0xF0, status & 0x0F, SeMidiByte(message, 1), SeMidiByte(message, 2)};
}

// Nothing is masked or clamped: values outside MIDI spill into the next bits.
PackedMidi Pack(int32_t type, int32_t channel, int32_t data1, int32_t data2) noexcept {
  return SePackMidi(static_cast<uint32_t>(type) + static_cast<uint32_t>(channel), data1, data2);
}

// The incoming data byte that feeds `byte`.
int32_t SourceOf(const OutgoingByte& byte, const MessageParts& in) noexcept {
  return byte.fromSecond ? in.data2 : in.data1;
}

PackedMidi Rewrite(const MappingRule& rule, const RulePlan& plan, const MessageParts& in) noexcept {
  const int32_t type = SentType(rule, in.type);
  const int32_t channel = rule.outChannel == kWildcard ? in.channel : rule.outChannel;
  const int32_t data1 = ScalePrepared(plan.data1.scaling, SourceOf(plan.data1, in));
  const int32_t data2 = ScalePrepared(plan.data2.scaling, SourceOf(plan.data2, in));
  return Pack(type, channel, data1, data2);
}

}  // namespace

RulePlan PlanRule(const MappingRule& rule) noexcept {
  // A source byte travels with its own range, whichever outgoing byte it feeds.
  RulePlan plan;
  const ByteSource first = SourceOfByte(rule, 1);
  const ByteSource second = SourceOfByte(rule, 2);
  plan.data1.fromSecond = first.fromSecond;
  plan.data2.fromSecond = second.fromSecond;
  plan.data1.scaling = PrepareScaling(first.low, first.high, rule.outData1Low, rule.outData1High);
  plan.data2.scaling = PrepareScaling(second.low, second.high, rule.outData2Low, rule.outData2High);
  return plan;
}

void Module::PrepareRule(int32_t ruleIndex) noexcept {
  const MappingRule& rule = m_rules[ruleIndex];
  m_plans[ruleIndex] = PlanRule(rule);
  const auto bit = static_cast<uint16_t>(1u << ruleIndex);
  for (int32_t slot = 0; slot < static_cast<int32_t>(std::size(m_rulesForType)); ++slot) {
    const int32_t type = slot << 4;
    const bool fits = TypeFits(rule, type);
    uint16_t& rules = m_rulesForType[slot];
    rules = static_cast<uint16_t>(fits ? rules | bit : rules & ~bit);
  }
}

void Module::OnMidiMessage(uint32_t clock, PackedMidi message, int16_t) noexcept {
  SEPin* out = GetPin(kMidiOutPin);
  if (!out) return;  // not open: nowhere to send

  const uint32_t typeSlot = (static_cast<uint32_t>(message) >> 4) & 0x0F;
  const uint32_t tried = (2u << m_highestRule) - 1u;  // rules 0..m_highestRule
  const uint32_t candidates = m_rulesForType[typeSlot] & tried;
  if (candidates != 0 && !ApplyRules(candidates, clock, message, *out)) return;
  // All 32 bits as they came, bits 24-31 included.
  out->SendMidi(clock, message);
}

// Out of line: a message that meets no rule of its type, the usual case, then
// pays for none of the registers the rule loop needs.
__attribute__((noinline)) bool Module::ApplyRules(uint32_t candidates, uint32_t clock,
                                                  PackedMidi message, SEPin& out) noexcept {
  const MessageParts in = Split(message);
  for (; candidates != 0; candidates &= candidates - 1) {  // lowest index first
    const int index = std::countr_zero(candidates);
    const MappingRule& rule = m_rules[index];
    // The type test is behind it already: the rule came out of m_rulesForType.
    if (!CatchesOnItsType(rule, in.channel, in.data1, in.data2)) continue;
    if (rule.outType == kTypeDiscard) return false;
    out.SendMidi(clock, Rewrite(rule, m_plans[index], in));
    if (rule.passThrough == kPassNo) return false;
  }
  return true;
}

}  // namespace mapper
