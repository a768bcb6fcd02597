// The traps of one rule, a kind a file, and the one table that runs them:
// a new trap is a file of its own and a row of kTrapFinders. For the trap
// files and rule_traps.cpp only.
#pragma once

#include <string>
#include <vector>

#include "checker/bend_warnings.h"
#include "checker/rule_record.h"
#include "checker/typing_slips.h"
#include "checker/warning.h"

namespace rulecheck {

// Each finder adds its warnings about `record` to `found` and leaves those
// already there as they are: the report sorts them by field afterwards.
using TrapFinder = void (*)(const RuleRecord& record, std::vector<Warning>& found);

// traps_text_shape.cpp
void FindTextTooLong(const RuleRecord& record, std::vector<Warning>& found);
void FindEmptyFields(const RuleRecord& record, std::vector<Warning>& found);
void FindTooFewFields(const RuleRecord& record, std::vector<Warning>& found);
void FindKeywordSpaces(const RuleRecord& record, std::vector<Warning>& found);
// traps_not_numbers.cpp
void FindNonNumbers(const RuleRecord& record, std::vector<Warning>& found);
// traps_outside.cpp
void FindChannelsOutside(const RuleRecord& record, std::vector<Warning>& found);
void FindDataOutside(const RuleRecord& record, std::vector<Warning>& found);
// traps_empty_ranges.cpp
void FindEmptyRanges(const RuleRecord& record, std::vector<Warning>& found);
// traps_pass_setting.cpp
void FindPassSettings(const RuleRecord& record, std::vector<Warning>& found);
// traps_input_discard.cpp
void FindInputDiscard(const RuleRecord& record, std::vector<Warning>& found);
// traps_rule_end.cpp
void FindNotAMark(const RuleRecord& record, std::vector<Warning>& found);
void FindIgnoredFields(const RuleRecord& record, std::vector<Warning>& found);
// traps_second_byte.cpp
void FindMissingSecondByte(const RuleRecord& record, std::vector<Warning>& found);
// FindBendRestMoves: bend_warnings.h; FindTypingSlips: typing_slips.h

struct TrapFinderRow {
  TrapFinder find;
  // Whether the finder looks at the rule the module made, so that it runs
  // only on a text the module read; the others look at the text alone.
  bool needsRule;
};

// In the order the report tells a rule's traps of one field.
// clang-format off
inline constexpr TrapFinderRow kTrapFinders[] = {
  // finder                 needs the rule
    {FindTextTooLong,       false},
    {FindEmptyFields,       false},
    {FindTooFewFields,      false},
    {FindKeywordSpaces,     false},
    {FindNonNumbers,        true},
    {FindChannelsOutside,   true},
    {FindDataOutside,       true},
    {FindEmptyRanges,       true},
    {FindPassSettings,      true},
    {FindInputDiscard,      true},
    {FindNotAMark,          true},
    {FindIgnoredFields,     true},
    {FindMissingSecondByte, true},
    {FindBendRestMoves,     true},
    {FindTypingSlips,       true},
};
// clang-format on

// Why the module cleared the rule, in the order in which the module reads it.
std::string WhyCleared(const RuleRecord& record);

}  // namespace rulecheck
