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
  bool every;  // `*` too: the channels a rule catches, every one
};

constexpr Kind kKinds[] = {
    {"channel", 1, 16, false},     {"channels", 1, 16, true}, {"note", 0, 127, false},
    {"controller", 0, 127, false}, {"value", 0, 127, false},  {"program", 1, 128, false},
};

constexpr char kEvery = '*';  // a channel parameter's "every channel"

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

// Each parameter's value as written into a rule: a number, or `*`.
using Values = std::map<std::string, std::string>;

// Between the braces: a parameter name alone, or names and numbers joined by
// + and -, with at least one name ("{split-1}", "{127-shift}",
// "{to+high-low}"); a `*` has no sum.
std::optional<std::string> Evaluate(const std::string& expression, const Values& values) {
  if (const auto alone = values.find(expression); alone != values.end()) return alone->second;
  int sum = 0;
  bool named = false;
  for (size_t at = 0; at <= expression.size();) {
    const size_t op = expression.find_first_of("+-", at);
    const size_t end = op == std::string::npos ? expression.size() : op;
    const std::string text = expression.substr(at, end - at);
    const bool minus = at > 0 && expression[at - 1] == '-';
    std::optional<int> term;
    if (const auto found = values.find(text); found != values.end()) {
      term = ReadNumber(found->second);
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
  return std::to_string(sum);
}

std::optional<std::string> Expand(const std::string& templ, const Values& values) {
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
    text += *value;
    at = close + 1;
  }
  return text;
}

Values Defaults(const Recipe& recipe) {
  Values values;
  for (const RecipeParameter& p : recipe.parameters) values[p.name] = p.byDefault;
  return values;
}

// The defaults with every parameter that may be `*` set to it: a rule must
// expand with these too, or a `*` filled in would leave it half made.
Values EveryStar(const Recipe& recipe) {
  Values values = Defaults(recipe);
  for (const RecipeParameter& p : recipe.parameters) {
    if (p.every) values[p.name].assign(1, kEvery);  // not = "*": gcc 12 warns of a false overlap
  }
  return values;
}

// `text` as a value of `p`: a number of its kind's range, or `*` where it takes one.
bool Fits(const RecipeParameter& p, const std::string& text) {
  if (text.size() == 1 && text[0] == kEvery) return p.every;
  const auto value = ReadNumber(text);
  return value && *value >= p.low && *value <= p.high;
}

std::optional<RecipeParameter> ReadParameter(const std::string& rest) {
  std::istringstream words(rest);
  RecipeParameter p;
  if (!(words >> p.name >> p.kind >> p.byDefault) || !IsName(p.name)) return std::nullopt;
  const Kind* kind = FindKind(p.kind);
  if (!kind) return std::nullopt;
  p.low = kind->low;
  p.high = kind->high;
  p.every = kind->every;
  p.range = std::to_string(p.low) + " to " + std::to_string(p.high) +
            (p.every ? ", or * for every channel" : "");
  if (!Fits(p, p.byDefault)) return std::nullopt;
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
      // Every name must be a parameter, and a `*` in none of the sums.
      if (!Expand(rest, Defaults(recipe)) || !Expand(rest, EveryStar(recipe))) return wrong();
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
  Values values = Defaults(recipe);
  FilledRecipe filled;
  for (const RecipeParameter& p : recipe.parameters) {
    const auto found = given.find(p.name);
    if (found == given.end()) continue;
    if (!Fits(p, found->second)) {
      filled.error = p.label + ": a " + (p.every ? "channel" : p.kind) + " from " + p.range;
      return filled;
    }
    values[p.name] = found->second;
  }
  std::vector<std::string> rules;
  for (const std::string& rule : recipe.rules) rules.push_back(*Expand(rule, values));
  // Each value may lie in its kind's range and still carry a rule beyond a
  // field's (a drum note near 127 plus the programs after it): such rules are
  // not written.
  for (size_t k = 0; k < rules.size(); ++k) {
    for (const Warning& w : FindRuleTraps(ReadRuleRecord(rules[k])).warnings) {
      if (w.finding != Finding::DataOutside && w.finding != Finding::ChannelOutside &&
          w.finding != Finding::ProgramNumbering)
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
