// The brute-force pass: every channel message played through the real module,
// straight into its engine, and what the analysis claims worked out from what
// the module sends, with no knowledge of blocks or ranges. The tests and the
// rule-set fuzzer hold the analysis to it.
//
// Which rules fire is read from the module itself: a twin module holds each
// rule with its first seven fields as typed and a marker as its output (a
// Control Change whose second byte, 200 + k, no incoming message has), so the
// markers it sends are the rules that fired. A second twin holds every rule
// with y in field 7, so its markers are the rules whose four tests hold.
// The twins play one message of each stretch of data bytes between their
// rules' bounds, whose markers are those of every message of the stretch
// (engine_sweep.cpp says why); where notes hang is worked out from what the
// module sends for every Note On and Note Off, and for every message of the
// other types that some rule fires on (the rest leave as they came, no notes).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "se_sdk/se_abi.h"

namespace rulecheck {

// Channel messages in a fixed order: type, channel, data 1, data 2.
inline constexpr int kSweptMessages = 7 * 16 * 128 * 128;
PackedMidi SweptMessage(int index);
int SweptIndex(PackedMidi message);  // of a channel message with data bytes below 128

struct SweepResult {
  std::vector<uint16_t> fired;   // per swept message: bit k, rule k reached and fired
  std::vector<uint16_t> caught;  // per swept message: bit k, rule k's four tests hold
  std::vector<bool> hangs;       // per place, channel * 128 + note
};

// Nothing when a twin's rule text would not fit the module (a text near 127
// characters); texts[k] is "Rule k+1".
std::optional<SweepResult> SweepEveryMessage(const std::vector<std::string>& texts);

// Where the analysis of `texts` and the brute-force pass disagree, in words:
// which rules fire on each message, each rule's fired and taken boxes, the
// places where notes hang, and what the findings' examples say the module
// sends. Empty when they agree; nothing when the texts cannot be swept.
std::optional<std::string> DifferenceFromSweep(const std::vector<std::string>& texts);

// The same comparison on a sample of messages rather than all of them: every
// corner of every box the analysis gives and of every rule's ranges, with the
// messages just outside them, and `extra` messages drawn from `seed`. Exact
// where it looks (which rules fire, each rule's boxes, the examples), but a
// place the analysis calls fine is held to the module only by the full sweep.
// Nothing when the texts cannot be swept.
std::optional<std::string> DifferenceOnSample(const std::vector<std::string>& texts, uint32_t seed,
                                              int extra);

// What the module holding `texts` sends for each message, in order.
std::vector<std::vector<PackedMidi>> PlayThroughModule(const std::vector<std::string>& texts,
                                                       const std::vector<PackedMidi>& messages);

}  // namespace rulecheck
