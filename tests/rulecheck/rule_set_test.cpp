// Traps that lie between rules: a rule hidden behind an earlier stopping rule,
// and Note Ons moved where their Note Offs do not go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_report.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Trap;
using Texts = std::vector<std::string>;

// The rule numbers that got a warning of this trap, and their texts.
std::vector<int> RulesWarned(const Texts& texts, Trap trap, std::string* said = nullptr) {
  std::vector<int> numbers;
  for (const rulecheck::RuleReport& rule : CheckRules(texts).rules) {
    for (const rulecheck::Warning& w : rule.warnings) {
      if (w.trap != trap) continue;
      numbers.push_back(rule.number);
      if (said) *said += w.text + "\n";
    }
  }
  return numbers;
}

struct SetCase {
  const char* what;
  Texts rules;
  std::vector<int> warned;
  std::string says = "";
};

void ExpectWarnings(Trap trap, const std::vector<SetCase>& cases) {
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string said;
    EXPECT_EQ(RulesWarned(c.rules, trap, &said), c.warned) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

const std::string kAllControllersDropped = "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*";
const std::string kVolumeFixed = "1,Ctrl,7,7,*,*,n,*,*,*,*,100,100";

TEST(RuleCheckSet, RuleBehindAStoppingRuleThatCatchesAllItCatchesIsNeverReached) {
  ExpectWarnings(Trap::NeverReached,
                 {
                     {"behind Discard", {kAllControllersDropped, kVolumeFixed}, {2}, "rule 1"},
                     {"behind n", {"*,*,*,*,*,*,n,*,*,*,*,*,*", "", kVolumeFixed}, {3}, "field 7 is n"},
                     {"a channel 130 is any channel",
                      {"130,Ctrl,*,*,*,*,n,*,*,*,*,*,*", kVolumeFixed}, {2}, "never reached"},
                     {"the earlier rule goes on", {"*,Ctrl,*,*,*,*,y,*,*,*,*,*,*", kVolumeFixed}, {}},
                     {"the earlier rule catches less",
                      {"1,Ctrl,7,7,0,64,n,*,*,*,*,0,0", kVolumeFixed}, {}},
                     {"another channel", {"2,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*", kVolumeFixed}, {}},
                     {"an inert rule hides nothing", {"*,*,*,*,*,*,n,*,Discard", kVolumeFixed}, {}},
                     {"the earlier rule comes after", {kVolumeFixed, kAllControllersDropped}, {}},
                 });
}

TEST(RuleCheckSet, NoteOnsMovedWithoutTheirNoteOffsHang) {
  const std::string onToTwo = "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*";
  const std::string offToTwo = "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*";
  ExpectWarnings(Trap::HangingNotes,
                 {
                     {"channel moved", {onToTwo}, {1}, "channel 2, note 60, but its Note Off (80 3C 00)"},
                     {"Note Off moved too", {onToTwo, offToTwo}, {}},
                     {"any type moves both", {"1,*,*,*,*,*,n,2,*,*,*,*,*"}, {}},
                     {"copied with y", {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*"}, {1}, "NoteOff in field 2"},
                     {"transposed", {"*,NoteOn,0,115,*,*,n,*,*,12,127,*,*"}, {1}, "note 72"},
                     {"a Note On with velocity 0 ends a note too",
                      {"1,NoteOn,*,*,1,127,n,2,*,*,*,*,*", offToTwo}, {1}, "(90 3C 00)"},
                     {"Note Offs dropped", {"*,NoteOff,*,*,*,*,n,*,Discard,*,*,*,*"}, {1}, "takes the Note Off (80 3C 00) away"},
                     {"Note On turned into Note Off", {"*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*"}, {}},
                     {"blamed on the rule that moves", {kVolumeFixed, onToTwo}, {2}},
                 });
}

}  // namespace
