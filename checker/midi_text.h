// MIDI short messages as people write them: hexadecimal bytes, status first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "se_sdk/se_abi.h"

namespace rulecheck {

// "90 3C 64": the status and data bytes, lowest first; a fourth byte only when
// it is not zero (the mapper passes bits 24-31 of a message on). Reading them
// back is sehost::ReadMidiHex (host/midi_hex.h).
std::string MessageBytes(PackedMidi message);

// "90 3C 64 -> 91 3C 64, 90 3C 64": a message and what the module sends for
// it, "nothing" when it sends nothing.
std::string Arrow(PackedMidi message, const std::vector<PackedMidi>& sent);

// A status byte in words: "90 (Note On on channel 1)", or why it is none.
std::string DescribeStatus(uint32_t status);

// The name of a stored message type: "Note On", "Control Change", ...
std::string TypeName(int32_t type);

}  // namespace rulecheck
