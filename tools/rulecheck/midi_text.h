// MIDI short messages as people write them: hexadecimal bytes, status first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "se_abi.h"

namespace rulecheck {

// "90 3C 64": the status and data bytes, lowest first; a fourth byte only when
// it is not zero (the mapper passes bits 24-31 of a message on).
std::string MessageBytes(PackedMidi message);

// One to four hexadecimal bytes separated by spaces; nothing when the text is not that.
std::optional<PackedMidi> ReadMessageBytes(const std::string& text);

// A status byte in words: "90 (Note On on channel 1)", or why it is none.
std::string DescribeStatus(uint32_t status);

// The name of a stored message type: "Note On", "Control Change", ...
std::string TypeName(int32_t type);

}  // namespace rulecheck
