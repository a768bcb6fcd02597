// The traps of one rule, a kind a file, and the one table that runs them:
// a new trap is a file of its own and a row of kTrapFinders. For the trap
// files and rule_traps.cpp only.
#pragma once

#include <string>
#include <utility>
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

// --- the words and remedies the finders share (trap_wording.cpp) ---

class TrapList {
 public:
  explicit TrapList(std::vector<Warning>& warnings) : m_warnings(warnings) {}
  void Add(Trap trap, int field, const std::string& text, std::vector<Remedy> remedies = {}) {
    m_warnings.push_back({trap, field, text, std::move(remedies)});
  }
  size_t Count() const { return m_warnings.size(); }
  std::vector<Warning>& Warnings() { return m_warnings; }

 private:
  std::vector<Warning>& m_warnings;
};

std::string Quoted(const std::string& text);
std::string FieldName(int field);

// The remedy that writes some fields of the rule anew.
Remedy Writing(const RuleRecord& record, const std::vector<std::pair<int, std::string>>& fields);

// The text as typed, every comma a separator, with fields `from` to `to`
// (0 first, `to` excluded) written as `value`, or dropped with their commas
// when `value` is empty.
std::string WithTypedFields(const std::vector<std::string>& typed, size_t from, size_t to,
                            const std::string& value);

// `record`'s text with field `field` (1 first) given `value`: a field one past
// the last is added; an empty value drops the field.
std::string WithField(const RuleRecord& record, int field, const std::string& value);

bool IsPlainNumber(const std::string& field);
bool IsRouteMark(const std::string& field);

}  // namespace rulecheck
