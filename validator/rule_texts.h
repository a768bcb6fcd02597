// Texts for the mapper's rule pins: rules written as the rule syntax allows, and
// near misses of them (a field too few, doubled commas, spaces, wrong case,
// keywords that are almost keywords, texts past the parse buffer).
#pragma once

#include <string>

#include "validator/choices.h"

namespace validator {

std::string RuleText(Choices& choices);

}  // namespace validator
