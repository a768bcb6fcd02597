// What the checker finds in a set of rule texts: each rule in words, why an
// inert rule does nothing, and the traps, per rule and across rules.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "checker/rule_analysis.h"
#include "checker/rule_fields.h"
#include "checker/rule_words.h"
#include "checker/warning.h"
#include "host/shown_text.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

struct RuleReport {
  int number;  // 1 to 10, as the pin "Rule k" is named
  std::string text;
  mapper::MappingRule rule;  // as the module holds it
  bool inert = false;
  std::string whyInert;
  RuleWords words;
  std::vector<Warning> warnings;
  std::vector<std::string> notes;  // what the rules mean that may surprise: no trap
  size_t length = 0;  // of the whole text, in bytes: more than text's where the check cut it
};

struct Report {
  std::vector<RuleReport> rules;  // the non-empty texts, in rule order
  RuleAnalysis analysis;          // what the warnings of reach and notes were found in
  bool Clean() const;             // no rule inert, no warning (notes do not count)
};

// texts[k] is the text of "Rule k+1"; at most ten. before[k], where given, is
// the rule that pin held before it was given texts[k]; a fresh pin's is cleared.
// A text longer than kKeptRuleBytes is checked as what is kept of it (the
// report's text), and so is one in `cut`, which tells its whole length.
Report CheckRules(const std::vector<std::string>& texts,
                  const std::vector<mapper::MappingRule>& before = {},
                  const CutRuleTexts& cut = {});

// The characters of a cut text that a report shows before its length.
inline constexpr size_t kEchoedCharacters = sehost::kShownCharacters;

void PrintReport(const Report& report, std::ostream& out);

}  // namespace rulecheck
