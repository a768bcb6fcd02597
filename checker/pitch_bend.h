// Pitch Bend as the one 14-bit value that a synthesizer hears: the first data
// byte is the low seven bits, the second the high seven. A rule scales the two
// bytes apart, so what it does to the bend shows only in their sum.
#pragma once

#include <cstdint>
#include <optional>

#include "mapper/mapping_rule.h"
#include "mapper/rule_plan.h"

namespace rulecheck {

inline constexpr int32_t kBendRest = 8192;  // no bend: first byte 0, second 64
inline constexpr int32_t kBendFullUp = 16383;

// The two data bytes a rule sends for a bend, as the module computes them
// (nothing clamped), and their 14-bit value. Bytes outside 0 to 127 are no
// MIDI data; Value() then says what their bits add up to.
struct SentBend {
  int32_t low;   // first data byte
  int32_t high;  // second data byte
  int64_t Value() const { return low + int64_t{128} * high; }
};

// The two data bytes that a rule planned as `plan` sends for a Pitch Bend of
// 14-bit value `bend` that it catches: each from the incoming byte its route
// marks choose, scaled as the engine scales it.
SentBend PlannedBend(const mapper::RulePlan& plan, int32_t bend);

// What `rule` sends for a Pitch Bend of 14-bit value `bend` (0 to 16383) on
// `channel` (0 to 15): nothing when the rule does not fire on it, sends no
// Pitch Bend for it, or discards it.
std::optional<SentBend> RuleBendResult(const mapper::MappingRule& rule, int32_t bend,
                                       int32_t channel);

// A change of `steps` of the 14-bit value in cents, for a synthesizer whose
// full bend is +-`semitones`.
double BendCents(int64_t steps, int semitones);

}  // namespace rulecheck
