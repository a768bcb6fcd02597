/*
 * Puts the exact reach of each rule into warnings: a rule that catches nothing, one whose every
 * message is stopped by earlier rules, and one that loses only some. ReachWarnings() walks the
 * rules and hands each one that is not inert to ReachOfRule(), which chooses the case and attaches
 * a remedy where moving the rule helps. The helpers above it word the message boxes, turning
 * 0-based rules and channels into the 1-based numbers a reader sees.
 */
#include <algorithm>

#include "checker/advice.h"
#include "checker/analysis_warnings.h"
#include "checker/message_blocks.h"
#include "checker/midi_text.h"
#include "checker/rule_words.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// Built by appending: a literal in front of a temporary string trips a false
// -Wrestrict of the cross compiler at -O3.
std::string RuleName(int index) {
  std::string name = "rule ";
  name += std::to_string(index + 1);
  return name;
}

// Meant for a rule that ends the scan: when it does not discard, field 7 is taken to be the reason
// without a test.
std::string StopWords(const MappingRule& r) {
  return r.outType == mapper::kTypeDiscard ? "its field 9 is Discard" : "its field 7 is n";
}

// An open or overlong range is cut to 0 to most, so 100 to 200 becomes 100 to 127. A range wholly
// outside would collapse onto an end value, but BoxWords() has boxes only for a rule that catches
// something.
ValueRange Caught(int32_t low, int32_t high, int most) {
  return {low == kWildcard ? 0 : std::clamp<int32_t>(low, 0, most),
          high == kWildcard ? most : std::clamp<int32_t>(high, 0, most)};
}

std::string ChannelRangeWords(int low, int high) {
  std::string words = low == high ? "on channel " : "on channels ";
  words += std::to_string(low + 1);
  if (low != high) words += " to " + std::to_string(high + 1);
  return words;
}

// A box of messages in the words of the rule that catches them: only what
// narrows the rule's own catch is named.
std::string BoxWords(const MappingRule& r, const MessageBox& b) {
  std::vector<std::string> data;
  const ValueRange d1 = Caught(r.inData1Low, r.inData1High, kDataValues - 1);
  const ValueRange d2 = Caught(r.inData2Low, r.inData2High, kDataValues - 1);
  // Compared with the clamped range, not the raw fields, so a box as wide as the rule's own catch
  // adds no words.
  if (b.data1Low != d1.low || b.data1High != d1.high)
    data.push_back(DataRangeWords(b.type, 1, b.data1Low, b.data1High));
  if (b.data2Low != d2.low || b.data2High != d2.high)
    data.push_back(DataRangeWords(b.type, 2, b.data2Low, b.data2High));
  std::string words;
  for (const std::string& d : data) {
    if (!words.empty()) words += ", ";
    words += d;
  }
  if (r.inType == kWildcard) {
    std::string typed = TypeName(b.type);
    typed += " messages";
    if (!words.empty()) typed += " with ";
    words = typed + words;
  } else if (words.empty()) {
    words = "the messages";
  }
  const ValueRange channels = r.inChannel == kWildcard ? ValueRange{0, kChannels - 1}
                                                       : ValueRange{r.inChannel, r.inChannel};
  if (b.channelLow != channels.low || b.channelHigh != channels.high) {
    words += ' ';
    words += ChannelRangeWords(b.channelLow, b.channelHigh);
  }
  return words;
}

std::string PartWords(const MappingRule& r, const std::vector<MessageBox>& boxes) {
  constexpr size_t kMostNamed = 3;
  std::string words;
  for (size_t i = 0; i < boxes.size() && i < kMostNamed; ++i) {
    // Semicolons part the boxes because BoxWords() uses commas itself. Three boxes read "A; B and
    // C"; four read "A; B; C and more", as the third is then not the last.
    words += i == 0 ? "" : i + 1 == boxes.size() ? " and " : "; ";
    words += BoxWords(r, boxes[i]);
  }
  if (boxes.size() > kMostNamed) words += " and more";
  return words;
}

// Whether a rule's own traps already say that it never fires.
bool SaysNeverFires(const std::vector<Warning>& own) {
  for (const Warning& w : own) {
    // The match is on the wording itself, so a trap phrased without these two words would let the
    // same verdict be given twice.
    if (w.text.find("never fires") != std::string::npos) return true;
  }
  return false;
}

std::vector<Warning> ReachOfRule(const RuleReach& reach, const std::vector<MappingRule>& rules,
                                 size_t k, const std::vector<Warning>& own,
                                 const std::vector<std::string>& texts) {
  const MappingRule& r = rules[k];
  const auto moveAbove = [&](int above) {
    return std::vector<Remedy>{MoveAbove(texts, static_cast<int>(k), above)};
  };
  // Must come before the test for an empty taken list: a rule that catches nothing has nothing
  // taken either, and would pass without a warning.
  if (!reach.catchesAny) {
    if (SaysNeverFires(own)) return {};
    return {{Finding::NeverReached, 0,
             "never fires: no channel message (channels 1 to 16, data bytes 0 to 127) passes its "
             "tests; write channels 1 to 16 and data ranges within 0 to 127 in fields 1 to 6"}};
  }
  if (reach.taken.empty()) return {};
  // The analysis lists takers in rising rule order, so the front one is the topmost. Moving this
  // rule above it also passes the others, which is why one move is enough when several rules
  // together take everything.
  const int first = reach.taken.front().byRule;
  if (!reach.Fires()) {
    if (reach.taken.size() == 1) {
      return {{Finding::NeverReached, 0,
               std::string("never fires: ") + RuleName(first) +
                   " takes every message this rule catches and stops there (" +
                   StopWords(rules[first]) + "); move this rule above " + RuleName(first),
               moveAbove(first)}};
    }
    std::string names;
    std::string parts;
    for (size_t i = 0; i < reach.taken.size(); ++i) {
      const TakenPart& t = reach.taken[i];
      const std::string sep = i == 0 ? "" : i + 1 == reach.taken.size() ? " and " : ", ";
      names += sep + std::to_string(t.byRule + 1);
      parts += i == 0 ? "" : ", ";
      parts += RuleName(t.byRule) + " takes " + PartWords(r, t.boxes);
    }
    return {{Finding::NeverReached, 0,
             "never fires: rules " + names +
                 " together take every message this rule catches and stop there (" + parts +
                 "); move this rule above " + RuleName(first),
             moveAbove(first)}};
  }
  std::vector<Warning> warnings;
  for (const TakenPart& t : reach.taken) {
    // An exception catches nothing beyond this rule's own catch, such as one note stopped ahead of
    // a rule for all notes, so its place above is right. Only a rule that still fires gets this
    // far; one wholly taken is reported even when exceptions do it.
    if (t.exception) continue;
    warnings.push_back(
        {Finding::PartlyTaken, 0,
         std::string("partly taken: ") + RuleName(t.byRule) + " takes " + PartWords(r, t.boxes) +
             " of the ones this rule catches and stops there (" + StopWords(rules[t.byRule]) +
             "); move this rule above " + RuleName(t.byRule) + " if it should get them",
         moveAbove(t.byRule)});
  }
  return warnings;
}

}  // namespace

// The result has one list per rule, left empty for an inert rule, so indices keep matching. The
// vectors inert and own are indexed unchecked and need an entry for each rule analysed.
std::vector<std::vector<Warning>> ReachWarnings(const RuleAnalysis& analysis,
                                                const std::vector<MappingRule>& rules,
                                                const std::vector<bool>& inert,
                                                const std::vector<std::vector<Warning>>& own,
                                                const std::vector<std::string>& texts) {
  std::vector<std::vector<Warning>> warnings(rules.size());
  for (size_t k = 0; k < rules.size() && k < analysis.rules.size(); ++k) {
    if (inert[k]) continue;
    warnings[k] = ReachOfRule(analysis.rules[k], rules, k, own[k], texts);
  }
  return warnings;
}

}  // namespace rulecheck
