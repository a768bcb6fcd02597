// The user guide's cookbook: every recipe of cookbook.txt passes the checker
// without a trap and makes the module send what it says, and the guide's
// cookbook table shows exactly these recipes, rules and examples.
#include "checker/cookbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_report.h"
#include "checker/typing_slips.h"
#include "host/midi_hex.h"
#include "tests/support/markdown_table.h"

namespace {

// A recipe as the guide shows it: filled in with its defaults.
struct Recipe {
  std::string name;
  std::vector<std::string> rules;
  std::vector<std::string> examples;  // "IN -> OUT, OUT" or "IN -> nothing"
  bool operator==(const Recipe&) const = default;
};

rulecheck::Cookbook ReadTemplates() {
  std::istringstream file(test_support::ReadTextFile(RULECHECK_COOKBOOK));
  rulecheck::Cookbook book = rulecheck::ReadCookbook(file);
  EXPECT_EQ(book.error, "");
  return book;
}

std::vector<Recipe> ReadCookbook() {
  std::vector<Recipe> recipes;
  for (const rulecheck::Recipe& recipe : ReadTemplates().recipes) {
    const rulecheck::FilledRecipe filled = rulecheck::FillRecipe(recipe);
    EXPECT_EQ(filled.error, "") << recipe.name;
    recipes.push_back({recipe.name, filled.rules, recipe.examples});
  }
  return recipes;
}

// The rows of the guide's cookbook table: recipe | rules | what it does | the module sends.
std::vector<Recipe> ReadReadmeCookbook() {
  std::vector<Recipe> recipes;
  const std::string readme = test_support::ReadTextFile(RULECHECK_GUIDE);
  for (const auto& cells : test_support::TableRows(readme, "| recipe |")) {
    if (cells.size() < 4) {
      ADD_FAILURE() << "cookbook row without four cells: " << cells.front();
      continue;
    }
    recipes.push_back(
        {cells[0], test_support::CodeSpans(cells[1]), test_support::CodeSpans(cells[3])});
  }
  return recipes;
}

std::string Mapped(rulecheck::LoadedMapper& module, const std::string& incoming) {
  const auto message = sehost::ReadMidiHex(incoming);
  if (!message) return "not a message: " + incoming;
  std::string sent;
  for (const PackedMidi out : module.Map(*message))
    sent += (sent.empty() ? "" : ", ") + rulecheck::MessageBytes(out);
  return incoming + " -> " + (sent.empty() ? "nothing" : sent);
}

TEST(RuleCheckCookbook, HasItsRecipesAndTheReadmeShowsExactlyThem) {
  const std::vector<Recipe> recipes = ReadCookbook();
  EXPECT_EQ(recipes.size(), 16u);
  EXPECT_EQ(ReadReadmeCookbook(), recipes);
}

TEST(RuleCheckCookbook, RecipesFillInWithTheirParametersAndRefuseValuesOutsideTheirKind) {
  const rulecheck::Cookbook book = ReadTemplates();
  const auto recipe = std::find_if(book.recipes.begin(), book.recipes.end(), [](const auto& r) {
    return r.name == "Note range split to two channels";
  });
  ASSERT_NE(recipe, book.recipes.end());
  const rulecheck::FilledRecipe split =
      rulecheck::FillRecipe(*recipe, {{"split", "48"}, {"upper", "16"}});
  EXPECT_EQ(split.error, "");
  EXPECT_EQ(split.rules,
            (std::vector<std::string>{
                "1,NoteOn,*,47,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,47,*,*,n,2,*,*,*,*,*",
                "1,NoteOn,48,*,*,*,n,16,*,*,*,*,*", "1,NoteOff,48,*,*,*,n,16,*,*,*,*,*"}));
  // A channel the rules send to is a number; a channel they catch may be *.
  for (const char* wrong : {"17", "0", "x", "", "*"}) {
    SCOPED_TRACE(wrong);
    const rulecheck::FilledRecipe filled = rulecheck::FillRecipe(*recipe, {{"upper", wrong}});
    EXPECT_TRUE(filled.rules.empty());
    EXPECT_EQ(filled.error, "channel of the upper part: a channel from 1 to 16");
  }
  EXPECT_EQ(rulecheck::FillRecipe(*recipe, {{"channel", "17"}}).error,
            "channel played: a channel from 1 to 16, or * for every channel");
  EXPECT_EQ(rulecheck::FillRecipe(*recipe, {{"channel", "*"}}).rules[2],
            "*,NoteOn,60,*,*,*,n,3,*,*,*,*,*");
  // A value within its kind that carries a rule beyond a field: notes 125 to 132.
  const auto drums = std::find_if(book.recipes.begin(), book.recipes.end(), [](const auto& r) {
    return r.name == "Program changes to drum notes";
  });
  ASSERT_NE(drums, book.recipes.end());
  const rulecheck::FilledRecipe high = rulecheck::FillRecipe(*drums, {{"note", "125"}});
  EXPECT_TRUE(high.rules.empty());
  EXPECT_NE(high.error.find("field 11: 132 is outside 0 to 127"), std::string::npos) << high.error;
  EXPECT_EQ(rulecheck::FillRecipe(*drums, {{"note", "120"}}).error, "");
  // Programs of one channel only: the drum pads' own, say.
  EXPECT_EQ(rulecheck::FillRecipe(*drums, {{"from", "3"}}).rules,
            (std::vector<std::string>{"3,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100",
                                      "3,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"}));
  // A sum of parameters: the range moved keeps its size wherever it goes.
  const auto transpose = std::find_if(book.recipes.begin(), book.recipes.end(), [](const auto& r) {
    return r.name == "Transpose a note range on one channel";
  });
  ASSERT_NE(transpose, book.recipes.end());
  EXPECT_EQ(rulecheck::FillRecipe(*transpose,
                                  {{"channel", "2"}, {"low", "48"}, {"high", "59"}, {"to", "40"}})
                .rules,
            (std::vector<std::string>{"2,NoteOn,48,59,*,*,n,*,*,40,51,*,*",
                                      "2,NoteOff,48,59,*,*,n,*,*,40,51,*,*"}));
  EXPECT_NE(rulecheck::FillRecipe(*transpose, {{"to", "120"}}).error.find("field 11: 135"),
            std::string::npos);
}

TEST(RuleCheckCookbook, AFileWithAnUnknownParameterOrStatementIsNotUnderstood) {
  for (const char* text :
       {"recipe A\nrule {x},*\n", "recipe A\nparam x tone 1 what\n",
        "recipe A\nrule 1\nparam x note 1 late\n", "rule 1\n", "recipe A\nmake 1\n",
        "recipe A\nparam x note 200 too high\n", "recipe A\nrule {1+2}\n",
        "recipe A\nparam x note 1 x\nrule {x+}\n",
        // * is a channel caught, and has no sum
        "recipe A\nparam x note * x\n", "recipe A\nparam x channels 1 x\nrule {x+1}\n"}) {
    SCOPED_TRACE(text);
    std::istringstream file(text);
    EXPECT_NE(rulecheck::ReadCookbook(file).error, "");
  }
}

TEST(RuleCheckCookbook, HoldsTheRecipeThatTheCheckerPointsTo) {
  bool found = false;
  for (const Recipe& recipe : ReadCookbook())
    found = found || recipe.name == rulecheck::kTransposeRecipe;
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
