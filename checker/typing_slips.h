// What users really type that the module reads otherwise than it looks: a
// leading + on a number, a number beside * in an output range, and an output
// note range that rescales the notes where a transpose was meant.
#pragma once

#include <string>
#include <vector>

#include "checker/warning.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

// The cookbook recipe that the warnings about notes point to.
inline constexpr char kTransposeRecipe[] = "Transpose an octave by range scaling";

// `fields` are the text's fields as the module reads them (at least thirteen),
// `rule` the rule the module made of them.
std::vector<Warning> FindTypingSlips(const std::vector<std::string>& fields,
                                     const mapper::MappingRule& rule);

}  // namespace rulecheck
