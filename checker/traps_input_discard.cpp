// Discard typed as the input type, where it catches nothing.
#include "checker/rule_fields.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"

namespace rulecheck {

void FindInputDiscard(const RuleRecord& record, std::vector<Warning>& found) {
  if (record.rule.inType != mapper::kTypeDiscard) return;
  // A type in field 9 is most likely the one to drop.
  std::vector<Remedy> remedies;
  const int32_t sent = record.fields[8].keyword;
  if (sent >= 0 && sent != mapper::kWildcard && sent != mapper::kTypeDiscard)
    remedies.push_back(Writing(record, {{2, Trimmed(record.Field(9))}, {9, "Discard"}}));
  remedies.push_back(Writing(record, {{2, "*"}, {9, "Discard"}}));
  TrapList(found).Add(Finding::InputDiscard, 2,
                      "Discard is an output type: as the input type it catches no message, so the "
                      "rule never fires; write the type to drop here (or *) and Discard in field 9",
                      remedies);
}

}  // namespace rulecheck
