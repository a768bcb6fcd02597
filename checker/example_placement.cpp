// A proposal placed among rules already written: after them, or ahead of
// them, wherever it still sends every pair and each of its rules fires.
#include <algorithm>

#include "checker/example_sets.h"
#include "checker/midi_text.h"
#include "checker/rule_by_example.h"
#include "checker/rule_fields.h"
#include "checker/rule_report.h"

namespace rulecheck {

using examples::Concrete;
using examples::Play;
using examples::Played;
using examples::Want;
using examples::Wants;
using examples::WantText;

ExamplePlacement PlaceProposal(const RuleProposal& proposal, const std::vector<ExamplePair>& pairs,
                               const std::vector<std::string>& texts,
                               const std::vector<mapper::MappingRule>& before) {
  ExamplePlacement placement;
  std::vector<int> all(pairs.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  // One bound for the wants and both places tried, as for the search.
  examples::Effort effort;
  const std::vector<Want> wants = Wants(pairs, all, {}, effort);
  std::vector<std::string> yours = texts;
  while (!yours.empty() && Trimmed(yours.back()).empty()) yours.pop_back();
  const size_t count = proposal.rules.size();
  std::string why;
  // After your rules, in the free rows; else ahead of them, yours moving down.
  for (const bool ahead : {false, true}) {
    std::vector<std::string> together;
    std::vector<int> rows;
    if (!ahead) {
      together = yours;
      together.resize(static_cast<size_t>(mapper::kRuleCount));
      size_t placed = 0;
      for (size_t k = 0; k < together.size() && placed < count; ++k) {
        if (!together[k].empty()) continue;
        // Rows among your rules only after the last one: ahead of a later rule
        // of yours a proposal row would change what that rule sees.
        if (k < yours.size()) continue;
        together[k] = proposal.rules[placed++];
        rows.push_back(static_cast<int>(k) + 1);
      }
      if (placed < count) {
        why = "it needs " + std::to_string(count) + " free rows after your rules, and " +
              std::to_string(rows.size()) + (rows.size() == 1 ? " is" : " are") + " free";
        continue;
      }
    } else {
      if (count + yours.size() > static_cast<size_t>(mapper::kRuleCount)) {
        if (why.empty())
          why = "it needs " + std::to_string(count) + " rows ahead of your " +
                std::to_string(yours.size()) + " rules, and there are ten";
        break;
      }
      together = proposal.rules;
      together.insert(together.end(), yours.begin(), yours.end());
      for (size_t k = 0; k < count; ++k) rows.push_back(static_cast<int>(k) + 1);
    }
    while (!together.empty() && together.back().empty()) together.pop_back();
    const std::vector<mapper::MappingRule> held =
        ahead ? std::vector<mapper::MappingRule>{} : before;
    const Played played = Play(together, wants, effort, held);
    if (!played.complete || effort.Out()) {
      placement.error = "the search reached its bound (" +
                        std::to_string(examples::Effort::kSteps) +
                        " steps) before the set was played among your rules for every pair";
      return placement;
    }
    // Every proposed rule fires somewhere among them.
    const Report report = CheckRules(together, held);
    std::string never;
    for (const RuleReport& r : report.rules) {
      if (std::find(rows.begin(), rows.end(), r.number) == rows.end()) continue;
      for (const Warning& w : r.warnings) {
        if (w.finding == Finding::NeverReached && never.empty())
          never = "Rule " + std::to_string(r.number) + " would never fire there: " + w.text;
      }
    }
    if (played.exact && never.empty()) {
      placement.together = together;
      placement.rows = rows;
      placement.movesYours = ahead && !yours.empty();
      placement.played = played.lines;
      return placement;
    }
    const std::string here = ahead ? "ahead of your rules" : "after your rules";
    if (!never.empty()) {
      why = never + " (" + here + ")";
      continue;
    }
    for (size_t i = 0; i < wants.size() && why.rfind("an earlier", 0) != 0; ++i) {
      if (!played.sent[i])
        why = "an earlier rule of yours takes " + MessageBytes(Concrete(wants[i].in, 0, 0)) +
              " before the proposal " + here + " can send " + WantText(wants[i], 0, 0);
    }
  }
  placement.error = why;
  return placement;
}

}  // namespace rulecheck
