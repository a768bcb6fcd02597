// UTF-8, as the tools read it from files and show it: one home for what a
// valid sequence is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sehost {

// The length of the UTF-8 sequence that starts at `at`, with its code point in
// `codePoint`; 0 when the bytes there are no UTF-8 (a stray continuation byte,
// an overlong or cut sequence, a surrogate or a value beyond U+10FFFF).
size_t Utf8SequenceAt(std::string_view text, size_t at, uint32_t& codePoint);

// The length of that sequence alone, 0 where Utf8SequenceAt gives 0: the
// same rules, inline and without the code point, for scanning long texts.
inline size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  const auto continues = [&](size_t i) { return at + i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // a continuation byte, or the lead of an overlong form
  if (lead <= 0xDF) return continues(1) ? 2 : 0;
  if (lead <= 0xEF) {
    if (!continues(1) || !continues(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // a surrogate
    return 3;
  }
  if (lead <= 0xF4) {
    if (!continues(1) || !continues(2) || !continues(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// Writes the code point (at most U+10FFFF, no surrogate) in UTF-8 at `out`,
// which has room for four bytes; where it ends.
char* WriteUtf8(char* out, uint32_t codePoint);

}  // namespace sehost
