// What users really type that the module reads otherwise than it looks: a
// leading + on a number, a number beside * in an output range, and an output
// note range that rescales the notes where a transpose was meant.
#pragma once

#include <string>
#include <vector>

#include "checker/rule_record.h"
#include "checker/warning.h"

namespace rulecheck {

// The cookbook recipe that the warnings about notes point to.
inline constexpr char kTransposeRecipe[] = "Transpose an octave by range scaling";

// Adds the slips of `record` to `found`; `record` is of a text the module read
// (so it has at least thirteen fields).
void FindTypingSlips(const RuleRecord& record, std::vector<Warning>& found);

}  // namespace rulecheck
