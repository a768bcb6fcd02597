// The text files that rulecheck and the workbench read (rules files, message
// lists), decoded from the encodings editors save: UTF-8 with or without a
// byte order mark, UTF-16 little- or big-endian with one (Notepad's
// "Unicode"), and Windows line ends. Each gives exactly the text of the plain
// UTF-8 file with Unix line ends; whatever is none of these is refused at the
// line and column where it stops being text.
#pragma once

#include <string>
#include <string_view>

namespace rulecheck {

struct DecodedText {
  std::string text;   // UTF-8, lines ended by "\n"; empty when refused
  std::string error;  // "line 3, column 7: byte FF is not UTF-8 ...", or empty
};

DecodedText DecodeText(std::string_view bytes);

}  // namespace rulecheck
