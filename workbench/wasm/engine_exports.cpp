// The workbench engine as the page calls it: C functions that take texts and
// answer JSON. The answer lives in one buffer until the next call, which the
// page copies out at once. The page and its analysis worker each have an
// instance of their own, and each calls from its one thread only.
#include <emscripten/emscripten.h>

#include <string>

#include "workbench/engine/message_results.h"
#include "workbench/engine/pelwick_run.h"
#include "workbench/engine/recipes.h"
#include "workbench/engine/rule_rows.h"
#include "workbench/engine/scaling_plots.h"

namespace {

std::string g_answer;

const char* Answer(std::string text) {
  g_answer = std::move(text);
  return g_answer.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* wb_rows(const char* rules) {
  return Answer(workbench::RowsJson(workbench::RuleLines(rules)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_check(const char* rules) {
  return Answer(workbench::CheckJson(workbench::RuleLines(rules)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_with_field(const char* text, int field, const char* value) {
  return Answer(workbench::WithField(text, field, value));
}

EMSCRIPTEN_KEEPALIVE const char* wb_map(const char* rules, const char* messages) {
  return Answer(workbench::MapJson(workbench::RuleLines(rules), messages));
}

EMSCRIPTEN_KEEPALIVE const char* wb_scaling(const char* rules) {
  return Answer(workbench::ScalingJson(workbench::RuleLines(rules)));
}

EMSCRIPTEN_KEEPALIVE const char* wb_read_rules(const char* file) {
  return Answer(workbench::RuleFileJson(file));
}

EMSCRIPTEN_KEEPALIVE const char* wb_read_link(const char* lines) {
  return Answer(workbench::RuleLinkJson(lines));
}

EMSCRIPTEN_KEEPALIVE const char* wb_pelwick(const char* settings) {
  return Answer(workbench::PelwickJson(settings));
}

EMSCRIPTEN_KEEPALIVE const char* wb_recipes() { return Answer(workbench::RecipesJson()); }

EMSCRIPTEN_KEEPALIVE const char* wb_fill_recipe(const char* name, const char* values) {
  return Answer(workbench::FillRecipeJson(name, values));
}

}  // extern "C"
