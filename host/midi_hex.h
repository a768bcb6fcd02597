// MIDI messages as hexadecimal text, the way our host, its tools and the tests
// read and print them: bytes from the status up, separated by single spaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "se_sdk/se_abi.h"

namespace sehost {

enum class HexBytes {
  kAllFour,        // "90 3C 64 00": every byte of the packed message
  kFourthWhenSet,  // "90 3C 64", and a fourth only when bits 24-31 are not zero
};

std::string MidiHex(PackedMidi message, HexBytes bytes = HexBytes::kAllFour);

// One byte, its low eight bits: "9C".
std::string HexByte(uint32_t byte);

// One to four bytes of one or two hexadecimal digits, separated by white space;
// nothing when the text is not that.
std::optional<PackedMidi> ReadMidiHex(const std::string& text);

}  // namespace sehost
