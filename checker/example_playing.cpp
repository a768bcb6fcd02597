// A set proposed, played through the module against what each pair wants,
// and the checker's warnings on it in lines.
#include <set>

#include "checker/example_sets.h"
#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_report.h"
#include "mapper/data_range.h"
#include "se_sdk/se_midi.h"

namespace rulecheck::examples {
namespace {

// The values of byte `b` of a message of `status` that tell the rules apart:
// the ends of each piece that the bounds of the rules that can catch that
// status cut it into. Within a piece the same rules fire, and each byte they
// send is a constant, the byte itself or a straight line of it, so both ends
// agreeing with the pair means every value between does.
std::vector<int> Telling(const LoadedMapper& module, int b, int status) {
  std::set<int> cuts = {0, 128};
  for (int32_t k = 0; k <= module.HighestRule(); ++k) {
    const mapper::MappingRule& r = module.Rule(k);
    const bool type = r.inType == mapper::kWildcard || r.inType == TypeOf(status);
    const bool channel = r.inChannel == mapper::kWildcard || r.inChannel == ChannelOf(status);
    if (!type || !channel) continue;
    for (const int32_t bound : {b == 1 ? r.inData1Low : r.inData2Low}) {
      if (bound > 0 && bound < 128) cuts.insert(bound);
    }
    for (const int32_t bound : {b == 1 ? r.inData1High : r.inData2High}) {
      if (bound >= 0 && bound < 127) cuts.insert(bound + 1);
    }
  }
  std::vector<int> values;
  for (auto at = cuts.begin(); std::next(at) != cuts.end(); ++at) {
    values.push_back(*at);
    if (*std::next(at) - 1 != *at) values.push_back(*std::next(at) - 1);
  }
  return values;
}

}  // namespace

std::vector<PackedMidi> Expected(const Want& w, int d1, int d2) {
  std::vector<PackedMidi> out;
  for (const WantedMessage& m : w.sends) out.push_back(Concrete(m, d1, d2));
  if (w.passes) out.push_back(Concrete(w.in, d1, d2));
  return out;
}

Played Play(const std::vector<std::string>& rules, const std::vector<Want>& wants, Effort& effort,
            const std::vector<mapper::MappingRule>& before) {
  Played played;
  played.sent.assign(wants.size(), true);
  if (!effort.Spend(Effort::kStepsPerModule) || !effort.Look(2 * wants.size())) {
    played.complete = played.exact = false;
    return played;
  }
  LoadedMapper module(rules, before);
  // The pairs first, then what the search added, each once.
  for (const bool added : {false, true}) {
    for (size_t i = 0; i < wants.size(); ++i) {
      const Want& w = wants[i];
      if (w.reading || w.copyOf >= 0 || w.added != added) continue;
      if ((w.Any(1) || w.Any(2)) && !effort.Spend(2 * Effort::kStepsPerMessage)) {
        played.complete = played.exact = false;
        return played;
      }
      const std::vector<int> d1s =
          w.Any(1) ? Telling(module, 1, w.in.status) : std::vector{w.in.data[1].value};
      const std::vector<int> d2s =
          w.Any(2) ? Telling(module, 2, w.in.status) : std::vector{w.in.data[2].value};
      bool first = true;
      for (const int d1 : d1s) {
        for (const int d2 : d2s) {
          if (!effort.Spend(Effort::kStepsPerMessage)) {
            played.complete = played.exact = false;
            return played;
          }
          const PackedMidi in = Concrete(w.in, d1, d2);
          const std::vector<PackedMidi> sent = module.Map(in);
          const bool same = sent == Expected(w, d1, d2);
          if (!same) played.sent[i] = played.exact = false;
          if ((first && (!w.added || !w.Stays())) || !same) played.lines.push_back(Arrow(in, sent));
          first = false;
        }
      }
    }
  }
  return played;
}

std::vector<std::string> Traps(const Report& report) {
  std::vector<std::string> traps;
  for (const RuleReport& r : report.rules) {
    const std::string rule = "Rule " + std::to_string(r.number);
    if (r.inert) traps.push_back(rule + ": " + r.whyInert);
    for (const Warning& w : r.warnings)
      traps.push_back(rule + (w.field > 0 ? ", field " + std::to_string(w.field) : "") + ": " +
                      w.text);
  }
  return traps;
}

}  // namespace rulecheck::examples
