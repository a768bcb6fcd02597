#include "checker/cookbook.h"

#include <istream>
#include <sstream>

#include "checker/rule_record.h"
#include "checker/rule_traps.h"

namespace rulecheck {
namespace {

struct Kind {
  const char* name;
  int low;
  int high;
};

constexpr Kind kKinds[] = {
    {"channel", 1, 16}, {"note", 0, 127},    {"controller", 0, 127},
    {"value", 0, 127},  {"program", 1, 128},
};

const Kind* FindKind(const std::string& name) {
  for (const Kind& kind : kKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

std::optional<int> ReadNumber(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size() || text.find_first_not_of("0123456789", start) != std::string::npos)
    return std::nullopt;
  return std::stoi(text);
}

bool IsName(const std::string& text) {
  return !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// Between the braces: parameter names and numbers joined by + and -, with at
// least one name ("{split-1}", "{127-shift}", "{to+high-low}").
std::optional<int> Evaluate(const std::string& expression,
                            const std::map<std::string, int>& values) {
  int sum = 0;
  bool named = false;
  for (size_t at = 0; at <= expression.size();) {
    const size_t op = expression.find_first_of("+-", at);
    const size_t end = op == std::string::npos ? expression.size() : op;
    const std::string text = expression.substr(at, end - at);
    const bool minus = at > 0 && expression[at - 1] == '-';
    std::optional<int> term;
    if (const auto found = values.find(text); found != values.end()) {
      term = found->second;
      named = true;
    } else if (!IsName(text)) {
      term = ReadNumber(text);
    }
    if (!term) return std::nullopt;
    sum += minus ? -*term : *term;
    if (op == std::string::npos) break;
    at = op + 1;
  }
  if (!named) return std::nullopt;
  return sum;
}

std::optional<std::string> Expand(const std::string& templ,
                                  const std::map<std::string, int>& values) {
  std::string text;
  for (size_t at = 0; at < templ.size();) {
    const size_t open = templ.find('{', at);
    if (open == std::string::npos) {
      text += templ.substr(at);
      break;
    }
    const size_t close = templ.find('}', open);
    if (close == std::string::npos) return std::nullopt;
    const auto value = Evaluate(templ.substr(open + 1, close - open - 1), values);
    if (!value) return std::nullopt;
    text += templ.substr(at, open - at);
    text += std::to_string(*value);
    at = close + 1;
  }
  return text;
}

std::map<std::string, int> Defaults(const Recipe& recipe) {
  std::map<std::string, int> values;
  for (const RecipeParameter& p : recipe.parameters) values[p.name] = p.byDefault;
  return values;
}

std::optional<RecipeParameter> ReadParameter(const std::string& rest) {
  std::istringstream words(rest);
  RecipeParameter p;
  std::string byDefault;
  if (!(words >> p.name >> p.kind >> byDefault) || !IsName(p.name)) return std::nullopt;
  const Kind* kind = FindKind(p.kind);
  const auto value = ReadNumber(byDefault);
  if (!kind || !value || *value < kind->low || *value > kind->high) return std::nullopt;
  p.low = kind->low;
  p.high = kind->high;
  p.byDefault = *value;
  std::getline(words >> std::ws, p.label);
  if (p.label.empty()) return std::nullopt;
  return p;
}

}  // namespace

Cookbook ReadCookbook(std::istream& file) {
  Cookbook book;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const auto wrong = [&]() {
      book.error = "line " + std::to_string(number) + ": not understood: " + line;
      return book;
    };
    if (word == "recipe" && !rest.empty()) {
      book.recipes.push_back({rest, {}, {}, {}});
      continue;
    }
    if (book.recipes.empty()) return wrong();
    Recipe& recipe = book.recipes.back();
    if (word == "param") {
      const auto parameter = ReadParameter(rest);
      if (!parameter || !recipe.rules.empty()) return wrong();  // parameters come first
      recipe.parameters.push_back(*parameter);
    } else if (word == "rule" && !rest.empty()) {
      if (!Expand(rest, Defaults(recipe))) return wrong();  // every name must be a parameter
      recipe.rules.push_back(rest);
    } else if (word == "map" && rest.find(" -> ") != std::string::npos) {
      recipe.examples.push_back(rest);
    } else {
      return wrong();
    }
  }
  return book;
}

FilledRecipe FillRecipe(const Recipe& recipe, const std::map<std::string, std::string>& given) {
  std::map<std::string, int> values = Defaults(recipe);
  FilledRecipe filled;
  for (const RecipeParameter& p : recipe.parameters) {
    const auto found = given.find(p.name);
    if (found == given.end()) continue;
    const auto value = ReadNumber(found->second);
    if (!value || *value < p.low || *value > p.high) {
      filled.error = p.label + ": a " + p.kind + " from " + std::to_string(p.low) + " to " +
                     std::to_string(p.high);
      return filled;
    }
    values[p.name] = *value;
  }
  std::vector<std::string> rules;
  for (const std::string& rule : recipe.rules) rules.push_back(*Expand(rule, values));
  // Each value may lie in its kind's range and still carry a rule beyond a
  // field's (a drum note near 127 plus the programs after it): such rules are
  // not written.
  for (size_t k = 0; k < rules.size(); ++k) {
    for (const Warning& w : FindRuleTraps(ReadRuleRecord(rules[k])).warnings) {
      if (w.trap != Trap::DataOutside && w.trap != Trap::ChannelOutside &&
          w.trap != Trap::ProgramNumbering)
        continue;
      filled.error = "these values make rule " + std::to_string(k + 1) + " (" + rules[k] +
                     ") leave a field's range: field " + std::to_string(w.field) + ": " + w.text;
      return filled;
    }
  }
  filled.rules = rules;
  return filled;
}

}  // namespace rulecheck
