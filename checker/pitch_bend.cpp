#include "checker/pitch_bend.h"

#include "mapper/data_range.h"

namespace rulecheck {

std::optional<SentBend> RuleBendResult(const mapper::MappingRule& rule, int32_t bend,
                                       int32_t channel) {
  const int32_t low = bend & 0x7F;
  const int32_t high = (bend >> 7) & 0x7F;
  if (!mapper::TypeFits(rule, mapper::kTypePitchBend) ||
      !mapper::CatchesOnItsType(rule, channel, low, high) ||
      mapper::SentType(rule, mapper::kTypePitchBend) != mapper::kTypePitchBend) {
    return std::nullopt;
  }
  return PlannedBend(mapper::PlanRule(rule), bend);
}

SentBend PlannedBend(const mapper::RulePlan& plan, int32_t bend) {
  const int32_t low = bend & 0x7F;
  const int32_t high = (bend >> 7) & 0x7F;
  const auto sent = [&](const mapper::OutgoingByte& byte) {
    return mapper::ScalePrepared(byte.scaling, byte.fromSecond ? high : low);
  };
  return SentBend{sent(plan.data1), sent(plan.data2)};
}

double BendCents(int64_t steps, int semitones) {
  return static_cast<double>(steps) * semitones * 100.0 / kBendRest;
}

}  // namespace rulecheck
