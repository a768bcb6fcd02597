// Pitch Bend as the one 14-bit value that a synthesizer hears: the first data
// byte is the low seven bits, the second the high seven. A rule scales the two
// bytes apart, so what it does to the bend shows only in their sum. A rule
// sends a bend for whatever it catches whose status it turns into En: a
// controller, a pressure or a key can drive the bend as well as a bend.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "checker/rule_table.h"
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
  bool IsBend() const { return low >= 0 && low <= 127 && high >= 0 && high <= 127; }
};

// How a player leaves a source of each incoming type when letting go, which
// is where the bend it drives should rest: the wheel's centre 8192, a
// controller or a pressure at 0, a key released (Note Off, or a Note On of
// velocity 0). A program stays chosen until the next: it has no rest.
struct BendSource {
  int32_t type;
  int moving;      // the data byte (1 or 2) the player moves: value, pressure, velocity, MSB
  int32_t rest;    // that byte let go; -1 for none
  int32_t anchor;  // the other byte, where the player chooses it (a controller, a key)
};

// The row of an incoming channel type (0x80 to 0xE0).
const BendSource& BendSourceOf(int32_t type);

// One rule's Pitch Bends, by the engine's own rewriting (rule_table.h): the
// status it builds for a message (its type plus its channel, unmasked, so a
// channel outside 1 to 16 can make or unmake a bend) decides whether what it
// sends is a bend, not field 9.
class BendSender {
 public:
  explicit BendSender(const mapper::MappingRule& rule);

  const mapper::MappingRule& Rule() const { return m_table.Rule(0); }
  // The channel the rule's examples are played on: its own, or 1 for *.
  int32_t Channel() const { return m_channel; }
  // The incoming types for which the rule sends a Pitch Bend, in type order.
  std::vector<int32_t> Types() const;
  // What it sends for `m` when that is a Pitch Bend; nothing when it does
  // not fire on `m`, discards it or sends another type.
  std::optional<SentBend> For(const ChannelMessage& m) const;
  // The whole message it sends for `m`, which it fires on.
  PackedMidi Sends(const ChannelMessage& m) const { return m_table.Rewrite(0, m); }
  // Whether the rule swaps the bytes of a bend (< and >): written for a
  // device whose bends arrive the wrong way round, at rest as 40 00.
  bool Swaps() const;
  // The message of `type` that rests, on Channel(), as the rule catches it:
  // nothing for a type without a rest or a rest the rule does not catch.
  std::optional<ChannelMessage> Rest(int32_t type) const;
  // The message of `type` with its moving byte at `value` and its other
  // byte as at rest; for a bend, `value` is the whole 14-bit bend.
  ChannelMessage Moved(int32_t type, int32_t value) const;

 private:
  RuleTable m_table;
  int32_t m_channel;
};

// What `rule` sends for a Pitch Bend of 14-bit value `bend` (0 to 16383) on
// `channel` (0 to 15): nothing when the rule does not fire on it, sends no
// Pitch Bend for it, or discards it.
std::optional<SentBend> RuleBendResult(const mapper::MappingRule& rule, int32_t bend,
                                       int32_t channel);

// A change of `steps` of the 14-bit value in cents, for a synthesizer whose
// full bend is +-`semitones`.
double BendCents(int64_t steps, int semitones);

}  // namespace rulecheck
