// The README's cookbook: every recipe of cookbook.txt passes the checker
// without a trap and makes the module send what it says, and the README's
// cookbook table shows exactly these recipes, rules and examples.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "loaded_mapper.h"
#include "markdown_table.h"
#include "midi_hex.h"
#include "midi_text.h"
#include "rule_report.h"
#include "typing_slips.h"

namespace {

struct Recipe {
  std::string name;
  std::vector<std::string> rules;
  std::vector<std::string> examples;  // "IN -> OUT, OUT" or "IN -> nothing"
  bool operator==(const Recipe&) const = default;
};

std::vector<Recipe> ReadCookbook() {
  std::vector<Recipe> recipes;
  std::istringstream lines(test_support::ReadTextFile(RULECHECK_COOKBOOK));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("recipe ", 0) == 0) {
      recipes.push_back({line.substr(7), {}, {}});
    } else if (line.rfind("rule ", 0) == 0 && !recipes.empty()) {
      recipes.back().rules.push_back(line.substr(5));
    } else if (line.rfind("map ", 0) == 0 && !recipes.empty()) {
      recipes.back().examples.push_back(line.substr(4));
    } else {
      EXPECT_TRUE(line.empty() || line[0] == '#') << "not understood: " << line;
    }
  }
  return recipes;
}

// The rows of the README's cookbook table: recipe | rules | what it does | the module sends.
std::vector<Recipe> ReadReadmeCookbook() {
  std::vector<Recipe> recipes;
  const std::string readme = test_support::ReadTextFile(RULECHECK_README);
  for (const auto& cells : test_support::TableRows(readme, "| recipe |")) {
    if (cells.size() < 4) {
      ADD_FAILURE() << "cookbook row without four cells: " << cells.front();
      continue;
    }
    recipes.push_back({cells[0], test_support::CodeSpans(cells[1]), test_support::CodeSpans(cells[3])});
  }
  return recipes;
}

std::string Mapped(rulecheck::LoadedMapper& module, const std::string& incoming) {
  const auto message = sehost::ReadMidiHex(incoming);
  if (!message) return "not a message: " + incoming;
  std::string sent;
  for (const PackedMidi out : module.Map(*message)) sent += (sent.empty() ? "" : ", ") + rulecheck::MessageBytes(out);
  return incoming + " -> " + (sent.empty() ? "nothing" : sent);
}

TEST(RuleCheckCookbook, HasItsRecipesAndTheReadmeShowsExactlyThem) {
  const std::vector<Recipe> recipes = ReadCookbook();
  EXPECT_EQ(recipes.size(), 14u);
  EXPECT_EQ(ReadReadmeCookbook(), recipes);
}

TEST(RuleCheckCookbook, HoldsTheRecipeThatTheCheckerPointsTo) {
  bool found = false;
  for (const Recipe& recipe : ReadCookbook()) found = found || recipe.name == rulecheck::kTransposeRecipe;
  EXPECT_TRUE(found) << rulecheck::kTransposeRecipe;
}

TEST(RuleCheckCookbook, EveryRecipeIsFreeOfTrapsAndDoesWhatItSays) {
  for (const Recipe& recipe : ReadCookbook()) {
    SCOPED_TRACE(recipe.name);
    ASSERT_FALSE(recipe.rules.empty());
    ASSERT_FALSE(recipe.examples.empty());
    std::ostringstream report;
    const rulecheck::Report checked = rulecheck::CheckRules(recipe.rules);
    rulecheck::PrintReport(checked, report);
    EXPECT_TRUE(checked.Clean()) << report.str();

    rulecheck::LoadedMapper module(recipe.rules);
    for (const std::string& example : recipe.examples) {
      const std::string incoming = example.substr(0, example.find(" -> "));
      EXPECT_EQ(Mapped(module, incoming), example);
    }
  }
}

}  // namespace
