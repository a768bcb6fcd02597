/*
 * Reads a text file, takes the rows of one Markdown table from its text and finds the code spans
 * in a cell. A missing file or table is recorded as a test failure without stopping the test, and
 * the caller gets an empty result.
 */
#include "tests/support/markdown_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace test_support {
namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? ""
                                    : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Cells(const std::string& line) {
  // Cells end at a "|" that is not escaped as "\|".
  std::vector<std::string> cells;
  std::string cell;
  // Index 0 is the row's opening bar. A cell is stored only when its closing bar is met, so text
  // after the last bar is dropped.
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.push_back(Trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  return cells;
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> CodeSpans(const std::string& cell) {
  std::vector<std::string> spans;
  for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    spans.push_back(cell.substr(open + 1, close - open - 1));
    // Searching on from behind the closing backquote keeps it from being taken for the next
    // opening one.
    open = close + 1;
  }
  return spans;
}

std::vector<std::vector<std::string>> TableRows(const std::string& markdown,
                                                const std::string& header) {
  std::istringstream lines(markdown);
  std::vector<std::vector<std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (!inTable) {
      // Searching backwards from position 0 can match only at the start of the line.
      inTable = line.rfind(header, 0) == 0;
      continue;
    }
    // The first line without a leading bar ends the table, so later tables are not read.
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0 || line.rfind("| ---", 0) == 0) continue;
    rows.push_back(Cells(line));
  }
  EXPECT_TRUE(inTable) << "no table with the header " << header;
  return rows;
}

}  // namespace test_support
