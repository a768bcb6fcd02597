// The pieces both passes over the module share: the module driven message by
// message, its twins that send a marker for each rule that fires, and the
// replay of the findings' examples.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "checker/rule_analysis.h"
#include "host/host.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// The module, its rules set, taking messages one by one into OnMidiMessage.
class DirectModule {
 public:
  explicit DirectModule(const std::vector<std::string>& texts);
  void Send(PackedMidi message, std::vector<PackedMidi>& sent);

 private:
  sehost::Host m_host;
};

// The twins' rule texts: rule k's first six fields as typed and a marker (a
// Control Change whose second byte, 200 + k, no incoming message has) as its
// output; field 7 as typed, or y for every rule when `allGoOn`. Nothing when a
// text would not fit the module.
std::optional<std::vector<std::string>> MarkerTexts(const std::vector<std::string>& texts,
                                                    bool allGoOn);
// The rules whose markers are among `sent`: bit k for rule k.
uint16_t MarkersIn(const std::vector<PackedMidi>& sent);

// What the twins say of rule k for one message: 1 fired, 2 + j taken by rule
// j, 0 neither (as ClaimsOfRule reads the boxes). The rule that took it is the
// last one that fired, which stopped the message. Inline: the full sweep asks
// this of every rule for every channel message.
inline int8_t TwinClaim(uint16_t fired, uint16_t caught, int k) {
  if (fired & (1u << k)) return 1;
  if (!(caught & (1u << k))) return 0;
  return static_cast<int8_t>(2 + std::bit_width(fired) - 1);
}

// Every Note On of one key and every Note Off form of it played: each place
// it leaves a note sounding at that none of them ends is marked in `hangs`
// (16 x 128). The full sweep does this for every key (engine_sweep.cpp).
void MarkHangsOfKey(DirectModule& module, int channel, int note, std::vector<bool>& hangs);

PackedMidi Message(uint32_t status, int data1, int data2);

// Each hanging finding's example (and its ending and other message) played
// through the module: a line in `out` when the module sends something else.
void CompareExamples(const std::vector<std::string>& texts, const RuleAnalysis& analysis,
                     std::ostringstream& out);

}  // namespace rulecheck
