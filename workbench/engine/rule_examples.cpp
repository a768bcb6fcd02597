#include "workbench/engine/rule_examples.h"

#include <cstdint>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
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

int64_t Messages(const rulecheck::MessageBox& box) {
  return int64_t{box.channelHigh - box.channelLow + 1} * (box.data1High - box.data1Low + 1) *
         (box.data2High - box.data2Low + 1);
}

std::string PairLine(const rulecheck::ExamplePair& pair, const std::vector<PackedMidi>& sent) {
  std::string line = rulecheck::MessageBytes(pair.in) + " ->";
  if (sent.empty()) line += " nothing";
  for (size_t i = 0; i < sent.size(); ++i)
    line += (i ? ", " : " ") + rulecheck::MessageBytes(sent[i]);
  return line;
}

}  // namespace

std::string ExamplesJson(const std::string& pairs, const std::vector<std::string>& texts,
                         const std::vector<mapper::MappingRule>& before) {
  const rulecheck::ExampleList list = rulecheck::ReadExamplePairs(pairs);
  const rulecheck::RuleProposal proposal =
      list.error.empty() ? rulecheck::ProposeRules(list.pairs) : rulecheck::RuleProposal{};
  JsonWriter json;
  json.BeginObject().Member("why", list.error.empty() ? proposal.why : "");
  Strings(json, "rules", proposal.rules);
  Strings(json, "notes", proposal.notes);
  Strings(json, "played", proposal.played);
  json.Member("exact", proposal.exact).Member("examples", static_cast<int64_t>(list.pairs.size()));

  // The free rows, in order: the proposal goes into the first of them.
  std::vector<std::string> together = texts;
  together.resize(static_cast<size_t>(mapper::kRuleCount));
  std::vector<size_t> rows;
  for (size_t k = 0; k < together.size() && rows.size() < proposal.rules.size(); ++k) {
    if (together[k].empty()) rows.push_back(k);
  }
  std::string error = list.error;
  if (error.empty() && proposal.why.empty() && rows.size() < proposal.rules.size()) {
    error = "it needs " + std::to_string(proposal.rules.size()) + " free rows, and " +
            std::to_string(rows.size()) + (rows.size() == 1 ? " is" : " are") + " free";
  }
  json.Member("error", error);
  const bool placed = error.empty() && proposal.why.empty() && !proposal.rules.empty();
  json.Key("rows").BeginArray();
  if (placed) {
    for (const size_t k : rows) json.Number(static_cast<int64_t>(k) + 1);
  }
  json.EndArray().Key("placed").BeginArray();
  std::vector<std::string> played;
  bool alike = false;
  if (placed) {
    for (size_t i = 0; i < rows.size(); ++i) together[rows[i]] = proposal.rules[i];
    while (!together.empty() && together.back().empty()) together.pop_back();
    const rulecheck::Report report = rulecheck::CheckRules(together, before);
    for (const size_t k : rows) {
      for (const rulecheck::RuleReport& r : report.rules) {
        if (r.number != static_cast<int>(k) + 1) continue;
        int64_t fires = 0;
        for (const rulecheck::MessageBox& box : report.analysis.rules[k].fires)
          fires += Messages(box);
        json.BeginObject()
            .Member("number", r.number)
            .Member("catches", r.words.catches)
            .Member("sends", r.words.sends)
            .Member("then", r.words.then)
            .Member("fires", fires);
        json.Key("warnings").BeginArray();
        for (const rulecheck::Warning& w : r.warnings) {
          json.String((w.field > 0 ? "field " + std::to_string(w.field) + ": " : "") + w.text);
        }
        json.EndArray().EndObject();
      }
    }
    rulecheck::LoadedMapper module(together, before);
    alike = true;
    for (const rulecheck::ExamplePair& pair : list.pairs) {
      played.push_back(PairLine(pair, module.Map(pair.in)));
      alike = alike && played.back() == PairLine(pair, pair.out);
    }
  }
  json.EndArray();
  Strings(json, "together", played);
  json.Member("alike", alike).EndObject();
  return json.Text();
}

}  // namespace workbench
