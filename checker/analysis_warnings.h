// The analysis of a whole rule set in words: rules that never fire or that
// earlier rules partly take, and notes that would hang. Every message quoted
// comes with what the module itself sends for it.
#pragma once

#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_analysis.h"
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

}  // namespace rulecheck
