#include "checker/bend_warnings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checker/pitch_bend.h"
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
// rest: the range moved, or passed on unscaled, or a constant. A bounded set
// of candidates, tried at the rest point and along the byte's range.
OutputRange ClosestRange(const ByteSource& source, const OutputRange& original, int32_t target) {
  std::vector<OutputRange> candidates = {original, {kWildcard, kWildcard}, {target, target}};
  const auto isData = [](int32_t v) { return v >= 0 && v <= 127; };
  if (isData(original.low) && isData(original.high)) {
    for (int32_t shift = -127; shift <= 127; ++shift) {
      const OutputRange moved{original.low + shift, original.high + shift};
      if (isData(moved.low) && isData(moved.high)) candidates.push_back(moved);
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

}  // namespace

void FindBendRestMoves(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (!record.read || r.outType == mapper::kTypeDiscard) return;
  const int32_t channel = r.inChannel >= 0 && r.inChannel <= 15 ? r.inChannel : 0;
  const mapper::RulePlan plan = mapper::PlanRule(r);
  // A rule that swaps the bytes is written for a device that sends them the
  // wrong way round: its rest point arrives as 40 00.
  const bool swaps = plan.data1.fromSecond && !plan.data2.fromSecond;
  const int32_t incomingRest = swaps ? kBendRest >> 7 : kBendRest;
  const std::optional<SentBend> rest = RuleBendResult(r, incomingRest, channel);
  if (!rest || rest->Value() == kBendRest) return;

  const int32_t restLow = incomingRest & 0x7F;
  const int32_t restHigh = incomingRest >> 7;
  const auto sourceOf = [&](const mapper::OutgoingByte& byte) {
    return byte.fromSecond ? ByteSource{r.inData2Low, r.inData2High, restHigh}
                           : ByteSource{r.inData1Low, r.inData1High, restLow};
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

  const int64_t moved = rest->Value() - kBendRest;
  std::string text =
      std::string(swaps ? "the rest point of a bend whose bytes come the wrong way round (40 "
                          "00, which is 8192 put right)"
                        : "the bend's rest point 8192 (no bend)") +
      " is sent as " + std::to_string(rest->Value()) + ": " + Cents(moved, 2) + ", " +
      Cents(moved, 12) + "; the module scales the two bytes apart, not the bend as one value";
  const std::optional<SentBend> fullUp = RuleBendResult(r, kBendFullUp, channel);
  if (fullUp) text += "; full up (16383) becomes " + std::to_string(fullUp->Value());
  const std::optional<SentBend> fixedRest = RuleBendResult(fixed, incomingRest, channel);
  std::vector<Remedy> remedies;
  if (fixedRest && fixedRest->Value() == kBendRest) {
    remedies.push_back(RewriteThisRule(WithOutputRanges(record, firstFixed, secondFixed)));
    text += "; the closest rule that keeps the rest point is " +
            WithOutputRanges(record, firstFixed, secondFixed);
    const std::optional<SentBend> fixedUp = RuleBendResult(fixed, kBendFullUp, channel);
    if (fixedUp) text += " (full up becomes " + std::to_string(fixedUp->Value()) + ")";
  }
  const int field = rest->low != (kBendRest & 0x7F) ? 10 : 12;
  found.push_back({Trap::BendRestMoved, field, text, remedies});
}

}  // namespace rulecheck
