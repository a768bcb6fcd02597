// The workbench engine as the page calls it: C functions that take texts and
// answer JSON. The answer lives in one buffer until the next call, which the
// page copies out at once. The page and its analysis worker each have an
// instance of their own, and each calls from its one thread only. Natively
// (the tests and the fuzzer) the same functions are plain C functions.
#include "workbench/wasm/engine_exports.h"

#include <string>
#include <vector>

#include "checker/rule_file.h"
#include "workbench/engine/bend_plots.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/learn.h"
#include "workbench/engine/message_results.h"
#include "workbench/engine/pelwick_run.h"
#include "workbench/engine/pin_rules.h"
#include "workbench/engine/recipes.h"
#include "workbench/engine/recording.h"
#include "workbench/engine/rule_examples.h"
#include "workbench/engine/rule_rows.h"
#include "workbench/engine/scaling_plots.h"

namespace {

std::string g_answer;

const char* Answer(std::string text) {
  g_answer = std::move(text);
  return g_answer.c_str();
}

std::string Text(const char* text) { return text ? text : ""; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// A file's bytes, NULs too, as two hexadecimal digits each (a C text ends at
// a NUL). A digit that is no hexadecimal reads as 0 and an odd last one is
// dropped: the page writes the digits itself, and no text can make more bytes
// than half its length.
std::string BytesFromHex(const std::string& hex) {
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes += static_cast<char>(HexDigit(hex[at]) * 16 + HexDigit(hex[at + 1]));
  return bytes;
}

// Every export that takes the rule rows reads them here. The engine holds the
// module's ten rules and no more: a longer list is refused, with the reason
// the page shows, before anything reads it.
template <typename Answerer>
const char* RulesAnswer(const char* rules, Answerer answer) {
  const std::vector<std::string> texts = workbench::RuleLines(Text(rules));
  const std::string problem = rulecheck::RuleCountProblem(texts);
  if (!problem.empty()) {
    workbench::JsonWriter json;
    json.BeginObject().Member("error", problem).EndObject();
    return Answer(json.Text());
  }
  return Answer(answer(texts));
}

}  // namespace

extern "C" {

wb_json wb_rows(wb_lines rules, wb_lines pins) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::RowsJson(texts, workbench::PinRules(Text(pins), texts.size()));
  });
}

wb_json wb_check(wb_lines rules, wb_lines pins, wb_lines lengths) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::CheckJson(texts, workbench::PinRules(Text(pins), texts.size()),
                                workbench::GivenLengths(Text(lengths), texts.size()));
  });
}

wb_json wb_advice(wb_lines rules, wb_lines pins, int rule, int warning) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::AdviceJson(texts, workbench::PinRules(Text(pins), texts.size()), rule,
                                 warning);
  });
}

wb_text wb_with_field(wb_text text, int field, wb_text value) {
  return Answer(workbench::WithField(Text(text), field, Text(value)));
}

wb_json wb_map(wb_lines rules, wb_lines pins, wb_text messages) {
  const std::string list = Text(messages);
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::MapJson(texts, list, workbench::PinRules(Text(pins), texts.size()));
  });
}

wb_json wb_scaling(wb_lines rules) {
  return RulesAnswer(rules, [](const auto& texts) { return workbench::ScalingJson(texts); });
}

wb_json wb_bends(wb_lines rules) {
  return RulesAnswer(rules, [](const auto& texts) { return workbench::BendJson(texts); });
}

wb_json wb_read_rules(wb_bytes file) {
  return Answer(workbench::RuleFileJson(BytesFromHex(Text(file))));
}

wb_json wb_read_link(wb_text lines) { return Answer(workbench::RuleLinkJson(Text(lines))); }

wb_json wb_pelwick(wb_text settings) { return Answer(workbench::PelwickJson(Text(settings))); }

wb_json wb_recipes() { return Answer(workbench::RecipesJson()); }

wb_json wb_fill_recipe(wb_text name, wb_text values) {
  return Answer(workbench::FillRecipeJson(Text(name), Text(values)));
}

wb_json wb_learn(wb_text text, wb_text learnt, wb_text message) {
  return Answer(workbench::LearnJson(Text(text), Text(learnt), Text(message)));
}

wb_json wb_examples(wb_text pairs, wb_lines rules, wb_lines pins) {
  const std::string list = Text(pairs);
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::ExamplesJson(list, texts, workbench::PinRules(Text(pins), texts.size()));
  });
}

wb_json wb_recording(wb_lines rules, wb_bytes file) {
  const std::string bytes = BytesFromHex(Text(file));
  return RulesAnswer(rules,
                     [&](const auto& texts) { return workbench::RecordingJson(texts, bytes); });
}

}  // extern "C"
