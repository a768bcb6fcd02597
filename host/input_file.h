// The inputs the tools read: a scenario, a rules file, a messages file, named
// by a path or "-" for standard input. Whatever a user names, the answer is
// its bytes or why they cannot be had; nothing is read without end.
#pragma once

#include <cstddef>
#include <string>

namespace sehost {

// The most bytes an input may have: far beyond any scenario, rule set or
// message list a person writes, and far below what would exhaust memory.
constexpr size_t kInputLimit = size_t{64} << 20;

struct Input {
  std::string bytes;
  std::string error;  // why the input was refused ("rules.txt is a folder"); empty when read
};

// Reads a regular file or a pipe (a folder, a device such as /dev/zero, and
// anything else are refused), or standard input for "-", up to `limit` bytes:
// an input longer than that is refused, not cut.
Input ReadInput(const std::string& path, size_t limit = kInputLimit);

}  // namespace sehost
