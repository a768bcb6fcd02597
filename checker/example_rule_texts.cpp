// The rule texts of a set of groups, one rule a message sent, and why each is there.
#include "checker/example_sets.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"

namespace rulecheck::examples {

namespace {

std::string Bound(int value, int offset) { return std::to_string(value + offset); }

// A span of 0 to 127 becomes "*,*" only while no step maps this byte along a line. Where one does,
// the two ends are written as numbers, since the line runs between them.
std::string Caught(const Group& g, int b) {
  bool line = false;
  for (const StepFit& step : g.steps) {
    for (int o = 1; o <= 2; ++o)
      line = line || (step.bytes[o].kind == ByteFit::Line && step.bytes[o].source == b);
  }
  if (g.caught[b].Whole() && !line) return "*,*";
  const int offset = Keyworded(g.type) ? mapper::TypedOffset(g.type, b) : 0;
  return Bound(g.caught[b].low, offset) + "," + Bound(g.caught[b].high, offset);
}

std::string Keyword(int type) {
  if (type == mapper::kWildcard) return "*";
  const mapper::MessageType* row = mapper::FindMessageType(type);
  // A type without a keyword in the table is written as "*", so the text stays well formed for a
  // null row too.
  return row && row->keyword ? row->keyword : "*";
}

std::string Sent(const StepFit& step, int o) {
  const ByteFit& fit = step.bytes[o];
  if (fit.kind == ByteFit::Same) return "*,*";
  // Programs are stored from 0 but written from 1: a line sending 0 to 9 reads "1,10".
  const int offset = o == 1 && step.outType == mapper::kTypeProgramChange ? 1 : 0;
  return Bound(fit.outLow, offset) + "," + Bound(fit.outHigh, offset);
}

std::string Marks(const StepFit& step) {
  const auto uses = [](const ByteFit& fit, int source) {
    return fit.kind != ByteFit::Constant && fit.source == source;
  };
  // A mark is needed only where a sent byte is made from the other incoming byte. A constant reads
  // neither, so its source is ignored.
  const bool first = uses(step.bytes[1], 2), second = uses(step.bytes[2], 1);
  if (first && second) return ",<,>";
  if (first) return ",<";
  if (second) return ",>";
  return "";
}

}  // namespace

void GroupRules(const std::vector<Group>& groups, std::vector<std::string>& rules,
                std::vector<std::string>& notes, Effort& effort) {
  for (const Group& g : groups) {
    // Paid before anything is written, so running out leaves whole groups only, with one note for
    // each rule. A guard or drop may have no steps yet still writes one rule, hence at least 1.
    if (!effort.Spend(Effort::kStepsPerRule *
                      static_cast<int64_t>(std::max<size_t>(1, g.steps.size()))))
      return;
    const std::string catches = (g.channel < 0 ? "*" : std::to_string(g.channel + 1)) + "," +
                                (Keyworded(g.type) ? Keyword(g.type) : "*") + "," + Caught(g, 1) +
                                "," + Caught(g, 2) + ",";
    if (g.guard) {
      rules.push_back(catches + "n,*,*,*,*,*,*");
      notes.push_back(g.why);
      continue;
    }
    if (g.drops) {
      rules.push_back(catches + "n,*,Discard,*,*,*,*");
      notes.push_back(g.why);
      continue;
    }
    for (size_t j = 0; j < g.steps.size(); ++j) {
      const StepFit& step = g.steps[j];
      const bool last = j + 1 == g.steps.size();
      // Every rule but the last says "y", so the message reaches the next step's rule. Three steps
      // give y, y, n, or y, y, y where the group passes the message on.
      rules.push_back(
          catches + (last && !g.passes ? "n" : "y") + "," +
          (step.outChannel == mapper::kWildcard ? "*" : std::to_string(step.outChannel + 1)) + "," +
          Keyword(step.outType) + "," + Sent(step, 1) + "," + Sent(step, 2) + Marks(step));
      notes.push_back(g.why);
    }
  }
}

}  // namespace rulecheck::examples
