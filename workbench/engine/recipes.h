// The cookbook's recipes in the page: their parameters to fill in, and the
// rules a filled-in recipe makes. The cookbook is the file the cookbook test
// reads, built in.
#pragma once

#include <string>

namespace workbench {

extern const char* const kCookbookText;

// {"recipes":[{"name","parameters":[{"name","kind","low","high","default",
// "label"}],"rules":[templates],"examples":[...]}],"error"}.
std::string RecipesJson();

// The rules of recipe `name` for `values` ("name=value" lines; a parameter not
// given takes its default): {"rules":[...],"error"}.
std::string FillRecipeJson(const std::string& name, const std::string& values);

}  // namespace workbench
