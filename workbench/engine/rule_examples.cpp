/*
 * Answers a list of example pairs with rules that make them, as one JSON object. The data goes
 * through three stages: the pairs are read, a proposal is made from them, and a proposal that is
 * whole is placed among the page's rows. A stage that is not reached leaves an empty result, so
 * the same keys are written whatever happened. Placed then runs the checker over the complete set
 * and reports on the placed rows alone.
 */
#include "workbench/engine/rule_examples.h"

#include <cstdint>

#include "checker/rule_by_example.h"
#include "checker/rule_report.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

void Strings(JsonWriter& json, const char* name, const std::vector<std::string>& list) {
  json.Key(name).BeginArray();
  for (const std::string& s : list) json.String(s);
  json.EndArray();
}

// Counts the messages in a box whose bounds are all inclusive, hence the + 1 on each side: one
// channel, one data1 value and data2 from 0 to 127 make 1 * 1 * 128 = 128. The first factor is
// 64-bit, which carries the whole product in 64 bits.
int64_t Messages(const rulecheck::MessageBox& box) {
  return int64_t{box.channelHigh - box.channelLow + 1} * (box.data1High - box.data1Low + 1) *
         (box.data2High - box.data2Low + 1);
}

// Each placed rule in words, with its warnings among the page's rules.
void Placed(JsonWriter& json, const rulecheck::ExamplePlacement& placement,
            const std::vector<mapper::MappingRule>& before) {
  json.Key("placed").BeginArray();
  // With no placed set there is nothing to check, and "placed" stays an empty array.
  if (!placement.together.empty()) {
    // The held pins go by row. When the page's rules move down they no longer line up with their
    // rows, so the check is then made without them.
    const std::vector<mapper::MappingRule> held =
        placement.movesYours ? std::vector<mapper::MappingRule>{} : before;
    // Checks the whole set and not just the new rules, because what a rule fires on can depend on
    // the rows around it.
    const rulecheck::Report report = rulecheck::CheckRules(placement.together, held);
    for (const int row : placement.rows) {
      for (const rulecheck::RuleReport& r : report.rules) {
        if (r.number != row) continue;
        // Sums over the boxes the analysis lists for this rule; rows count from 1, so row 1 is
        // entry 0 of the analysis.
        int64_t fires = 0;
        for (const rulecheck::MessageBox& box :
             report.analysis.rules[static_cast<size_t>(row - 1)].fires)
          fires += Messages(box);
        json.BeginObject()
            .Member("number", r.number)
            .Member("catches", r.words.catches)
            .Member("sends", r.words.sends)
            .Member("then", r.words.then)
            .Member("fires", fires);
        json.Key("warnings").BeginArray();
        // A warning about one field is led by its number, as in "field 3: "; a field of 0 marks
        // none, and the text stands alone.
        for (const rulecheck::Warning& w : r.warnings)
          json.String((w.field > 0 ? "field " + std::to_string(w.field) + ": " : "") + w.text);
        json.EndArray().EndObject();
      }
    }
  }
  json.EndArray();
}

}  // namespace

std::string ExamplesJson(const std::string& pairs, const std::vector<std::string>& texts,
                         const std::vector<mapper::MappingRule>& before) {
  const rulecheck::ExampleList list = rulecheck::ReadExamplePairs(pairs);
  // Pairs that could not be read are not proposed for; the empty proposal has no rules, which also
  // keeps it from being placed.
  const rulecheck::RuleProposal proposal =
      list.error.empty() ? rulecheck::ProposeRules(list.pairs) : rulecheck::RuleProposal{};
  // Only a set that sends every pair is written among the page's rules.
  const bool whole = list.error.empty() && proposal.why.empty() && !proposal.rules.empty();
  // Placing needs the page's texts and held pins together, since a row's rule depends on both.
  const rulecheck::ExamplePlacement placement =
      whole ? rulecheck::PlaceProposal(proposal, list.pairs, texts, before)
            : rulecheck::ExamplePlacement{};
  JsonWriter json;
  // "why" first: an answer that opens with "error" is the engine's refusal of the rules.
  json.BeginObject()
      .Member("why", proposal.why)
      .Member("error", list.error.empty() ? placement.error : list.error)
      .Member("impossible", proposal.impossible);
  Strings(json, "rules", proposal.rules);
  Strings(json, "notes", proposal.notes);
  Strings(json, "assumed", proposal.assumed);
  json.Key("alternatives").BeginArray();
  for (const rulecheck::ExampleReading& reading : proposal.alternatives) {
    json.BeginObject().Member("words", reading.words);
    Strings(json, "rules", reading.rules);
    json.Member("exact", reading.exact);
    Strings(json, "traps", reading.traps);
    json.EndObject();
  }
  json.EndArray();
  Strings(json, "played", proposal.played);
  Strings(json, "unsent", proposal.unsent);
  json.Member("exact", proposal.exact);
  Strings(json, "traps", proposal.traps);
  // The number of pairs read, not of rules proposed.
  json.Member("examples", static_cast<int64_t>(list.pairs.size()));
  json.Key("rows").BeginArray();
  for (const int row : placement.rows) json.Number(int64_t{row});
  json.EndArray().Member("movesYours", placement.movesYours);
  Strings(json, "set", placement.together);
  Placed(json, placement, before);
  Strings(json, "with", placement.played);
  // Not compared afresh here: it holds as soon as there is a placed set, so it rests on
  // PlaceProposal returning rows only for a placement that sends the pairs.
  json.Member("alike", !placement.together.empty()).EndObject();
  return json.Text();
}

}  // namespace workbench
