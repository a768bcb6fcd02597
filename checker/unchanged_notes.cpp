// A stopping rule that sends m for every message m it fires on changes what
// the module sends only through the rules after it: with the rule, the
// module sends what the earlier rules send for m, then m, and stops; without
// it, the same, then what the later rules send, then m unless one of them
// stops. So the two agree exactly when no later rule catches any of those
// messages (the first that did would fire, being reached).
#include "checker/unchanged_notes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "checker/midi_text.h"
#include "checker/rule_table.h"
#include "mapper/message_types.h"

namespace rulecheck {
namespace {

struct ByteRange {
  int low;
  int high;
};

// A data byte whose values in the box are `own` goes out as it came, `sent`
// being what the rule sends for each value of its source byte (`source`, the
// same byte when `fromOwn`). Sent from the other byte, it can only keep a
// single value.
bool ByteKept(const std::array<int32_t, 256>& sent, ByteRange own, ByteRange source, bool fromOwn) {
  if (!fromOwn && own.low != own.high) return false;
  for (int v = source.low; v <= source.high; ++v) {
    if (sent[v] != (fromOwn ? v : own.low)) return false;
  }
  return true;
}

// The rule's bytes are each its own: the status from the type and channel,
// each data byte from one incoming byte (rule_table.h), so a box goes out
// unchanged when each of them does so alone.
bool SendsUnchanged(const RuleTable& table, int k, const MessageBox& box) {
  for (int channel = box.channelLow; channel <= box.channelHigh; ++channel) {
    if (table.FullStatus(k, box.type, channel) != box.type + channel) return false;
  }
  const RuleTable::Outgoing& out = table.OutgoingOf(k);
  const ByteRange first{box.data1Low, box.data1High};
  const ByteRange second{box.data2Low, box.data2High};
  return ByteKept(out.data1, first, out.data1FromSecond ? second : first, !out.data1FromSecond) &&
         ByteKept(out.data2, second, out.data2FromSecond ? second : first, out.data2FromSecond);
}

std::string RuleName(int index) { return "Rule " + std::to_string(index + 1); }

}  // namespace

std::vector<std::vector<std::string>> UnchangedNotes(const RuleAnalysis& analysis,
                                                     const std::vector<mapper::MappingRule>& rules,
                                                     int32_t highestRule) {
  std::vector<std::vector<std::string>> notes(rules.size());
  std::optional<RuleTable> table;  // made only for a rule that could need it
  for (size_t k = 0; k < rules.size() && k < analysis.rules.size(); ++k) {
    const mapper::MappingRule& r = rules[k];
    const RuleReach& reach = analysis.rules[k];
    if (r.passThrough != mapper::kPassNo || r.outType == mapper::kTypeDiscard || !reach.Fires())
      continue;
    if (!table) table.emplace(rules, highestRule);
    if (static_cast<int>(k) >= table->Tried()) continue;
    bool unchanged = true;
    for (const MessageBox& box : reach.fires)
      unchanged = unchanged && SendsUnchanged(*table, k, box);
    if (!unchanged) continue;
    // The later rules that catch some of its messages: the rule stops them first.
    std::vector<int> later;
    PackedMidi example = 0;
    for (size_t j = k + 1; j < analysis.rules.size(); ++j) {
      for (const TakenPart& part : analysis.rules[j].taken) {
        if (part.byRule != static_cast<int>(k) || part.boxes.empty()) continue;
        if (later.empty()) {
          // A velocity or value of 100 where the box holds one (a note that sounds),
          // and 0 for a type with one data byte, as such a message comes.
          const MessageBox& b = part.boxes.front();
          const mapper::MessageType* type = mapper::FindMessageType(b.type);
          const int second = type && type->hasSecondByte ? 100 : 0;
          example = Packed(
              {b.type, b.channelLow, b.data1Low, std::clamp(second, b.data2Low, b.data2High)});
        }
        later.push_back(static_cast<int>(j));
        break;
      }
    }
    if (later.empty()) {
      notes[k].push_back(
          "changes nothing: every message that reaches it goes out exactly as it came, and "
          "no later rule catches any of them, so without this rule the module sends the same "
          "bytes");
      continue;
    }
    std::string names;
    for (size_t i = 0; i < later.size(); ++i)
      names += (i == 0 ? "" : i + 1 == later.size() ? " and " : ", ") + RuleName(later[i]);
    notes[k].push_back(
        "every message that reaches it goes out exactly as it came, and the rule stops "
        "there: it changes no message itself, but keeps " +
        names + " from them (" + MessageBytes(example) + " goes out as it came, where " +
        RuleName(later.front()) + " would otherwise catch it)");
  }
  return notes;
}

}  // namespace rulecheck
