/*
 * Serves the built-in cookbook as JSON. Both entry points go through Book, so the recipes listed
 * and the recipes filled in come from one and the same reading of the text. RecipesJson writes out
 * each recipe, and FillRecipeJson parses the given values, finds the recipe by name and leaves the
 * filling to rulecheck::FillRecipe.
 */
#include "workbench/engine/recipes.h"

#include <map>
#include <sstream>

#include "checker/cookbook.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

const rulecheck::Cookbook& Book() {
  // Parsed on the first call and kept for the life of the program; later calls return the same
  // book, its error included.
  static const rulecheck::Cookbook book = [] {
    std::istringstream text(kCookbookText);
    return rulecheck::ReadCookbook(text);
  }();
  return book;
}

}  // namespace

std::string RecipesJson() {
  JsonWriter json;
  json.BeginObject().Key("recipes").BeginArray();
  for (const rulecheck::Recipe& recipe : Book().recipes) {
    json.BeginObject().Member("name", recipe.name).Key("parameters").BeginArray();
    for (const rulecheck::RecipeParameter& p : recipe.parameters) {
      json.BeginObject()
          .Member("name", p.name)
          .Member("kind", p.kind)
          .Member("low", p.low)
          .Member("high", p.high)
          .Member("every", p.every)
          .Member("range", p.range)
          .Member("default", p.byDefault)
          .Member("label", p.label)
          .EndObject();
    }
    json.EndArray().Key("rules").BeginArray();
    for (const std::string& rule : recipe.rules) json.String(rule);
    json.EndArray().Key("examples").BeginArray();
    for (const std::string& example : recipe.examples) json.String(example);
    json.EndArray().EndObject();
  }
  // The book's error stands beside whatever recipes were read, so a reader has to look at both.
  json.EndArray().Member("error", Book().error).EndObject();
  return json.Text();
}

std::string FillRecipeJson(const std::string& name, const std::string& values) {
  std::map<std::string, std::string> given;
  std::istringstream lines(values);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    // Splits at the first equals sign, so "a=b=c" gives a the value "b=c". A line without one is
    // skipped, and a name given twice keeps its last value.
    if (equals != std::string::npos) given[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // Starts as the answer for an unknown name, with no rules; a recipe of that name overwrites it,
  // error and all.
  rulecheck::FilledRecipe filled{{}, "no recipe is called " + name};
  for (const rulecheck::Recipe& recipe : Book().recipes) {
    if (recipe.name == name) filled = rulecheck::FillRecipe(recipe, given);
  }
  JsonWriter json;
  json.BeginObject().Key("rules").BeginArray();
  for (const std::string& rule : filled.rules) json.String(rule);
  json.EndArray().Member("error", filled.error).EndObject();
  return json.Text();
}

}  // namespace workbench
