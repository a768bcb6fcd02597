#include "checker/text_decoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/midi_hex.h"
#include "host/utf8.h"

namespace rulecheck {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

constexpr char kSaveAsUtf8[] = "save the file as UTF-8";

std::string NulCharacter() {
  return std::string(
             "a NUL character, which no text holds (a UTF-16 file without its byte order "
             "mark?); ") +
         kSaveAsUtf8;
}

// Whether the 64 bytes at `block` are all ASCII: a plain rules file costs a
// fraction of an instruction a byte.
constexpr size_t kBlock = 64;
bool AllAscii(const unsigned char* block) {
#if defined(__SSE2__)
  const auto part = [&](int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
  };
  return _mm_movemask_epi8(
             _mm_or_si128(_mm_or_si128(part(0), part(1)), _mm_or_si128(part(2), part(3)))) == 0;
#else
  uint64_t words[kBlock / sizeof(uint64_t)];
  std::memcpy(words, block, sizeof words);
  uint64_t any = 0;
  for (const uint64_t word : words) any |= word;
  return (any & 0x8080808080808080u) == 0;
#endif
}

// The refusal of the character at `at` of valid UTF-8 text (or of the text
// decoded so far, whose carriage returns before line feeds are gone: the
// column restarts there anyway), at its line and column: worked out only
// here, so that reading text costs no count.
DecodedText RefuseUtf8At(std::string_view bytes, size_t at, const std::string& why) {
  const std::string_view before = bytes.substr(0, at);
  const size_t lastLineEnd = before.rfind('\n');
  const size_t lineStart = lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
  const auto isCharacterStart = [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; };
  const auto line = 1 + std::count(before.begin(), before.end(), '\n');
  const auto column = 1 + std::count_if(before.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                        before.end(), isCharacterStart);
  return {"", "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + why};
}

DecodedText DecodeUtf8(std::string_view bytes) {
  // The first NUL ends what is validated: whatever stops being text before it is refused first.
  const size_t nul = bytes.find('\0');
  const std::string_view text = bytes.substr(0, nul);
  const auto* const byte = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t at = 0; at < text.size();) {
    if (byte[at] < 0x80) {
      // Blocks at once from where one starts, so that letters beyond ASCII
      // between ASCII ones cost no block looked at in vain.
      ++at;
      if (at % kBlock == 0) {
        while (at + kBlock <= text.size() && AllAscii(byte + at)) at += kBlock;
      }
      continue;
    }
    const size_t length = sehost::Utf8SequenceLength(text, at);
    if (length == 0) {
      return RefuseUtf8At(bytes, at,
                          "byte " + sehost::HexByte(byte[at]) +
                              " is not UTF-8 (the file has another encoding); " + kSaveAsUtf8);
    }
    at += length;
  }
  if (nul != std::string_view::npos) return RefuseUtf8At(bytes, nul, NulCharacter());
  // A Windows line end is a line end: the text is copied in the runs between them.
  std::string decoded;
  decoded.reserve(bytes.size());
  size_t from = 0;
  for (size_t end; (end = bytes.find("\r\n", from)) != std::string_view::npos; from = end + 1)
    decoded.append(bytes, from, end - from);
  decoded.append(bytes, from);
  return {std::move(decoded), ""};
}

template <bool bigEndian>
DecodedText DecodeUtf16(std::string_view bytes) {
  // Written straight into a buffer with room for the most UTF-8 the units can
  // make (three bytes a unit, four a pair), then once into the text.
  std::unique_ptr<char[]> buffer(new char[bytes.size() / 2 * 3 + 1]);
  char* const start = buffer.get();
  char* out = start;
  const auto refuse = [start](const char* end, const std::string& why) {
    const std::string_view decoded(start, static_cast<size_t>(end - start));
    return RefuseUtf8At(decoded, decoded.size(), why);
  };
  // Read through a pointer of its own: the bytes written are chars, which
  // may alias anything the loop reads from memory.
  const auto* const in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto unitAt = [in](size_t at) {
    return bigEndian ? static_cast<uint32_t>(in[at] << 8 | in[at + 1])
                     : static_cast<uint32_t>(in[at + 1] << 8 | in[at]);
  };
  const size_t whole = bytes.size() & ~size_t{1};  // the bytes of whole units
  for (size_t at = 0; at < whole;) {
    uint32_t c = unitAt(at);
    at += 2;
    if (c - 1 < 0x7F) {  // ASCII but NUL
      if (c == '\n' && out != start && out[-1] == '\r') {
        out[-1] = '\n';  // a Windows line end is a line end
      } else {
        *out++ = static_cast<char>(c);
      }
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && at < whole) {
      const uint32_t low = unitAt(at);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      return refuse(out, "a lone UTF-16 surrogate " + sehost::HexByte(c >> 8) + sehost::HexByte(c) +
                             ", which is no character; " + kSaveAsUtf8);
    }
    if (c == 0) return refuse(out, NulCharacter());
    if (c < 0x800) {  // the letters of most alphabets: written here, without a call
      out[0] = static_cast<char>(0xC0 | (c >> 6));
      out[1] = static_cast<char>(0x80 | (c & 0x3F));
      out += 2;
      continue;
    }
    out = sehost::WriteUtf8(out, c);
  }
  if (whole < bytes.size()) return refuse(out, "the file ends in half a UTF-16 character");
  return {std::string(start, out), ""};
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return DecodeUtf8(bytes.substr(kUtf8Mark.size()));
  }
  if (bytes.substr(0, kUtf16LittleMark.size()) == kUtf16LittleMark) {
    return DecodeUtf16<false>(bytes.substr(kUtf16LittleMark.size()));
  }
  if (bytes.substr(0, kUtf16BigMark.size()) == kUtf16BigMark) {
    return DecodeUtf16<true>(bytes.substr(kUtf16BigMark.size()));
  }
  return DecodeUtf8(bytes);
}

}  // namespace rulecheck
