// A proposed set in words: why each group's rules are there and what each
// reads into the pairs.
#include <algorithm>
#include <set>

#include "checker/example_sets.h"
#include "checker/midi_text.h"
#include "checker/rule_by_example.h"
#include "mapper/message_types.h"
#include "se_sdk/se_midi.h"

namespace rulecheck::examples {

std::string Lines(const std::vector<ExamplePair>& pairs, const std::vector<int>& indices) {
  std::vector<int> lines;
  for (const int i : indices) lines.push_back(pairs[static_cast<size_t>(i)].line);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += k + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[k]);
  }
  return text;
}

// A want with a negative pair index belongs to no pair and is left out. The result follows the
// order of the members and may repeat an index, which Lines later folds away.
std::vector<int> PairsOf(const Group& g, const std::vector<Want>& wants, bool added) {
  std::vector<int> indices;
  for (const int m : g.members) {
    if (wants[static_cast<size_t>(m)].pair >= 0 && wants[static_cast<size_t>(m)].added == added)
      indices.push_back(wants[static_cast<size_t>(m)].pair);
  }
  return indices;
}

// The offset shifts both ends from the byte's own value to the number shown: with an offset of 1,
// a span of 0 to 4 reads 1 to 5. A whole span is caught first and needs no numbers.
std::string Values(int type, int b, const Span& span) {
  const mapper::DataByteName name = mapper::NameOfDataByte(type, b);
  const int offset = mapper::TypedOffset(type, b);
  if (span.Whole()) return std::string("any ") + name.one;
  if (span.low == span.high) return std::string(name.one) + " " + std::to_string(span.low + offset);
  return std::string(name.many) + " " + std::to_string(span.low + offset) + " to " +
         std::to_string(span.high + offset);
}

// Channels are held from 0 and shown from 1, so 0 reads "channel 1"; a negative one stands for all
// of them.
std::string ChannelWords(int channel) {
  return channel < 0 ? "every channel" : "channel " + std::to_string(channel + 1);
}

// Why each group's rules are there, and what each reads into the pairs.
void Explain(std::vector<Group>& groups, const std::vector<Want>& wants,
             const std::vector<ExamplePair>& pairs, std::vector<std::string>& assumed,
             Effort& effort) {
  // The number of the next group's first rule. Numbers are handed out in the order of `groups`, so
  // the words are right only if the rules are laid out in that same order.
  int rule = 1;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    Group& g = groups[gi];
    // Its words, a rule's worth for each of its rules; its members read three
    // times and sorted once.
    const int64_t itsRules = static_cast<int64_t>(std::max<size_t>(1, g.steps.size()));
    // The work is charged before it is done. When the budget refuses, Explain returns at once, and
    // this group and the later ones get no words.
    if (!effort.Spend(Effort::kStepsPerRule * (1 + itsRules)) ||
        !effort.Look(3 * g.members.size()) || !effort.Sort(g.members.size()))
      return;
    const int first = rule;
    // A guard or a dropping group takes one number, any other group one for each step: with
    // `first` at 3 and two steps, `rule` becomes 5 and the group owns Rules 3 and 4.
    rule += g.guard || g.drops ? 1 : static_cast<int>(g.steps.size());
    const std::vector<int> typed = PairsOf(g, wants, false);
    const std::vector<int> added = PairsOf(g, wants, true);
    if (g.guard) {
      // Guards that follow directly are stepped over, one rule each, to reach the first group that
      // is not a guard. If this guard is Rule 2 and another is Rule 3, `next` goes from 3 to 4.
      int next = rule;  // the rule it keeps them from
      for (size_t hi = gi + 1; hi < groups.size() && groups[hi].guard; ++hi) {
        if (!effort.Look(1)) return;
        ++next;
      }
      const std::string what = TypeName(g.type) + " on " + ChannelWords(g.channel) + " (" +
                               Values(g.type, 1, g.caught[1]) + ", " +
                               Values(g.type, 2, g.caught[2]) + ")";
      // On entry `why` holds a short tag, and the sentence replaces it here. A second run over the
      // same groups would no longer find "stays" and would choose the other wording.
      g.why = g.why == "stays"
                  ? "passes on, unchanged, " + what + ", as " +
                        Lines(pairs, added.empty() ? typed : added) +
                        " shows, before a later rule's range takes it"
                  : "passes on, unchanged, " + what + ", so that Rule " + std::to_string(next) +
                        ", which catches any type, does not take it";
      continue;
    }
    std::string why = typed.empty() ? "" : "for the pairs of " + Lines(pairs, typed);
    if (!added.empty()) {
      // The first member alone decides the wording for the whole group. It exists, because `added`
      // is filled from the members.
      const bool offs =
          TypeOf(wants[static_cast<size_t>(g.members[0])].in.status) == mapper::kTypeNoteOff;
      const std::string ends = std::string(offs ? "the Note Offs" : "the Note Ons of velocity 0") +
                               " that end the notes of " + Lines(pairs, added);
      why += (why.empty() ? "" : ", and ") + ends;
    }
    if (g.steps.size() > 1)
      why += " (" + std::to_string(g.steps.size()) + " messages from one: one rule each)";
    g.why = why;
    // What follows compares the rules with the typed pairs; without one there is nothing to
    // compare, and the span below would keep its impossible start values.
    if (typed.empty()) continue;
    const std::string rules = g.steps.size() > 1 ? "Rules " + std::to_string(first) +
                                                       (g.steps.size() == 2 ? " and " : " to ") +
                                                       std::to_string(rule - 1)
                                                 : "Rule " + std::to_string(first);
    if (g.channel < 0) {
      std::set<int> seen;
      // The low four bits of the status byte are the channel; the set puts them in ascending
      // order, once each.
      for (const int i : typed) seen.insert(SeMidiByte(pairs[static_cast<size_t>(i)].in, 0) & 0x0F);
      std::string shown;
      for (const int c : seen) shown += (shown.empty() ? "" : ", ") + std::to_string(c + 1);
      assumed.push_back(rules + " catch" + (g.steps.size() > 1 ? "" : "es") +
                        " every channel alike, where the pairs show channels " + shown);
    }
    for (int b = 1; b <= 2; ++b) {
      const mapper::MessageType* row = mapper::FindMessageType(g.type);
      // A fixed byte is no assumption, and a type without a second data byte has none to report. A
      // type not found in the table is treated as having both.
      if (g.fixed[b] || (b == 2 && row && !row->hasSecondByte)) continue;
      // Starts inside out, so that the first value sets both ends: 60 and then 64 give 60 to 64.
      Span span{128, -1};
      for (const int i : typed) {
        const int v = SeMidiByte(pairs[static_cast<size_t>(i)].in, b);
        span.low = std::min(span.low, v);
        span.high = std::max(span.high, v);
      }
      // Just the ends are compared: pairs showing 60 and 64 against a caught range of 60 to 64 add
      // no line about the values between them.
      if (span.low == g.caught[b].low && span.high == g.caught[b].high) continue;
      assumed.push_back(rules + " take" + (g.steps.size() > 1 ? "" : "s") + " " +
                        Values(g.type, b, g.caught[b]) + " alike, where the pairs show " +
                        Values(g.type, b, span));
    }
    if (!examples::Keyworded(g.type)) {
      assumed.push_back(rules + " catch" + (g.steps.size() > 1 ? "" : "es") + " any type on " +
                        ChannelWords(g.channel) + ", since no keyword names " + TypeName(g.type) +
                        "; the rules before pass the other types on");
    }
  }
}

}  // namespace rulecheck::examples
