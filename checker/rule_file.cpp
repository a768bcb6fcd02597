#include "checker/rule_file.h"

#include <istream>

#include "mapper/mapping_rule.h"

namespace rulecheck {

std::vector<std::string> ReadRuleLines(std::istream& file) {
  std::vector<std::string> texts;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A comment may be indented like the rules around it.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const size_t last = line.find_last_not_of(" \t");
    if (line.substr(first, last + 1 - first) == kEmptyRuleLine) line.clear();
    texts.push_back(line);
  }
  return texts;
}

std::string RuleCountProblem(const std::vector<std::string>& texts) {
  if (texts.size() <= static_cast<size_t>(mapper::kRuleCount)) return "";
  return "the mapper has ten rules, and " + std::to_string(texts.size()) + " were given";
}

}  // namespace rulecheck
