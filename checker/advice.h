// A warning's advice as the set of rules it leads to, checked: each remedy is
// applied to the rule texts and the result checked as any rules are, and the
// first that clears the warning without a new one is the advice (or, where
// none does, the one that leaves the least).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checker/rule_report.h"
#include "checker/warning.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

// A warning tries at most this many remedies, each one check of a whole set.
inline constexpr size_t kMostRemedies = 3;
// FixRules follows at most this many advices, one after another, and checks
// at most kMostFixChecks sets beside the one it is given: a set is checked
// once however often it is reached, so that `--fix` costs at most ten checks
// of a whole set, whatever the rules.
inline constexpr int kMostRounds = 20;
inline constexpr int kMostFixChecks = 9;

// The pins after `remedy` (texts[k] is "Rule k+1", "" an empty pin). A removed
// rule leaves its pin empty, and a rule inserted pushes the rules after it down
// only as far as the next empty pin, so the rules beyond keep their numbers;
// empty pins at the end are dropped. Nothing when the result needs more than
// ten pins, holds no rule at all, or the remedy names a rule that is not there.
std::optional<std::vector<std::string>> ApplyRemedy(const std::vector<std::string>& texts,
                                                    const Remedy& remedy);

// `text` with some of its fields (1 first, as the module cuts them) replaced;
// a field past the text's last is not there to replace and is left out.
std::string WithFields(const std::string& text,
                       const std::vector<std::pair<int, std::string>>& fields);

// `text` cut after its `count`-th field, as the module cuts fields.
std::string FirstFields(const std::string& text, int count);

// `text` without its field `field` and the comma before it.
std::string WithoutField(const std::string& text, int field);

// The remedy that moves rule `rule` (0 first) to stand just above rule `above`.
Remedy MoveAbove(const std::vector<std::string>& texts, int rule, int above);

// Fills the advice of every warning of `report` that has remedies. `report`
// is CheckRules(texts, before); each set tried is checked with the same
// `before`, pin by pin.
void AdviseReport(Report& report, const std::vector<std::string>& texts,
                  const std::vector<mapper::MappingRule>& before = {});

// The advice of one warning of `report` alone (the `warning`-th of the rule
// numbered `rule`, 1 first): at most kMostRemedies checks. Nothing when that
// warning has no remedy that can be applied.
std::optional<Advice> AdviseWarning(const Report& report, const std::vector<std::string>& texts,
                                    const std::vector<mapper::MappingRule>& before, int rule,
                                    size_t warning);

// CheckRules, then AdviseReport.
Report CheckAndAdvise(const std::vector<std::string>& texts,
                      const std::vector<mapper::MappingRule>& before = {});

// A pin whose text an advice changes.
struct ChangedPin {
  int rule;  // 0 for Rule 1
  std::string from;
  std::string to;
};
std::vector<ChangedPin> ChangedPins(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& set);

// What `--fix` prints: every warning's advice applied, one at a time, each
// round taking the first warning whose advice is clean (or else the nearest
// set that leaves fewer warnings), until the set is clean or nothing helps.
// Each round first tries every rule's own first change at once, for rules
// written alike (a Note On rule and its Note Off rule with the same slip),
// and takes it where it leaves fewer warnings and none new.
struct FixedSet {
  std::vector<std::string> set;
  bool clean = false;
  std::vector<std::string> left;  // what the set still warns of, "Rule k: ..."
  int checks = 0;                 // sets checked, the one given included
};
FixedSet FixRules(const std::vector<std::string>& texts);

}  // namespace rulecheck
