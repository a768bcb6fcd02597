/*
 * Runs the table of single-rule trap finders over one rule's record, skipping those that need a
 * rule when the module cleared it.
 */
#include "checker/rule_traps.h"

#include "checker/trap_finders.h"

namespace rulecheck {

RuleTraps FindRuleTraps(const RuleRecord& record) {
  RuleTraps found;
  if (record.FieldCount() == 0) return found;
  found.inert = !record.read;
  for (const TrapFinderRow& row : kTrapFinders) {
    if (!row.needsRule || !found.inert) row.find(record, found.warnings);
  }
  if (found.inert) found.whyInert = WhyCleared(record);
  return found;
}

}  // namespace rulecheck
