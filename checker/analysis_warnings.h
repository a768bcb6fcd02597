// The analysis of a whole rule set in words: rules that never fire or that
// earlier rules partly take, and notes that would hang. Every message quoted
// comes with what the module itself sends for it. A new finding across rules
// is a file of its own, its declaration here and a row of kSetTrapFinders (a
// warning) or kSetNoteFinders (a note) below.
#pragma once

#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_analysis.h"
#include "checker/unchanged_notes.h"
#include "checker/warning.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

// rules[k] is the module's rule k, inert[k] whether it cleared it, own[k] the
// traps of its text alone (a rule they already call never firing is not told
// again), texts[k] its text, which the remedies rewrite. One list of
// warnings per rule.
std::vector<std::vector<Warning>> ReachWarnings(const RuleAnalysis& analysis,
                                                const std::vector<mapper::MappingRule>& rules,
                                                const std::vector<bool>& inert,
                                                const std::vector<std::vector<Warning>>& own,
                                                const std::vector<std::string>& texts);

// `module` holds the same rules, of `texts`; the examples are played through it.
std::vector<std::vector<Warning>> NoteWarnings(const RuleAnalysis& analysis,
                                               const std::vector<mapper::MappingRule>& rules,
                                               LoadedMapper& module,
                                               const std::vector<std::string>& texts);

// Notes, not warnings: where rules send the notes of two or more caught
// channels to one channel, or two keys of one channel to one note, with a key
// that a release on one of them ends while the other still holds it. One list of notes per rule;
// `module` holds the rules.
std::vector<std::vector<std::string>> MeetingNotes(const RuleAnalysis& analysis,
                                                   const std::vector<mapper::MappingRule>& rules,
                                                   LoadedMapper& module);

// Notes, not warnings: where rules split the keys of one channel onto two or
// more channels and the sustain pedal, the bend or the wheel does not reach
// every side; texts[k] gives rules[k], and `module` holds them.
std::vector<std::vector<std::string>> SplitNotes(const std::vector<std::string>& texts,
                                                 const std::vector<mapper::MappingRule>& rules,
                                                 LoadedMapper& module);

// What every finding across rules is found from: the set as the module holds
// it (rules[k], inert[k] whether it cleared it, texts[k] its text, `module`
// holding them all), its analysis, and own[k] the traps of rule k's text alone.
struct SetFacts {
  const RuleAnalysis& analysis;
  const std::vector<mapper::MappingRule>& rules;
  const std::vector<bool>& inert;
  const std::vector<std::vector<Warning>>& own;
  const std::vector<std::string>& texts;
  LoadedMapper& module;
};

// Each finder gives one list per rule; the report adds them to the rule's own
// traps and notes in the order of the rows.
using SetTrapFinder = std::vector<std::vector<Warning>> (*)(const SetFacts& set);
using SetNoteFinder = std::vector<std::vector<std::string>> (*)(const SetFacts& set);

inline constexpr SetTrapFinder kSetTrapFinders[] = {
    [](const SetFacts& s) { return ReachWarnings(s.analysis, s.rules, s.inert, s.own, s.texts); },
    [](const SetFacts& s) { return NoteWarnings(s.analysis, s.rules, s.module, s.texts); },
};

inline constexpr SetNoteFinder kSetNoteFinders[] = {
    [](const SetFacts& s) { return MeetingNotes(s.analysis, s.rules, s.module); },
    [](const SetFacts& s) { return UnchangedNotes(s.analysis, s.rules, s.module.HighestRule()); },
    [](const SetFacts& s) { return SplitNotes(s.texts, s.rules, s.module); },
};

}  // namespace rulecheck
