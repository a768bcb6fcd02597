// The table of message types against everything that repeats it: the parser
// reads every keyword in any letter case and numbers by the table, and the fuzz
// dictionaries and the user guide's keyword table list exactly its keywords.
#include "mapper/message_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mapper/rule_parser.h"
#include "tests/support/markdown_table.h"

namespace {

using mapper::MessageType;

std::vector<const MessageType*> KeywordRows() {
  std::vector<const MessageType*> rows;
  for (const MessageType& row : mapper::kMessageTypes) {
    if (row.keyword) rows.push_back(&row);
  }
  return rows;
}

// Capitals, small letters, and two mixes that between them flip every letter.
std::vector<std::string> Spellings(const std::string& keyword) {
  std::vector<std::string> spellings(4, keyword);
  for (size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(keyword[i]);
    const auto upper = static_cast<char>(std::toupper(c));
    const auto lower = static_cast<char>(std::tolower(c));
    spellings[0][i] = upper;
    spellings[1][i] = lower;
    spellings[2][i] = i % 2 ? upper : lower;
    spellings[3][i] = i % 2 ? lower : upper;
  }
  return spellings;
}

TEST(MessageTypes, EveryKeywordReadsInAnyLetterCaseOnBothSidesOfARule) {
  for (const MessageType* row : KeywordRows()) {
    for (const std::string& spelling : Spellings(row->keyword)) {
      SCOPED_TRACE(spelling);
      EXPECT_EQ(mapper::LookupTypeKeyword(spelling.c_str()), row->value);
      // The first data byte's numbering follows the type of its own side.
      const std::string text = "1," + spelling + ",5,9,*,*,n,2," + spelling + ",5,9,*,*";
      mapper::MappingRule rule{};
      ASSERT_TRUE(mapper::ReadRuleText(text.c_str(), rule));
      const int32_t shift = row->firstCountsFromOne ? 1 : 0;
      EXPECT_EQ(rule.inType, row->value);
      EXPECT_EQ(rule.outType, row->value);
      EXPECT_EQ(rule.inData1Low, 5 - shift);
      EXPECT_EQ(rule.inData1High, 9 - shift);
      EXPECT_EQ(rule.outData1Low, 5 - shift);
      EXPECT_EQ(rule.inData2Low, mapper::kWildcard);
    }
  }
}

TEST(MessageTypes, TypesWithoutAKeywordAreNotReadByTheirWords) {
  for (const MessageType& row : mapper::kMessageTypes) {
    if (row.keyword) continue;
    SCOPED_TRACE(row.words);
    EXPECT_EQ(mapper::LookupTypeKeyword(row.words), -1);
    EXPECT_EQ(mapper::FindMessageType(row.value), &row);
  }
}

// A dictionary entry: "text" at the start of a line.
std::vector<std::string> DictionaryEntries(const std::string& dictionary) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < dictionary.size()) {
    size_t end = dictionary.find('\n', start);
    if (end == std::string::npos) end = dictionary.size();
    const std::string line = dictionary.substr(start, end - start);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      entries.push_back(line.substr(1, line.size() - 2));
    start = end + 1;
  }
  return entries;
}

bool IsWord(const std::string& text) {
  if (text.size() < 2) return false;
  for (const char c : text) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TEST(MessageTypes, TheChannelTypesAreTheRowsOfAChannelStatus) {
  std::vector<int32_t> rows;
  for (const MessageType& row : mapper::kMessageTypes) {
    // The wildcard is stored as 129, a value no status byte has with its channel cleared.
    if (row.value >= 0x80 && row.value < mapper::kTypeSystem && row.value != mapper::kWildcard)
      rows.push_back(row.value);
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, std::vector<int32_t>(std::begin(mapper::kChannelTypes),
                                       std::end(mapper::kChannelTypes)));
  for (size_t i = 0; i < std::size(mapper::kChannelTypes); ++i)
    EXPECT_EQ(mapper::kChannelTypes[i], 0x80 + 16 * static_cast<int32_t>(i));
}

TEST(MessageTypes, EveryFuzzDictionaryHoldsEveryKeywordAndNoOtherWord) {
  int dictionaries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MESSAGE_TYPES_FUZZ_DIR)) {
    if (entry.path().extension() != ".dict") continue;
    ++dictionaries;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::string> entries =
        DictionaryEntries(test_support::ReadTextFile(entry.path().string()));
    const std::set<std::string> present(entries.begin(), entries.end());
    for (const MessageType* row : KeywordRows()) {
      EXPECT_TRUE(present.count(row->keyword)) << row->keyword;
    }
    // A word that is no keyword in any case is a keyword the table no longer has.
    for (const std::string& word : entries) {
      if (IsWord(word)) {
        EXPECT_GE(mapper::LookupTypeKeyword(word.c_str()), 0) << word;
      }
    }
  }
  EXPECT_GT(dictionaries, 0);
}

std::string StatusCell(int32_t value) {
  const char digits[] = "0123456789ABCDEF";
  return std::string("`") + digits[(value >> 4) & 0xF] + "n`";
}

// The user guide's table of type keywords: one row for each message type a rule
// can catch (the ones without a keyword show "–"), then Discard and *, whose
// other cells are prose.
TEST(MessageTypes, TheReadmeKeywordTableShowsTheTable) {
  const auto rows =
      test_support::TableRows(test_support::ReadTextFile(MESSAGE_TYPES_GUIDE), "| keyword |");
  std::vector<std::vector<std::string>> expected;
  std::vector<std::string> keywords;
  for (const MessageType& row : mapper::kMessageTypes) {
    if (row.keyword) keywords.push_back(std::string("`") + row.keyword + "`");
    // The channel messages: a status nibble from 8 to E.
    if (row.value < 0x80 || row.value > 0xE0 || row.value % 16 != 0) continue;
    const std::string first =
        std::string(row.first.one) + (row.firstCountsFromOne ? " (typed 1 to 128)" : "");
    expected.push_back({row.keyword ? std::string("`") + row.keyword + "`" : "–", row.words,
                        StatusCell(row.value), first, row.hasSecondByte ? row.second.one : "none"});
  }
  std::sort(expected.begin(), expected.end(),
            [](const auto& a, const auto& b) { return a[2] < b[2]; });
  std::vector<std::vector<std::string>> shownTypes;
  std::vector<std::string> shownKeywords;
  for (const auto& cells : rows) {
    ASSERT_EQ(cells.size(), 5u) << cells.front();
    if (cells[0] != "–") shownKeywords.push_back(cells[0]);
    if (cells[2].size() == 4) shownTypes.push_back(cells);
  }
  EXPECT_EQ(shownTypes, expected);
  EXPECT_EQ(shownKeywords.size(), keywords.size());
  EXPECT_EQ(std::set(shownKeywords.begin(), shownKeywords.end()),
            std::set(keywords.begin(), keywords.end()));
}

}  // namespace
