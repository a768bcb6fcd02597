// What the tools print of a user's text: nothing a terminal acts on, and no line without end.
#include "host/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownText, ControlCharactersAndBytesThatAreNoTextAreEscaped) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\tb\r\nc\x7F", "a\\tb\\r\\nc\\x7F"},
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},  // C1 control sequence introducer
      {"*,\xE2\x80\xAE"
       "ffOetoN",
       "*,\\u202EffOetoN"},                                      // right-to-left override
      {"\xEF\xBB\xBFpins 7", "\\uFEFFpins 7"},                   // a byte order mark, invisible
      {"caf\xC3\xA9 \xE2\x99\xAA", "caf\xC3\xA9 \xE2\x99\xAA"},  // letters and signs stay
      {"\xFF\xFE"
       "a",
       "\\xFF\\xFEa"},                      // no UTF-8
      {"\xE2\x80", "\\xE2\\x80"},           // a cut sequence
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(sehost::ShownText(c.text), c.shown);
  }
}

TEST(ShownText, ALongTextIsCutAfterTheMostCharactersAndSaysSo) {
  EXPECT_EQ(sehost::ShownText(std::string(8, 'x'), 8), "xxxxxxxx");
  EXPECT_EQ(sehost::ShownText(std::string(9, 'x'), 8), "xxxxxxxx... (cut: 9 bytes in all)");
  // Characters, not bytes, are counted: an escape or a letter of two bytes is one.
  EXPECT_EQ(sehost::ShownText("\x1B\xC3\xA9z", 2), "\\x1B\xC3\xA9... (cut: 4 bytes in all)");
  const std::string huge(100 << 20, '7');
  EXPECT_EQ(sehost::ShownText(huge),
            std::string(sehost::kShownCharacters, '7') + "... (cut: 104857600 bytes in all)");
}

}  // namespace
