#include "workbench/engine/scaling_plots.h"

#include "checker/loaded_mapper.h"
#include "mapper/data_range.h"
#include "mapper/message_types.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

using mapper::kWildcard;

const char* ByteName(int32_t type, bool second) {
  return mapper::NameOfDataByte(type, second ? 2 : 1).one;
}

void Bound(JsonWriter& json, const char* name, int32_t value) {
  json.Key(name);
  if (value == kWildcard) {
    json.Null();
  } else {
    json.Number(int64_t{value});
  }
}

void WritePlot(JsonWriter& json, int number, const mapper::MappingRule& rule, int byte,
               const mapper::OutgoingByte& plan, int32_t outLow, int32_t outHigh) {
  const int32_t srcLow = plan.fromSecond ? rule.inData2Low : rule.inData1Low;
  const int32_t srcHigh = plan.fromSecond ? rule.inData2High : rule.inData1High;
  const int32_t outType = mapper::SentType(rule, rule.inType);
  json.BeginObject()
      .Member("rule", number)
      .Member("byte", byte)
      .Member("sourceByte", plan.fromSecond ? 2 : 1)
      .Member("sourceName", ByteName(rule.inType, plan.fromSecond))
      .Member("outName", ByteName(outType, byte == 2))
      // Programs are typed and spoken of from 1 and sent from 0: what a shown
      // byte is to the user, on either side.
      .Member("sourceTypedOffset",
              int64_t{mapper::TypedOffset(rule.inType, plan.fromSecond ? 2 : 1)})
      .Member("outTypedOffset", int64_t{mapper::TypedOffset(outType, byte)});
  Bound(json, "sourceLow", srcLow);
  Bound(json, "sourceHigh", srcHigh);
  Bound(json, "outLow", outLow);
  Bound(json, "outHigh", outHigh);
  json.Member("scaled", outLow != kWildcard && outHigh != kWildcard);
  json.Member("inverted", outLow != kWildcard && outHigh != kWildcard && outLow > outHigh);
  bool spills = false;
  json.Key("values").BeginArray();
  for (int32_t x = 0; x <= 127; ++x) {
    if (!mapper::InDataRange(x, srcLow, srcHigh)) {
      json.Null();
      continue;
    }
    const int32_t value = mapper::ScalePrepared(plan.scaling, x);
    spills = spills || value < 0 || value > 127;
    json.Number(int64_t{value});
  }
  // The plural has its own word: "velocities", not the name with an s.
  json.EndArray()
      .Member("spills", spills)
      .Member("sourceNames", mapper::NameOfDataByte(rule.inType, plan.fromSecond ? 2 : 1).many)
      .Member("outNames", mapper::NameOfDataByte(outType, byte).many)
      .EndObject();
}

}  // namespace

std::string ScalingJson(const std::vector<std::string>& texts) {
  const rulecheck::LoadedMapper module(texts);
  JsonWriter json;
  json.BeginObject().Key("plots").BeginArray();
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    const mapper::MappingRule& rule = module.Rule(static_cast<int32_t>(k));
    const int number = static_cast<int>(k) + 1;
    // A rule the module cleared has the output type Discard too: it sends nothing.
    if (texts[k].empty() || rule.outType == mapper::kTypeDiscard) continue;
    const mapper::RulePlan plan = mapper::PlanRule(rule);
    const bool scalesFirst = rule.outData1Low != kWildcard && rule.outData1High != kWildcard;
    const bool scalesSecond = rule.outData2Low != kWildcard && rule.outData2High != kWildcard;
    if (!scalesFirst && !scalesSecond) continue;
    // Both bytes of a rule that rescales either: the other one shows where
    // its value comes from, unchanged or routed from the other byte.
    WritePlot(json, number, rule, 1, plan.data1, rule.outData1Low, rule.outData1High);
    WritePlot(json, number, rule, 2, plan.data2, rule.outData2Low, rule.outData2High);
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace workbench
