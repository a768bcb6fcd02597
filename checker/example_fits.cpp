// How each byte a run of rules sends follows the incoming ones: unchanged, a
// constant, or one straight line.
#include <algorithm>
#include <tuple>

#include "checker/example_sets.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "mapper/scale_data_byte.h"

namespace rulecheck::examples {
namespace {

// A type whose second byte the module reads as 0: nothing is carried from it.
bool LacksSecondByte(int type) {
  const mapper::MessageType* row = mapper::FindMessageType(type);
  return row && !row->hasSecondByte;
}

ByteFit FitByte(const std::vector<Want>& wants, const std::vector<int>& members, size_t step,
                int out, int source) {
  const int type = TypeOf(wants[static_cast<size_t>(members[0])].in.status);
  bool same = source == 1 || !LacksSecondByte(type), constant = true, concrete = true;
  int low = 128, high = -1;
  const WantedByte& first = wants[members[0]].sends[step].data[out];
  for (const int m : members) {
    const WantedByte x = wants[m].in.data[source];
    const WantedByte y = wants[m].sends[step].data[out];
    if (y.from != 0) {
      same = same && y.from == source;
      constant = concrete = false;
      continue;
    }
    same = same && x.from == 0 && x.value == y.value;
    constant = constant && first.from == 0 && y.value == first.value;
    if (x.from != 0) {
      concrete = false;
      continue;
    }
    low = std::min(low, x.value);
    high = std::max(high, x.value);
  }
  // A 0 that comes out where a 0 came in tells nothing of where it came
  // from (a Program Change's second byte, a velocity of a Note Off): a constant.
  if (same && concrete && low == 0 && high == 0) same = false;
  ByteFit fit;
  fit.source = source;
  if (same) {
    fit.kind = ByteFit::Same;
    return fit;
  }
  if (constant) {
    fit.kind = ByteFit::Constant;
    fit.outLow = fit.outHigh = first.value;
    return fit;
  }
  if (!concrete || low >= high) return {};
  // The lowest value comes out as the range's first end; the highest as its
  // last end, or one step short of it on a range written from high to low,
  // which rounds toward its first end.
  int outLow = -1, last = -1;
  for (const int m : members) {
    if (wants[m].in.data[source].value == low) outLow = wants[m].sends[step].data[out].value;
    if (wants[m].in.data[source].value == high) last = wants[m].sends[step].data[out].value;
  }
  for (const int outHigh : {last, last - 1}) {
    if (outHigh < 0) continue;
    bool all = true;
    for (size_t i = 0; i < members.size() && all; ++i) {
      const Want& w = wants[members[i]];
      all = mapper::ScaleDataByte(w.in.data[source].value, low, high, outLow, outHigh) ==
            w.sends[step].data[out].value;
    }
    if (all) {
      fit.kind = ByteFit::Line;
      fit.outLow = outLow;
      fit.outHigh = outHigh;
      return fit;
    }
  }
  return {};
}

}  // namespace

// The simplest way each sent byte follows the incoming ones, for every step:
// unchanged before a constant before a line, no route mark before one.
bool FitSteps(const std::vector<Want>& wants, Group& group, Effort& effort) {
  const Want& lead = wants[group.members[0]];
  const size_t sends = std::max<size_t>(1, lead.sends.size());
  if (!effort.Spend(Effort::kStepsPerFit * static_cast<int64_t>(group.members.size() * sends)))
    return false;
  group.steps.clear();
  for (size_t j = 0; j < lead.sends.size(); ++j) {
    StepFit step;
    std::tie(step.outType, step.outChannel) = StepFields(lead.in.status, lead.sends[j].status);
    int best = -1;
    for (const auto& [first, second] : {std::pair{1, 2}, {2, 2}, {1, 1}, {2, 1}}) {
      const ByteFit a = FitByte(wants, group.members, j, 1, first);
      const ByteFit b = FitByte(wants, group.members, j, 2, second);
      if (a.kind == ByteFit::None || b.kind == ByteFit::None) continue;
      if (best < 0 || a.kind + b.kind < best) {
        best = a.kind + b.kind;
        step.bytes[1] = a;
        step.bytes[2] = b;
      }
    }
    if (best < 0) return false;
    group.steps.push_back(step);
  }
  return true;
}

}  // namespace rulecheck::examples
