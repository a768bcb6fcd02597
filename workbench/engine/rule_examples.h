// Rules by example for the page: the proposal for the pairs typed or played,
// placed into the free rows of the rules the page holds, with what the checker
// then says of it and what it changes beyond the examples.
#pragma once

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"

namespace workbench {

// `pairs` as rulecheck::ReadExamplePairs reads them; `texts` and `before` the
// page's rows and pins. JSON: {"error","why","rules":[...],"notes":[...],
// "played":[...],"exact","rows":[...],"placed":[{"number","catches","sends",
// "then","warnings":[...],"fires"}],"examples","together":[...],"alike"}.
// "rows" are the free rows the rules would go into (none when too few are
// free, "error" saying so); "fires" counts the channel messages each placed
// rule fires on among the page's rules; "together" is each pair as the module
// sends it with the page's rules and the proposal, "alike" whether that is
// each pair's messages.
std::string ExamplesJson(const std::string& pairs, const std::vector<std::string>& texts,
                         const std::vector<mapper::MappingRule>& before);

}  // namespace workbench
