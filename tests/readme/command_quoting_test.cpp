// The rulecheck commands that the README and the user guide show are copied
// into a Windows command prompt as often as into a Unix shell. A command
// prompt takes double quotes away but keeps single ones, which then become
// part of the rule ("'1" is no channel), so a quoted rule must use double quotes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Every line of the document at `path` that runs rulecheck; a document that
// must show one fails without it.
void ExpectRulesInDoubleQuotes(const char* path, bool showsOne) {
  std::ifstream file(path);
  ASSERT_TRUE(file) << path;
  std::string line;
  int shown = 0;
  for (int number = 1; std::getline(file, line); ++number) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    const std::string command = line.substr(start);
    if (command.rfind("rulecheck ", 0) != 0 && command.rfind("rulecheck.exe ", 0) != 0) continue;
    ++shown;
    EXPECT_EQ(line.find('\''), std::string::npos) << path << ":" << number << ": " << line;
  }
  if (showsOne) {
    EXPECT_GT(shown, 0) << path << " shows no rulecheck command";
  }
}

TEST(ReadmeCommands, QuoteRulesAsACommandPromptReadsThem) {
  ExpectRulesInDoubleQuotes(COMMANDS_README, false);  // it points to the guide for them
  ExpectRulesInDoubleQuotes(COMMANDS_GUIDE, true);
}

}  // namespace
