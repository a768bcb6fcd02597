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

// Appends the code point (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& text, uint32_t codePoint);

}  // namespace sehost
