// Field 7 that is neither y nor n: the module keeps the pin's earlier setting.
#include <cctype>
#include <cstring>

#include "checker/rule_fields.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"

namespace rulecheck {

void FindPassSettings(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const mapper::MappingRule& r = record.rule;
  const std::string& pass = record.Field(7);
  if (Trimmed(pass).size() == 1 && std::strchr("yYnN", Trimmed(pass)[0]) && pass.size() > 1) {
    traps.Add(Finding::NeitherYesNorNo, 7,
              Quoted(pass) +
                  " has a space around the letter, so it is neither y nor n: the module keeps the "
                  "rule's earlier setting, which in a fresh module acts like y; write " +
                  Quoted(Trimmed(pass)),
              {Writing(record, {{7, Trimmed(pass)}})});
  } else if (pass != "y" && pass != "Y" && pass != "n" && pass != "N") {
    // The setting kept is the pin's own: what it held before this text.
    const std::string kept =
        r.passThrough == mapper::kPassNo
            ? "which this pin holds as n from its previous rule (the rule stops; after a clear "
              "of the pin it would act like y)"
        : r.passThrough == mapper::kPassYes
            ? "which this pin holds as y from its previous rule (later rules are tried, the "
              "incoming message goes on)"
            : "which in a fresh module acts like y (later rules are tried, the incoming "
              "message goes on)";
    // "yes" meant y and "No" meant n; anything else, first what the pin does now.
    const char letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(Trimmed(pass).empty() ? ' ' : Trimmed(pass)[0])));
    const std::string acts = letter == 'y' || letter == 'n'     ? std::string(1, letter)
                             : r.passThrough == mapper::kPassNo ? "n"
                                                                : "y";
    traps.Add(Finding::NeitherYesNorNo, 7,
              Quoted(pass) + " is neither y nor n: the module keeps the rule's earlier setting, " +
                  kept + "; write y, or n to stop",
              {Writing(record, {{7, acts}}), Writing(record, {{7, acts == "y" ? "n" : "y"}})});
  }
}

}  // namespace rulecheck
