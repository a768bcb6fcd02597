// An input range written high end first, which holds no data byte.
#include "checker/rule_fields.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"

namespace rulecheck {

using mapper::kWildcard;
using mapper::MappingRule;

// The two data bytes are checked apart: a rule with both ranges reversed gets two warnings, and
// each remedy mends only its own range.
void FindEmptyRanges(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const MappingRule& r = record.rule;
  struct Range {
    // The high end is typed in the next field, so lowField + 1 names it below.
    int lowField;
    int32_t low;
    int32_t high;
  };
  for (const Range range :
       {Range{3, r.inData1Low, r.inData1High}, Range{5, r.inData2Low, r.inData2High}}) {
    // A wildcard at either end is no bound to compare, and equal ends still hold one value.
    if (range.low == kWildcard || range.high == kWildcard || range.low <= range.high) continue;
    // Typed 70,60 in fields 3 and 4, the remedy writes 60,70, both fields at once.
    traps.Add(
        Finding::LowAboveHigh, range.lowField,
        "the low end " + Quoted(record.Field(range.lowField)) + " is above the high end " +
            Quoted(record.Field(range.lowField + 1)) + " in " + FieldName(range.lowField + 1) +
            ": no data byte lies in that range, so the rule never fires; write the low end "
            "first: " +
            Trimmed(record.Field(range.lowField + 1)) + "," + Trimmed(record.Field(range.lowField)),
        {Writing(record, {{range.lowField, Trimmed(record.Field(range.lowField + 1))},
                          {range.lowField + 1, Trimmed(record.Field(range.lowField))}})});
  }
}

}  // namespace rulecheck
