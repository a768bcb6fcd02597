#include "checker/text_decoding.h"

#include <cstdint>

#include "host/midi_hex.h"
#include "host/utf8.h"

namespace rulecheck {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

constexpr char kSaveAsUtf8[] = "save the file as UTF-8";

// Collects the decoded characters and knows where each stands, for the message
// that names the first one that is no text.
class TextBuilder {
 public:
  void Add(uint32_t c) {
    if (c == '\n' && m_pendingReturn) m_text.pop_back();  // a Windows line end is a line end
    m_pendingReturn = c == '\r';
    sehost::AppendUtf8(m_text, c);
    if (c == '\n') {
      ++m_line;
      m_column = 1;
    } else {
      ++m_column;
    }
  }

  DecodedText Refuse(const std::string& why) const {
    return {"",
            "line " + std::to_string(m_line) + ", column " + std::to_string(m_column) + ": " + why};
  }

  DecodedText Done() { return {std::move(m_text), ""}; }

 private:
  std::string m_text;
  int m_line = 1;
  int m_column = 1;
  bool m_pendingReturn = false;
};

std::string NulCharacter() {
  return std::string(
             "a NUL character, which no text holds (a UTF-16 file without its byte order "
             "mark?); ") +
         kSaveAsUtf8;
}

DecodedText DecodeUtf8(std::string_view bytes) {
  TextBuilder text;
  for (size_t at = 0; at < bytes.size();) {
    uint32_t c = 0;
    const size_t length = sehost::Utf8SequenceAt(bytes, at, c);
    if (length == 0) {
      return text.Refuse("byte " + sehost::HexByte(static_cast<uint8_t>(bytes[at])) +
                         " is not UTF-8 (the file has another encoding); " + kSaveAsUtf8);
    }
    if (c == 0) return text.Refuse(NulCharacter());
    text.Add(c);
    at += length;
  }
  return text.Done();
}

DecodedText DecodeUtf16(std::string_view bytes, bool bigEndian) {
  TextBuilder text;
  const auto unitAt = [&](size_t at) {
    const auto first = static_cast<uint8_t>(bytes[at]);
    const auto second = static_cast<uint8_t>(bytes[at + 1]);
    return bigEndian ? static_cast<uint32_t>(first << 8 | second)
                     : static_cast<uint32_t>(second << 8 | first);
  };
  for (size_t at = 0; at < bytes.size();) {
    if (at + 1 == bytes.size()) return text.Refuse("the file ends in half a UTF-16 character");
    uint32_t c = unitAt(at);
    at += 2;
    if (c >= 0xD800 && c <= 0xDBFF && at + 1 < bytes.size()) {
      const uint32_t low = unitAt(at);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      return text.Refuse("a lone UTF-16 surrogate " + sehost::HexByte(c >> 8) + sehost::HexByte(c) +
                         ", which is no character; " + kSaveAsUtf8);
    }
    if (c == 0) return text.Refuse(NulCharacter());
    text.Add(c);
  }
  return text.Done();
}

}  // namespace

DecodedText DecodeText(std::string_view bytes) {
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return DecodeUtf8(bytes.substr(kUtf8Mark.size()));
  }
  if (bytes.substr(0, kUtf16LittleMark.size()) == kUtf16LittleMark) {
    return DecodeUtf16(bytes.substr(kUtf16LittleMark.size()), false);
  }
  if (bytes.substr(0, kUtf16BigMark.size()) == kUtf16BigMark) {
    return DecodeUtf16(bytes.substr(kUtf16BigMark.size()), true);
  }
  return DecodeUtf8(bytes);
}

}  // namespace rulecheck
