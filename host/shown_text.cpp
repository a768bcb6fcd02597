#include "host/shown_text.h"

#include <cstdint>

#include "host/utf8.h"

namespace sehost {
namespace {

std::string HexEscape(const char* prefix, uint32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string escape = prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    escape += kDigits[(value >> shift) & 0xF];
  return escape;
}

// Characters a terminal acts on rather than shows, that turn the order of
// the text around it (the bidirectional embeddings, overrides and isolates), or
// that show as nothing at all (zero-width spaces and joiners, the byte order mark).
bool IsControl(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || c == 0x2060 ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

std::string Escaped(uint32_t c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return c < 0x80 ? HexEscape("\\x", c, 2) : HexEscape("\\u", c, 4);
  }
}

}  // namespace

std::string ShownText(std::string_view text, size_t most) {
  std::string shown;
  size_t characters = 0;
  size_t at = 0;
  while (at < text.size()) {
    if (characters == most) {
      return shown + "... (cut: " + std::to_string(text.size()) + " bytes in all)";
    }
    uint32_t codePoint = 0;
    const size_t length = Utf8SequenceAt(text, at, codePoint);
    if (length == 0) {
      shown += HexEscape("\\x", static_cast<uint8_t>(text[at]), 2);
      ++at;
    } else {
      if (IsControl(codePoint)) {
        shown += Escaped(codePoint);
      } else {
        shown.append(text, at, length);
      }
      at += length;
    }
    ++characters;
  }
  return shown;
}

std::string ShownName(std::string_view name) { return ShownText(name, kShownNameCharacters); }

}  // namespace sehost
