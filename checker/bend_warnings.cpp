#include "checker/bend_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checker/midi_text.h"
#include "checker/pitch_bend.h"
#include "mapper/message_types.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// One outgoing byte's output range as fields 10,11 or 12,13 hold it.
struct OutputRange {
  int32_t low;
  int32_t high;
  bool operator==(const OutputRange&) const = default;
};

struct ByteSource {
  int32_t low;  // the input range the source byte is matched against
  int32_t high;
  int32_t atRest;  // the source byte of 8192
};

int32_t Sent(const ByteSource& source, const OutputRange& range, int32_t x) {
  return mapper::ScaleDataByte(x, source.low, source.high, range.low, range.high);
}

// How far `candidate` bends the byte's line away from `original`, measured
// from the rest point: a range moved as a whole keeps the line's shape and
// costs nothing, so the fix that keeps what the rule was written for wins.
int64_t ShapeChange(const ByteSource& source, const OutputRange& original,
                    const OutputRange& candidate) {
  // Only data bytes arrive, whatever numbers the range was typed with.
  const int32_t from = source.low == kWildcard ? 0 : std::clamp(source.low, 0, 128);
  const int32_t to = source.high == kWildcard ? 127 : std::clamp(source.high, -1, 127);
  const int64_t restOriginal = Sent(source, original, source.atRest);
  const int64_t restCandidate = Sent(source, candidate, source.atRest);
  int64_t change = 0;
  for (int32_t x = from; x <= to; ++x) {
    change += std::llabs((Sent(source, candidate, x) - restCandidate) -
                         (Sent(source, original, x) - restOriginal));
  }
  return change;
}

// The output range closest to `original` that sends `target` for the byte at
// rest: the range moved, or passed on unscaled, or a constant, or a range that
// runs from the target to an end or back (a wheel at 0 that drives the bend up
// from its centre: 64,127). A bounded set of candidates, each tried at the rest point
// and along the byte's range.
OutputRange ClosestRange(const ByteSource& source, const OutputRange& original, int32_t target) {
  std::vector<OutputRange> candidates = {original, {kWildcard, kWildcard}, {target, target}};
  const auto isData = [](int32_t v) { return v >= 0 && v <= 127; };
  if (isData(original.low) && isData(original.high)) {
    for (int32_t shift = -127; shift <= 127; ++shift) {
      const OutputRange moved{original.low + shift, original.high + shift};
      if (isData(moved.low) && isData(moved.high)) candidates.push_back(moved);
    }
  }
  if (isData(target)) {
    for (const int32_t end : {0, 127}) {
      candidates.push_back({target, end});
      candidates.push_back({end, target});
    }
  }
  OutputRange best = candidates[2];
  int64_t bestChange = ShapeChange(source, original, best);
  for (const OutputRange& c : candidates) {
    if (Sent(source, c, source.atRest) != target) continue;
    const int64_t change = ShapeChange(source, original, c);
    if (change < bestChange) {
      best = c;
      bestChange = change;
    }
  }
  return best;
}

std::string Field(int32_t stored) { return stored == kWildcard ? "*" : std::to_string(stored); }

std::string Cents(int64_t steps, int semitones) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f", BendCents(steps, semitones));
  return std::string(text) + " cents at a bend range of +-" + std::to_string(semitones);
}

// The rule's text with fields 10 to 13 replaced.
std::string WithOutputRanges(const RuleRecord& record, const OutputRange& first,
                             const OutputRange& second) {
  std::string text;
  for (int field = 1; field <= record.FieldCount(); ++field) {
    std::string value = record.Field(field);
    if (field == 10) value = Field(first.low);
    if (field == 11) value = Field(first.high);
    if (field == 12) value = Field(second.low);
    if (field == 13) value = Field(second.high);
    text += (field == 1 ? "" : ",") + value;
  }
  return text;
}

// A source at rest in words, with the message the rule sends for it.
std::string RestWords(const BendSender& sender, const ChannelMessage& rest) {
  const std::string example =
      MessageBytes(Packed(rest)) + " becomes " + MessageBytes(sender.Sends(rest));
  switch (rest.type) {
    case mapper::kTypeControlChange:
      return "a Control Change at rest (value 0, where a wheel or pedal is let go: " + example +
             ")";
    case mapper::kTypeNoteOn:
      return "a key released (a Note On of velocity 0: " + example +
             "), where the bend stays until the next key,";
    case mapper::kTypeNoteOff:
      return "a key released (" + example + "), where the bend stays until the next key,";
    default:
      return "a " + TypeName(rest.type) + " at rest (pressure 0: " + example + ")";
  }
}

// What the source's top (value or pressure 127) becomes; nothing for a key,
// whose velocity is no position the player holds.
std::string TopWords(const BendSender& sender, int32_t type) {
  if (type == mapper::kTypePitchBend) {
    const std::optional<SentBend> up = sender.For(sender.Moved(type, kBendFullUp));
    return up ? "full up (16383) becomes " + std::to_string(up->Value()) : "";
  }
  if (type == mapper::kTypeNoteOn || type == mapper::kTypeNoteOff) return "";
  const std::optional<SentBend> top = sender.For(sender.Moved(type, 127));
  if (!top || !top->IsBend()) return "";
  return std::string(mapper::NameOfDataByte(type, BendSourceOf(type).moving).one) +
         " 127 becomes " + std::to_string(top->Value());
}

// The types in the order they are told: the bend itself, then the wheel and
// the pressures, then the keys.
std::vector<int32_t> TellingOrder(const std::vector<int32_t>& types) {
  std::vector<int32_t> told;
  for (const int32_t type :
       {mapper::kTypePitchBend, mapper::kTypeControlChange, mapper::kTypeChannelPressure,
        mapper::kTypeKeyPressure, mapper::kTypeNoteOn, mapper::kTypeNoteOff}) {
    if (std::find(types.begin(), types.end(), type) != types.end()) told.push_back(type);
  }
  return told;
}

// Whether every type the rule sends a bend for rests at 8192.
bool RestsEverywhere(const BendSender& sender) {
  for (const int32_t type : sender.Types()) {
    const std::optional<ChannelMessage> rest = sender.Rest(type);
    if (!rest) continue;
    const std::optional<SentBend> sent = sender.For(*rest);
    if (sent && sent->Value() != kBendRest) return false;
  }
  return true;
}

}  // namespace

void FindBendRestMoves(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (!record.read || r.outType == mapper::kTypeDiscard) return;
  const BendSender sender(r);
  std::vector<ChannelMessage> moved;  // the rest of each type whose bend moves
  std::vector<SentBend> sentAtRest;
  for (const int32_t type : TellingOrder(sender.Types())) {
    const std::optional<ChannelMessage> rest = sender.Rest(type);
    if (!rest) continue;
    const std::optional<SentBend> sent = sender.For(*rest);
    if (!sent || sent->Value() == kBendRest) continue;
    moved.push_back(*rest);
    sentAtRest.push_back(*sent);
  }
  if (moved.empty()) return;
  const ChannelMessage& rest = moved.front();
  const SentBend& sent = sentAtRest.front();
  const bool isBend = rest.type == mapper::kTypePitchBend;

  const mapper::RulePlan plan = mapper::PlanRule(r);
  const auto sourceOf = [&](const mapper::OutgoingByte& byte) {
    return byte.fromSecond ? ByteSource{r.inData2Low, r.inData2High, rest.data2}
                           : ByteSource{r.inData1Low, r.inData1High, rest.data1};
  };
  const OutputRange first{r.outData1Low, r.outData1High};
  const OutputRange second{r.outData2Low, r.outData2High};
  const OutputRange firstFixed = ClosestRange(sourceOf(plan.data1), first, kBendRest & 0x7F);
  const OutputRange secondFixed = ClosestRange(sourceOf(plan.data2), second, kBendRest >> 7);
  MappingRule fixed = r;
  fixed.outData1Low = firstFixed.low;
  fixed.outData1High = firstFixed.high;
  fixed.outData2Low = secondFixed.low;
  fixed.outData2High = secondFixed.high;
  const BendSender fixedSender(fixed);

  const int64_t steps = sent.Value() - kBendRest;
  std::string text;
  if (isBend) {
    text = std::string(sender.Swaps()
                           ? "the rest point of a bend whose bytes come the wrong way round (40 "
                             "00, which is 8192 put right)"
                           : "the bend's rest point 8192 (no bend)") +
           " is sent as " + std::to_string(sent.Value());
  } else {
    text = RestWords(sender, rest) + " is sent as bend " + std::to_string(sent.Value()) +
           ", not 8192 (no bend)";
  }
  text += ": " + Cents(steps, 2) + ", " + Cents(steps, 12);
  if (isBend) text += "; the module scales the two bytes apart, not the bend as one value";
  if (const std::string top = TopWords(sender, rest.type); !top.empty()) text += "; " + top;
  if (moved.size() > 1) {
    std::string types, values;
    for (size_t i = 1; i < moved.size(); ++i) {
      const std::string between = i == 1 ? "" : i + 1 == moved.size() ? " and " : ", ";
      types += between + "a " + TypeName(moved[i].type);
      values += between + std::to_string(sentAtRest[i].Value());
    }
    text += "; at rest " + types + (moved.size() == 2 ? " is" : " are") + " sent as " + values;
  }
  Remedy remedy;
  const std::optional<SentBend> fixedRest = fixedSender.For(rest);
  if (fixedRest && fixedRest->Value() == kBendRest && RestsEverywhere(fixedSender)) {
    const std::string fixedText = WithOutputRanges(record, firstFixed, secondFixed);
    text += std::string("; the closest rule that ") +
            (isBend ? "keeps the rest point" : "rests at 8192") + " is " + fixedText;
    if (const std::string top = TopWords(fixedSender, rest.type); !top.empty()) {
      // "full up becomes", as the words of the bend have always read.
      text += " (" + (isBend ? "full up becomes " + top.substr(top.rfind(' ') + 1) : top) + ")";
    }
    remedy = RewriteThisRule(fixedText);
  } else if (moved.size() > 1 || sender.Types().size() > 1) {
    text +=
        "; no change of fields 10 to 13 rests every type at 8192: write the type that drives "
        "the bend in field 2";
  } else {
    // Only a status beyond a byte, which adds to the first data byte, leaves
    // no output range that rests.
    text += "; the channel in field 8 carries into the bend's first byte: write 1 to 16 there";
  }
  const int field = sent.low != (kBendRest & 0x7F) ? 10 : 12;
  Warning warning{Finding::BendRestMoved, field, text};
  if (!remedy.empty()) warning.remedies.push_back(remedy);
  found.push_back(std::move(warning));
}

}  // namespace rulecheck
