// Rules and messages files as editors save them: every encoding Notepad offers
// for text reads exactly as the plain file, and anything else is refused where
// it stops being text.
#include "checker/text_decoding.h"

#include <gtest/gtest.h>

#include <string>

#include "host/utf8.h"

namespace {

using namespace std::string_literals;

// The plain file: UTF-8, Unix line ends; a comment with letters beyond ASCII,
// one of them beyond 16 bits (a surrogate pair in UTF-16).
const std::string kPlain =
    "# Caf\xC3\xA9 \xF0\x9D\x84\x9E\n1,NoteOn,*,*,*,*,n,2,*,*,*,*,*\n\n90 3C 64\n";

std::string Utf16(const std::string& utf8WithCrlf, bool bigEndian) {
  // The plain file's characters as code points, then as UTF-16 units.
  std::u32string points;
  for (size_t i = 0; i < utf8WithCrlf.size();) {
    const auto lead = static_cast<unsigned char>(utf8WithCrlf[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) c = c << 6 | (utf8WithCrlf[i + k] & 0x3F);
    points += c;
    i += length;
  }
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  const auto unit = [&](char32_t u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (const char32_t c : points) {
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

std::string WithCrlf(const std::string& text) {
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
}

TEST(TextDecoding, EveryEncodingOfNotepadReadsAsThePlainFile) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", kPlain},
      {"UTF-8, Windows line ends", WithCrlf(kPlain)},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + WithCrlf(kPlain)},
      {"UTF-16 little-endian (Notepad's Unicode)", Utf16(WithCrlf(kPlain), false)},
      {"UTF-16 big-endian", Utf16(WithCrlf(kPlain), true)},
      {"UTF-16 with Unix line ends", Utf16(kPlain, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const rulecheck::DecodedText decoded = rulecheck::DecodeText(c.bytes);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.text, kPlain);
  }
  // A carriage return that ends no line is the text's own.
  EXPECT_EQ(rulecheck::DecodeText("a\rb\r\n").text, "a\rb\n");
}

TEST(TextDecoding, OtherEncodingsAndNulCharactersAreRefusedAtTheirLineAndColumn) {
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"Latin-1", "# ok\r\n# Caf\xE9\n",
       "line 2, column 6: byte E9 is not UTF-8 (the file has another encoding); save the file as "
       "UTF-8"},
      {"a NUL byte", "90 3C\0 64\n"s,
       "line 1, column 6: a NUL character, which no text holds (a UTF-16 file without its byte "
       "order mark?); save the file as UTF-8"},
      {"UTF-16 without its mark",
       "9\0"
       "0\0"s,
       "line 1, column 2: a NUL character, which no text holds (a UTF-16 file without its byte "
       "order mark?); save the file as UTF-8"},
      {"a lone surrogate",
       "\xFF\xFE"
       "a\0\n\0b\0\x00\xD8"
       "c\0"s,
       "line 2, column 2: a lone UTF-16 surrogate D800, which is no character; save the file as "
       "UTF-8"},
      {"half a UTF-16 unit", "\xFE\xFF\0a\0"s,
       "line 1, column 2: the file ends in half a UTF-16 character"},
      {"an overlong UTF-8 form", "\xEF\xBB\xBF\xC0\xAF",
       "line 1, column 1: byte C0 is not UTF-8 "
       "(the file has another encoding); save the file as UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const rulecheck::DecodedText decoded = rulecheck::DecodeText(c.bytes);
    EXPECT_EQ(decoded.error, c.error);
    EXPECT_EQ(decoded.text, "");
  }
}

// Long lines, letters beyond ASCII across the blocks the decoder reads at
// once: a long file reads as the plain one, and is refused where it stops
// being text, however far in.
TEST(TextDecoding, LongLinesReadWholeAndAreRefusedAtTheirLineAndColumn) {
  std::string plain = "# " + std::string(100000, 'c') + "\n";
  for (int k = 0; k < 300; ++k)
    plain += k % 7 == 0 ? "\xC3\xA9" : k % 11 == 0 ? "\xF0\x9D\x84\x9E" : "x";
  plain += "\n1,NoteOn,*,*,*,*,n,2,*,*,*,*,*\n";
  for (const std::string& bytes : {plain, WithCrlf(plain), Utf16(WithCrlf(plain), false)}) {
    const rulecheck::DecodedText decoded = rulecheck::DecodeText(bytes);
    EXPECT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.text, plain);
  }
  const std::string line = "x\xC3\xA9" + std::string(70000, 'y');  // 70002 characters
  const struct {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"Latin-1 far into a line", "# ok\r\n" + line + "\xE9\r\n", "line 2, column 70003: byte E9"},
      {"a NUL far into a line", line + "\n" + line + "\0"s, "line 2, column 70003: a NUL"},
      {"a stray continuation byte after many letters", line + "\x80",
       "line 1, column 70003: byte 80"},
      {"UTF-16, a NUL far into a line", Utf16(WithCrlf(line + "\n" + line), false) + "\0\0"s,
       "line 2, column 70003: a NUL"},
      {"UTF-16, a lone surrogate after a carriage return",
       Utf16(WithCrlf(line + "\n"), false) + "\r\0\x00\xD8"s, "line 2, column 2: a lone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const rulecheck::DecodedText decoded = rulecheck::DecodeText(c.bytes);
    EXPECT_EQ(decoded.error.rfind(c.error, 0), 0u) << decoded.error;
    EXPECT_EQ(decoded.text, "");
  }
}

// The decoder's scan takes exactly the sequences that sehost::Utf8SequenceAt
// calls UTF-8: every lead and second byte, with continuations and without.
TEST(TextDecoding, AcceptsExactlyTheSequencesThatAreUtf8) {
  const std::string tails[] = {"\x80\x80", "\xBF\xBF",
                               "\x80"
                               "a",
                               "a\x80", ""};
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 1; second <= 0xFF; ++second) {
      for (const std::string& tail : tails) {
        // After an "a", so that no two bytes read as a byte order mark.
        std::string sequence = "a";
        sequence += static_cast<char>(lead);
        sequence += static_cast<char>(second);
        sequence += tail;
        uint32_t c = 0;
        size_t at = 0;
        bool valid = true;
        while (valid && at < sequence.size()) {
          const size_t length = sehost::Utf8SequenceAt(sequence, at, c);
          valid = length > 0 && c != 0;
          at += length;
        }
        ASSERT_EQ(rulecheck::DecodeText(sequence).error.empty(), valid)
            << std::hex << lead << " " << second << " " << tail.size();
      }
    }
  }
}

}  // namespace
