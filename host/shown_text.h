// Text from a file or a user, made safe to print on a terminal: nothing in it
// can move the cursor, change colours or reorder what follows, and a line of
// any length shows as a line a person can read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sehost {

// The most characters of one text that the tools show; the rest is cut.
constexpr size_t kShownCharacters = 200;

// `text` with every control character written as an escape ("\x1B", "\t",
// "\u202E" for the bidirectional controls, "\uFEFF" for the invisible ones), every byte that is no
// UTF-8 as
// "\xFF", and cut after `most` characters with a note of how long it was:
// "... (cut: 104857600 bytes in all)".
std::string ShownText(std::string_view text, size_t most = kShownCharacters);

}  // namespace sehost
