/*
 * Converts packed messages to hexadecimal text and back, a byte at a time. The reader also takes
 * lower case and single digits, which the printer never writes.
 */
#include "host/midi_hex.h"

#include <sstream>

#include "se_sdk/se_midi.h"

namespace sehost {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string HexByte(uint32_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(byte >> 4) & 0x0F], kDigits[byte & 0x0F]};
}

std::string MidiHex(PackedMidi message, HexBytes bytes) {
  const int count = bytes == HexBytes::kAllFour || SeMidiByte(message, 3) != 0 ? 4 : 3;
  std::string text;
  for (int n = 0; n < count; ++n) {
    if (n > 0) text += ' ';
    text += HexByte(static_cast<uint32_t>(SeMidiByte(message, n)));
  }
  return text;
}

std::optional<PackedMidi> ReadMidiHex(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  uint32_t bytes[4] = {};
  int count = 0;
  while (words >> word) {
    // Checked before any digit is stored: a fifth word would index past the array, and two digits
    // keep a byte at 255 or less.
    if (count == 4 || word.size() > 2) return std::nullopt;
    for (const char c : word) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      bytes[count] = bytes[count] * 16 + static_cast<uint32_t>(digit);
    }
    ++count;
  }
  if (count == 0) return std::nullopt;
  // Bytes not given are still 0, so "C0 5" packs C0 05 00 00.
  return SeMidiFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace sehost
