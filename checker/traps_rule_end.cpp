// The end of a rule: fields 14 and 15 that are no route mark, and fields
// beyond the 15 the module reads.
#include "checker/advice.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"
#include "mapper/rule_parser.h"

namespace rulecheck {

void FindNotAMark(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const int count = record.FieldCount();
  // A mark typed with something beside it ("> " or ">>") most likely meant that
  // mark; otherwise the rule ends where the module's routing does.
  const auto markRemedies = [&](int field) {
    std::vector<Remedy> remedies;
    for (const char* mark : {">", "<"}) {
      if (record.Field(field).find(mark) != std::string::npos)
        remedies.push_back(Writing(record, {{field, mark}}));
    }
    remedies.push_back(RewriteThisRule(FirstFields(record.text, field - 1)));
    return remedies;
  };
  if (count >= 14 && !IsRouteMark(record.Field(14))) {
    traps.Add(Finding::NotAMark, 14,
              Quoted(record.Field(14)) +
                  " is not a route mark (> or <): the module routes no data byte" +
                  (count >= 15 ? " and ignores field 15 too" : "") +
                  "; write > or <, or end the rule at field 13",
              markRemedies(14));
  } else if (count >= 15 && !IsRouteMark(record.Field(15))) {
    traps.Add(Finding::NotAMark, 15,
              Quoted(record.Field(15)) +
                  " is not a route mark (> or <): the module ignores it; write > or <, or end the "
                  "rule at field 14",
              markRemedies(15));
  }
}

void FindIgnoredFields(const RuleRecord& record, std::vector<Warning>& found) {
  if (record.FieldCount() <= mapper::kReadRuleFields) return;
  TrapList(found).Add(Finding::IgnoredFields, 16,
                      "the module reads 15 fields and ignores the rest, from " +
                          Quoted(record.Field(16)) + " on; write at most 15 fields",
                      {RewriteThisRule(FirstFields(record.text, mapper::kReadRuleFields))});
}

}  // namespace rulecheck
