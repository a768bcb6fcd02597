#include "workbench/engine/bend_plots.h"

#include <algorithm>
#include <optional>

#include "checker/loaded_mapper.h"
#include "checker/pitch_bend.h"
#include "mapper/data_range.h"
#include "mapper/mapping_rule.h"
#include "mapper/rule_plan.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

struct SentBend {
  bool caught = false;
  std::optional<int> bend;  // none when a sent byte is no MIDI data byte
};

// The rule's bend for the incoming `bend`, by the plan the engine itself uses.
SentBend BendFor(const mapper::MappingRule& rule, const mapper::RulePlan& plan, int bend) {
  if (!mapper::InDataRange(bend & 0x7F, rule.inData1Low, rule.inData1High) ||
      !mapper::InDataRange(bend >> 7, rule.inData2Low, rule.inData2High)) {
    return {};
  }
  const rulecheck::SentBend sent = rulecheck::PlannedBend(plan, bend);
  const auto isDataByte = [](int32_t b) { return b >= 0 && b <= 127; };
  if (!isDataByte(sent.low) || !isDataByte(sent.high)) return {true, std::nullopt};
  return {true, static_cast<int>(sent.Value())};
}

bool SendsBendFromBend(const mapper::MappingRule& rule) {
  return rule.inType == mapper::kTypePitchBend &&
         mapper::SentType(rule, rule.inType) == mapper::kTypePitchBend;
}

void WriteColumns(JsonWriter& json, const mapper::MappingRule& rule, const mapper::RulePlan& plan) {
  json.Key("columns").BeginArray();
  for (int msb = 0; msb <= 127; ++msb) {
    int low = rulecheck::kBendFullUp + 1, high = -1, caught = 0, spilled = 0;
    for (int lsb = 0; lsb <= 127; ++lsb) {
      const SentBend sent = BendFor(rule, plan, msb * 128 + lsb);
      if (!sent.caught) continue;
      ++caught;
      if (!sent.bend) {
        ++spilled;
        continue;
      }
      low = std::min(low, *sent.bend);
      high = std::max(high, *sent.bend);
    }
    if (caught == 0) {
      json.Null();
      continue;
    }
    json.BeginObject();
    if (high < 0) {
      json.Key("low").Null().Key("high").Null();
    } else {
      json.Member("low", low).Member("high", high);
    }
    json.Member("caught", caught).Member("spilled", spilled).EndObject();
  }
  json.EndArray();
}

void WritePoints(JsonWriter& json, const mapper::MappingRule& rule, const mapper::RulePlan& plan) {
  struct Point {
    const char* name;
    int bend;
  };
  json.Key("points").BeginArray();
  for (const Point point : {Point{"full down", 0}, Point{"rest", rulecheck::kBendRest},
                            Point{"full up", rulecheck::kBendFullUp}}) {
    const SentBend sent = BendFor(rule, plan, point.bend);
    json.BeginObject().Member("name", point.name).Member("in", point.bend).Key("out");
    if (sent.bend) {
      json.Number(int64_t{*sent.bend});
    } else {
      json.Null();
    }
    json.Member("caught", sent.caught).EndObject();
  }
  json.EndArray();
}

}  // namespace

std::string BendJson(const std::vector<std::string>& texts) {
  const rulecheck::LoadedMapper module(texts);
  JsonWriter json;
  json.BeginObject().Key("bends").BeginArray();
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    const mapper::MappingRule& rule = module.Rule(static_cast<int32_t>(k));
    if (texts[k].empty() || !SendsBendFromBend(rule)) continue;
    const mapper::RulePlan plan = mapper::PlanRule(rule);
    json.BeginObject().Member("rule", static_cast<int>(k) + 1);
    WriteColumns(json, rule, plan);
    WritePoints(json, rule, plan);
    json.Member("passThrough", rule.passThrough == mapper::kPassYes).EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace workbench
