// The mapping mode: messages in, what the real module sends for each out.
//
// One message a line, in hexadecimal bytes ("90 3C 64"), optionally after a
// sample time and a colon ("480: 90 3C 64"); without a time a message comes one
// sample after the one before. Blank lines and lines starting with # are skipped.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace rulecheck {

// Prints "T: IN -> OUT, OUT" for each message, or "-> nothing". False at the
// first line that is not understood, which is reported to `errors`.
bool MapMessages(const std::vector<std::string>& texts, std::istream& messages, std::ostream& out,
                 std::ostream& errors);

}  // namespace rulecheck
