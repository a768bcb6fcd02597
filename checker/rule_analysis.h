// What a rule set does with every channel message, worked out exactly: which
// messages reach and fire each rule, which of a rule's messages earlier rules
// take, and where a sounding note the module sends would hang. This is what
// rulecheck's verdicts and the workbench page's maps are made of.
//
// Every channel message counts (7 types, 16 channels, data bytes 0 to 127,
// about 1.8 million). The rules test ranges, so the messages fall into blocks
// that every rule treats alike; the analysis works block by block, and plays
// single messages only where what is sent depends on the data bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/message_box.h"
#include "checker/note_finding.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// Messages a rule catches that an earlier rule stops first ("n" or Discard).
struct TakenPart {
  int byRule;  // rule index, 0-based
  std::vector<MessageBox> boxes;
  // The earlier rule catches nothing that this one does not: an exception
  // placed before the general case, as it should be.
  bool exception = false;
};

struct RuleReach {
  bool catchesAny = false;        // some channel message passes the rule's four tests
  std::vector<MessageBox> fires;  // the messages that reach the rule and fire it
  std::vector<TakenPart> taken;   // the rest of what it catches, by the rule that takes it
  bool Fires() const { return !fires.empty(); }
};

struct RuleAnalysis {
  std::vector<RuleReach> rules;    // one per rule given, index k for rule k+1
  std::vector<NoteFinding> notes;  // 16 x 128, channel * 128 + note
  const NoteFinding& Note(int channel, int note) const { return notes[channel * 128 + note]; }
};

// rules[k] is rule k as the module holds it (LoadedMapper::Rule); rules above
// highestRule are not tried.
RuleAnalysis AnalyseRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule);
// The same for rule texts, "Rule k+1" being texts[k], read by the module itself.
RuleAnalysis AnalyseRuleTexts(const std::vector<std::string>& texts);

// The rules that fire on `message`: bit k for rule k. Nothing for a system message,
// nor for a first byte below 80, which is no status byte and no channel message.
uint16_t FiringRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule,
                     PackedMidi message);

}  // namespace rulecheck
