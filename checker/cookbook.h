// The cookbook of rule recipes (tests/rulecheck/cookbook.txt): each recipe is
// a template of rules with named parameters (channels, notes, controllers,
// values), and examples of what the module sends with the parameters' defaults.
// The cookbook test, the README's cookbook table and the workbench page read
// the same file through this, so that none of them can disagree.
//
// The file, one statement a line; blank lines and lines starting with # are skipped:
//   recipe NAME                 starts a recipe
//   param NAME KIND DEFAULT LABEL  a parameter: KIND channel (1 to 16), channels
//                               (1 to 16, or * for every channel: the channels a
//                               rule catches), note, controller or value (0 to
//                               127), program (1 to 128)
//   rule TEMPLATE               the next rule; {NAME} stands for a parameter's
//                               value, {NAME+N}, {N-NAME}, {TO+HIGH-LOW} for sums of
//                               parameters and numbers, with at least one parameter
//                               and none that may be *
//   map IN -> OUT, OUT          an example, true for the defaults
#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rulecheck {

struct RecipeParameter {
  std::string name;
  std::string kind;
  int low = 0;  // the values the kind allows
  int high = 127;
  bool every = false;     // takes * too
  std::string range;      // "1 to 16, or * for every channel"
  std::string byDefault;  // a number, or *
  std::string label;
};

struct Recipe {
  std::string name;
  std::vector<RecipeParameter> parameters;
  std::vector<std::string> rules;     // templates
  std::vector<std::string> examples;  // "IN -> OUT, OUT" or "IN -> nothing", for the defaults
};

struct Cookbook {
  std::vector<Recipe> recipes;
  std::string error;  // the first line not understood, empty when every line was
};

Cookbook ReadCookbook(std::istream& file);

// The recipe's rules for `values` (by parameter name; a parameter not given
// takes its default), or why they cannot be made: a value that is no number
// or lies outside its kind's range.
struct FilledRecipe {
  std::vector<std::string> rules;
  std::string error;
};
FilledRecipe FillRecipe(const Recipe& recipe,
                        const std::map<std::string, std::string>& values = {});

}  // namespace rulecheck
