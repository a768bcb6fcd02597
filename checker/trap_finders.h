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

// Each finder adds its warnings about `record` to `found`, in field order
// within its kind.
using TrapFinder = void (*)(const RuleRecord& record, std::vector<Warning>& found);

void FindTextTooLong(const RuleRecord& record, std::vector<Warning>& found);    // traps_text_shape
void FindEmptyFields(const RuleRecord& record, std::vector<Warning>& found);    // traps_text_shape
void FindTooFewFields(const RuleRecord& record, std::vector<Warning>& found);   // traps_text_shape
void FindKeywordSpaces(const RuleRecord& record, std::vector<Warning>& found);  // traps_text_shape
void FindNonNumbers(const RuleRecord& record, std::vector<Warning>& found);     // traps_not_numbers
void FindChannelsOutside(const RuleRecord& record, std::vector<Warning>& found);  // traps_outside
void FindDataOutside(const RuleRecord& record, std::vector<Warning>& found);      // traps_outside
void FindEmptyRanges(const RuleRecord& record, std::vector<Warning>& found);   // traps_empty_ranges
void FindPassSettings(const RuleRecord& record, std::vector<Warning>& found);  // traps_pass_setting
void FindInputDiscard(const RuleRecord& record,
                      std::vector<Warning>& found);                        // traps_input_discard
void FindNotAMark(const RuleRecord& record, std::vector<Warning>& found);  // traps_rule_end
void FindIgnoredFields(const RuleRecord& record, std::vector<Warning>& found);  // traps_rule_end
void FindMissingSecondByte(const RuleRecord& record,
                           std::vector<Warning>& found);  // traps_second_byte

struct TrapFinderRow {
  TrapFinder find;
  // Whether the finder looks at the rule the module made, so that it runs
  // only on a text the module read; the others look at the text alone.
  bool needsRule;
};

// In the order the report tells a rule's traps of one field.
inline constexpr TrapFinderRow kTrapFinders[] = {
    {FindTextTooLong, false},      {FindEmptyFields, false},  {FindTooFewFields, false},
    {FindKeywordSpaces, false},    {FindNonNumbers, true},    {FindChannelsOutside, true},
    {FindDataOutside, true},       {FindEmptyRanges, true},   {FindPassSettings, true},
    {FindInputDiscard, true},      {FindNotAMark, true},      {FindIgnoredFields, true},
    {FindMissingSecondByte, true}, {FindBendRestMoves, true},  // bend_warnings
    {FindTypingSlips, true},                                   // typing_slips
};

// Why the module cleared the rule, in the order in which the module reads it.
std::string WhyCleared(const RuleRecord& record);

}  // namespace rulecheck
