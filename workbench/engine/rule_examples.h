// Rules by example for the page: the set proposed for the pairs typed or
// played, what it reads into them and the wider readings, placed among the
// rules the page holds where every rule of it fires, with what the checker
// then says of it and what it changes beyond the examples.
#pragma once

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"

namespace workbench {

// `pairs` as rulecheck::ReadExamplePairs reads them; `texts` and `before` the
// page's rows and pins. JSON: {"error","why","impossible","rules":[...],
// "notes":[...],"assumed":[...],"alternatives":[{"words","rules":[...],
// "exact","traps":[...]}],"played":[...],"unsent":[...],"exact",
// "traps":[...],"examples","rows":[...],"movesYours","set":[...],
// "placed":[{"number","catches","sends","then","warnings":[...],"fires"}],
// "with":[...],"alike"}.
// "why" is why the rules do not send every pair ("impossible": no rule set
// can; the rules are then the nearest set, "unsent" the pairs it leaves).
// "rows" are where the rules go among the page's ("movesYours": ahead of
// them, which move down), "set" every row's text then; none, with "error"
// saying why, where no place among them sends the pairs with every proposed
// rule firing. "fires" counts the channel messages each placed rule fires on
// there; "with" is each pair as the module sends it with "set", "alike"
// whether that is each pair's messages.
std::string ExamplesJson(const std::string& pairs, const std::vector<std::string>& texts,
                         const std::vector<mapper::MappingRule>& before);

}  // namespace workbench
