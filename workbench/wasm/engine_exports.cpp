// The workbench engine as the page calls it: C functions that take texts and
// answer JSON. The answer lives in one buffer until the next call, which the
// page copies out at once. The page and its analysis worker each have an
// instance of their own, and each calls from its one thread only. Natively
// (the tests and the fuzzer) the same functions are plain C functions.
#include "workbench/wasm/engine_exports.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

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

EMSCRIPTEN_KEEPALIVE const char* wb_rows(const char* rules, const char* pins) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::RowsJson(texts, workbench::PinRules(Text(pins), texts.size()));
  });
}

EMSCRIPTEN_KEEPALIVE const char* wb_check(const char* rules, const char* pins,
                                          const char* lengths) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::CheckJson(texts, workbench::PinRules(Text(pins), texts.size()),
                                workbench::GivenLengths(Text(lengths), texts.size()));
  });
}

EMSCRIPTEN_KEEPALIVE const char* wb_advice(const char* rules, const char* pins, int rule,
                                           int warning) {
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::AdviceJson(texts, workbench::PinRules(Text(pins), texts.size()), rule,
                                 warning);
  });
}

EMSCRIPTEN_KEEPALIVE const char* wb_with_field(const char* text, int field, const char* value) {
  return Answer(workbench::WithField(Text(text), field, Text(value)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_map(const char* rules, const char* pins, const char* messages) {
  const std::string list = Text(messages);
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::MapJson(texts, list, workbench::PinRules(Text(pins), texts.size()));
  });
}

EMSCRIPTEN_KEEPALIVE const char* wb_scaling(const char* rules) {
  return RulesAnswer(rules, [](const auto& texts) { return workbench::ScalingJson(texts); });
}

EMSCRIPTEN_KEEPALIVE const char* wb_bends(const char* rules) {
  return RulesAnswer(rules, [](const auto& texts) { return workbench::BendJson(texts); });
}

EMSCRIPTEN_KEEPALIVE const char* wb_read_rules(const char* fileHex) {
  return Answer(workbench::RuleFileJson(BytesFromHex(Text(fileHex))));
}

EMSCRIPTEN_KEEPALIVE const char* wb_read_link(const char* lines) {
  return Answer(workbench::RuleLinkJson(Text(lines)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_pelwick(const char* settings) {
  return Answer(workbench::PelwickJson(Text(settings)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_recipes() { return Answer(workbench::RecipesJson()); }

EMSCRIPTEN_KEEPALIVE const char* wb_fill_recipe(const char* name, const char* values) {
  return Answer(workbench::FillRecipeJson(Text(name), Text(values)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_learn(const char* text, const char* learnt,
                                          const char* message) {
  return Answer(workbench::LearnJson(Text(text), Text(learnt), Text(message)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_examples(const char* pairs, const char* rules,
                                             const char* pins) {
  const std::string list = Text(pairs);
  return RulesAnswer(rules, [&](const auto& texts) {
    return workbench::ExamplesJson(list, texts, workbench::PinRules(Text(pins), texts.size()));
  });
}

EMSCRIPTEN_KEEPALIVE const char* wb_recording(const char* rules, const char* fileHex) {
  const std::string bytes = BytesFromHex(Text(fileHex));
  return RulesAnswer(rules,
                     [&](const auto& texts) { return workbench::RecordingJson(texts, bytes); });
}

}  // extern "C"
