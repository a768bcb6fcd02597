// Reading the tables of the README and the user guide in tests that keep them
// in step with the code.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The whole file; empty (and a test failure) when it cannot be read.
std::string ReadTextFile(const std::string& path);

// The texts between backquotes in `cell`, in order.
std::vector<std::string> CodeSpans(const std::string& cell);

// The body rows of the first table whose header row begins with `header`
// (for example "| keyword |"), each row's cells trimmed of spaces.
std::vector<std::vector<std::string>> TableRows(const std::string& markdown,
                                                const std::string& header);

}  // namespace test_support
