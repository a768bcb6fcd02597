/*
 * Converts packed messages to hexadecimal text and back, and puts status bytes into words. Both
 * directions put the status in the lowest eight bits and each later byte eight bits higher, so
 * text from MessageBytes reads back to the same value. DescribeStatus takes its type names from
 * TypeName, which looks them up in the mapper's table.
 */
#include "midi_text.h"

#include <cstdio>
#include <sstream>

#include "message_types.h"

namespace rulecheck {

std::string MessageBytes(PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  char text[16];
  std::snprintf(text, sizeof text, "%02X %02X %02X", bits & 0xFF, (bits >> 8) & 0xFF,
                (bits >> 16) & 0xFF);
  std::string bytes = text;
  if (bits >> 24) {
    std::snprintf(text, sizeof text, " %02X", bits >> 24);
    bytes += text;
  }
  return bytes;
}

std::optional<PackedMidi> ReadMessageBytes(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  uint32_t packed = 0;
  int shift = 0;
  while (words >> word) {
    // A shift above 24 means four bytes are already in, so a fifth word is refused. One digit is
    // enough: "9" reads as 09.
    if (shift > 24 || word.size() > 2) return std::nullopt;
    unsigned value = 0;
    for (const char c : word) {
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    packed |= value << shift;
    shift += 8;
  }
  if (shift == 0) return std::nullopt;
  return static_cast<PackedMidi>(packed);
}

std::string TypeName(int32_t type) {
  const mapper::MessageType* row = mapper::FindMessageType(type);
  return row ? row->words : "no message type";
}

std::string DescribeStatus(uint32_t status) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X", status & 0xFF);
  // Tested first because hex holds only the low byte: 0x190 would otherwise print as a plain 90.
  if (status > 0xFF) return std::string(hex) + " with the rest spilling into the data bytes";
  if (status < 0x80) return std::string(hex) + " (no status byte at all)";
  if (status >= 0xF0) return std::string(hex) + " (a system message)";
  // The low four bits count channels from 0, so 93 is a Note On on channel 4.
  return std::string(hex) + " (" + TypeName(static_cast<int32_t>(status & 0xF0)) + " on channel " +
         std::to_string((status & 0x0F) + 1) + ")";
}

}  // namespace rulecheck
