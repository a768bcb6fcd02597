// The rules file that rulecheck and the workbench read and write: up to ten
// rules, one a line, the k-th rule line being the text of "Rule k". Blank
// lines and lines starting with # are no rules, so a file can explain its rules.
// A line holding only kEmptyRuleLine is a rule pin left empty, so that the
// rules after it keep their numbers (an older reader takes it for a rule of
// one field, which the module clears: an empty pin all the same).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rulecheck {

inline constexpr const char* kEmptyRuleLine = "-";

// The rule lines, as typed, an empty text for each kEmptyRuleLine; a carriage return before a
// line's end (a file written on Windows) is no part of the rule.
std::vector<std::string> ReadRuleLines(std::string_view file);
std::vector<std::string> ReadRuleLines(std::istream& file);

// Why the texts cannot be the mapper's rules (more than ten), or empty.
std::string RuleCountProblem(const std::vector<std::string>& texts);

}  // namespace rulecheck
