// The mapping engine: tries the rules on each incoming message, in index order,
// sends one rewritten message for every rule that fires and then the incoming
// message, unless a rule stopped it. Everything leaves with the incoming clock.
//
// Real-time safe: reads what PrepareRule compiled from the rules only, allocates
// nothing, takes no lock. Typed numbers may be anything 32-bit, so all
// arithmetic wraps at 32 bits (unsigned, then converted) instead of overflowing.
#include <bit>

#include "mapper/mapper_module.h"
#include "mapper/scale_data_byte.h"

namespace mapper {

RulePlan PlanRule(const MappingRule& rule) noexcept {
  // A source byte travels with its own range, whichever outgoing byte it feeds.
  RulePlan plan;
  plan.data1.fromSecond = HasMark(rule, kRouteSecondToFirst);
  plan.data2.fromSecond = !HasMark(rule, kRouteFirstToSecond);
  const auto scaling = [&rule](bool fromSecond, int32_t outLow, int32_t outHigh) {
    return fromSecond ? PrepareScaling(rule.inData2Low, rule.inData2High, outLow, outHigh)
                      : PrepareScaling(rule.inData1Low, rule.inData1High, outLow, outHigh);
  };
  plan.data1.scaling = scaling(plan.data1.fromSecond, rule.outData1Low, rule.outData1High);
  plan.data2.scaling = scaling(plan.data2.fromSecond, rule.outData2Low, rule.outData2High);
  return plan;
}

void Module::PrepareRule(int32_t ruleIndex) noexcept {
  m_compiled.Compile(ruleIndex, m_rules[ruleIndex]);
}

void Module::OnMidiMessage(uint32_t clock, PackedMidi message, int16_t) noexcept {
  SEPin* out = GetPin(kMidiOutPin);
  if (!out) return;  // not open: nowhere to send

  const uint32_t firing = m_compiled.Catching(message) & m_triedRules;
  if (firing != 0) {
    ApplyRules(firing, clock, message, *out);
    return;
  }
  // All 32 bits as they came, bits 24-31 included.
  out->SendMidi(clock, message);
}

// Out of line: a message that meets no rule, the usual case, then pays for
// none of the registers the rule loop needs.
__attribute__((noinline)) void Module::ApplyRules(uint32_t firing, uint32_t clock,
                                                  PackedMidi message, SEPin& out) noexcept {
  for (; firing != 0; firing &= firing - 1) {  // lowest index first
    const FiringRule& rule = m_compiled.Rule(std::countr_zero(firing));
    if (rule.discards) return;
    out.SendMidi(clock, Rewritten(rule, message));
    if (rule.stops) return;
  }
  out.SendMidi(clock, message);
}

}  // namespace mapper
