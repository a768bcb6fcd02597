// cookbook_sets COOKBOOK FOLDER
//
// Writes each recipe of the cookbook, filled in with its defaults, as a rules
// file of its own (FOLDER/recipe-N.rules), so that scripts/instruction-budget
// can count what a whole rulecheck run costs for each everyday set.
#include <fstream>
#include <iostream>

#include "checker/cookbook.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cookbook_sets COOKBOOK FOLDER\n";
    return 2;
  }
  std::ifstream file(argv[1]);
  const rulecheck::Cookbook cookbook = rulecheck::ReadCookbook(file);
  if (!cookbook.error.empty() || cookbook.recipes.empty()) {
    std::cerr << "cookbook_sets: cannot read " << argv[1] << ": " << cookbook.error << "\n";
    return 2;
  }
  for (size_t i = 0; i < cookbook.recipes.size(); ++i) {
    const rulecheck::FilledRecipe filled = rulecheck::FillRecipe(cookbook.recipes[i]);
    if (!filled.error.empty()) {
      std::cerr << "cookbook_sets: " << cookbook.recipes[i].name << ": " << filled.error << "\n";
      return 2;
    }
    std::ofstream out(std::string(argv[2]) + "/recipe-" + std::to_string(i + 1) + ".rules");
    out << "# " << cookbook.recipes[i].name << "\n";
    for (const std::string& rule : filled.rules) out << rule << "\n";
  }
  return 0;
}
