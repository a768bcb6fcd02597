// What each rule pin holds between the texts it is given. The module parses a
// new text on top of the pin's previous rule, so the same text can do
// different things in two pins (a field 7 of neither y nor n keeps the
// previous setting). The page keeps each row's pin as a text the engine wrote
// and hands it back with the rules; it never reads it.
#pragma once

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"

namespace workbench {

// A pin's rule as a line of its fields' stored values; "" for a cleared rule.
std::string PinLine(const mapper::MappingRule& rule);
// The rule of a pin line; a line that is no pin line reads as a cleared rule.
mapper::MappingRule ReadPinLine(const std::string& line);

// One line a row, as RuleLines cuts the rules; rows past the last line hold a cleared rule.
std::vector<mapper::MappingRule> PinRules(const std::string& lines, size_t count);

// What the pin that holds `before` holds once it is given `text`, as the
// module's parse of a rule pin leaves it.
mapper::MappingRule GivenText(const std::string& text, const mapper::MappingRule& before);

}  // namespace workbench
