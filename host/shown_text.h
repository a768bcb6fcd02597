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

// The most characters of a name shown: room for any path a person types.
constexpr size_t kShownNameCharacters = 1000;

// A name from outside (a file's path, a module's name) as the tools print it,
// escaped as ShownText escapes: `sehost $'\x1b]0;PWNED\x07.dll'` names
// "\x1B]0;PWNED\x07.dll" and cannot set the terminal's title.
std::string ShownName(std::string_view name);

}  // namespace sehost
