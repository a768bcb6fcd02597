/*
 * Checks a set of rule texts and prints the result. CheckRules loads all the texts into one
 * module, then takes each rule alone: its traps, and its meaning in words drawn from messages
 * played through a second module. After that it analyses the rules together and hands the facts to
 * the set finders, whose warnings and notes join those of each rule. Lists stay indexed by rule
 * until the end, when empty texts are dropped, and PrintReport writes out what is left.
 */
#include "checker/rule_report.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>

#include "checker/analysis_warnings.h"
#include "checker/loaded_mapper.h"
#include "checker/rule_analysis.h"
#include "checker/rule_record.h"
#include "checker/rule_traps.h"
#include "host/utf8.h"

namespace rulecheck {

// A report without rules counts as clean too, so PrintReport tests for that case first.
bool Report::Clean() const {
  for (const RuleReport& r : rules) {
    if (r.inert || !r.warnings.empty()) return false;
  }
  return true;
}

namespace {

// "the text is N characters long: ...", N the whole text's length where the
// check saw only what it keeps of it.
void SayWholeLength(std::vector<Warning>& warnings, size_t keptLength, size_t wholeLength) {
  const auto saying = [](size_t length) {
    return "the text is " + std::to_string(length) + " characters long";
  };
  const std::string said = saying(keptLength);
  for (Warning& w : warnings) {
    // Only a warning that begins with the kept length is reworded: with 300 bytes kept of 5000,
    // "the text is 300 characters long" becomes "the text is 5000 characters long", and what
    // follows stays.
    if (w.finding == Finding::TextTooLong && w.text.rfind(said, 0) == 0)
      w.text.replace(0, said.size(), saying(wholeLength));
  }
}

// The first characters of a text too long to show whole, as far as a
// sequence of UTF-8 ends (a byte that is none counts as one).
std::string_view FirstCharacters(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t shown = 0; shown < characters && at < text.size(); ++shown) {
    uint32_t c = 0;
    // The floor of 1 moves the scan past a byte that starts no sequence; a two-byte character
    // moves it by 2 but uses up one of the count.
    at += std::max<size_t>(1, sehost::Utf8SequenceAt(text, at, c));
  }
  return text.substr(0, at);
}

}  // namespace

Report CheckRules(const std::vector<std::string>& givenTexts,
                  const std::vector<mapper::MappingRule>& before, const CutRuleTexts& cut) {
  // Each text as far as the checker reads it, with its whole length.
  std::vector<std::string> texts;
  std::vector<size_t> lengths;
  for (const std::string& given : givenTexts) {
    const auto found = cut.find(given);
    // A text listed in cut is already shortened, so its length comes from there; measuring it
    // would give the kept length.
    lengths.push_back(found == cut.end() ? RuleTextLength(given) : found->second);
    texts.push_back(found == cut.end() ? KeptRuleText(given, lengths.back()) : given);
  }
  LoadedMapper module(texts, before);
  std::vector<mapper::MappingRule> rules;
  std::vector<bool> inert;
  std::vector<RuleReport> all;
  for (size_t k = 0; k < texts.size(); ++k) {
    const mapper::MappingRule& rule = module.Rule(static_cast<int32_t>(k));
    const mapper::MappingRule held = k < before.size() ? before[k] : mapper::MappingRule{};
    const RuleRecord record = ReadRuleRecord(texts[k], held);
    RuleTraps traps = FindRuleTraps(record);
    if (lengths[k] > texts[k].size()) SayWholeLength(traps.warnings, texts[k].size(), lengths[k]);
    for (Warning& w : traps.warnings) {
      for (Remedy& remedy : w.remedies) {
        for (RuleChange& change : remedy) {
          // The record carries no index from here, so the finders leave kThisRule; it is filled in
          // before the warnings are copied for the set finders.
          if (change.rule == kThisRule) change.rule = static_cast<int>(k);
        }
      }
    }
    // Loaded only when the words play a message through the rule: a cleared
    // rule or a Discard rule sends nothing to show.
    std::optional<LoadedMapper> alone;
    const RuleSends sends = [&](PackedMidi message) -> std::optional<PackedMidi> {
      // When the rule fires, its own message comes first.
      if (!(FiringRules({record.rule}, 0, message) & 1)) return std::nullopt;
      if (!alone) alone.emplace(std::vector{texts[k]}, std::vector{held});
      const std::vector<PackedMidi> sent = alone->Map(message);
      if (sent.empty()) return std::nullopt;
      return sent[0];
    };
    all.push_back({static_cast<int>(k) + 1,
                   texts[k],
                   rule,
                   traps.inert,
                   traps.whyInert,
                   DescribeRule(record.rule, sends),
                   std::move(traps.warnings),
                   {},
                   lengths[k]});
    rules.push_back(rule);
    inert.push_back(traps.inert);
  }
  std::vector<std::vector<Warning>> own;
  // Copied before the set finders run, so that what one of them adds is not taken by the next for
  // a rule's own warning.
  for (const RuleReport& r : all) own.push_back(r.warnings);
  Report report;
  report.analysis = AnalyseRules(rules, module.HighestRule());
  const RuleAnalysis& analysis = report.analysis;
  const SetFacts set{analysis, rules, inert, own, texts, module};
  for (const SetTrapFinder find : kSetTrapFinders) {
    // A finder must return one list per text, empty texts included, since found[k] is read for
    // each k.
    std::vector<std::vector<Warning>> found = find(set);
    for (size_t k = 0; k < all.size(); ++k)
      all[k].warnings.insert(all[k].warnings.end(), found[k].begin(), found[k].end());
  }
  for (const SetNoteFinder find : kSetNoteFinders) {
    std::vector<std::vector<std::string>> found = find(set);
    for (size_t k = 0; k < all.size(); ++k)
      all[k].notes.insert(all[k].notes.end(), found[k].begin(), found[k].end());
  }
  for (size_t k = 0; k < all.size(); ++k) {
    RuleReport& r = all[k];
    // In field order, so that a rule reads from left to right; whole-rule warnings last.
    std::stable_sort(r.warnings.begin(), r.warnings.end(), [](const Warning& a, const Warning& b) {
      // Field 0 counts as 99: fields 0, 7, 2 come out as 2, 7, 0. Equal fields keep the order in
      // which they were added, the rule's own warnings first.
      return (a.field == 0 ? 99 : a.field) < (b.field == 0 ? 99 : b.field);
    });
    // Dropped only now, as the loops above pair lists by index; the number is kept, so the texts
    // "" and "x" give one report, numbered 2.
    if (!r.text.empty()) report.rules.push_back(std::move(r));
  }
  return report;
}

void PrintReport(const Report& report, std::ostream& out) {
  int inert = 0;
  int warnings = 0;
  for (const RuleReport& r : report.rules) {
    out << "Rule " << r.number << ": ";
    if (r.length > r.text.size()) {
      out << FirstCharacters(r.text, kEchoedCharacters) << "... (cut: " << r.length
          << " bytes in all)\n";
    } else {
      out << r.text << "\n";
    }
    if (r.inert) {
      ++inert;
      out << "  does nothing: " << r.whyInert << "\n";
    } else {
      out << "  catches: " << r.words.catches << "\n";
      out << "  sends:   " << r.words.sends << "\n";
      if (!r.words.then.empty()) out << "  then:    " << r.words.then << "\n";
    }
    for (const Warning& w : r.warnings) {
      ++warnings;
      out << "  warning: ";
      if (w.field > 0) out << "field " << w.field << ": ";
      out << w.text << "\n";
    }
    for (const std::string& note : r.notes) out << "  note: " << note << "\n";
  }
  if (report.rules.empty()) {
    out << "no rules\n";
  } else if (report.Clean()) {
    out << "no traps found\n";
  } else {
    // One inert rule and two warnings read "1 rule does nothing, 2 warnings".
    out << inert << (inert == 1 ? " rule does" : " rules do") << " nothing, " << warnings
        << (warnings == 1 ? " warning" : " warnings") << "\n";
  }
}

}  // namespace rulecheck
