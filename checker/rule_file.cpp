#include "checker/rule_file.h"

#include <algorithm>
#include <istream>
#include <sstream>

#include "mapper/mapping_rule.h"

namespace rulecheck {

std::vector<std::string> ReadRuleLines(std::string_view file) {
  std::vector<std::string> texts;
  // Each line is looked at only at its ends, so that a comment or a rule of
  // any length costs the search for its line end and, for a rule, one copy.
  for (size_t start = 0; start < file.size();) {
    const size_t end = std::min(file.find('\n', start), file.size());
    std::string_view line = file.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A comment may be indented like the rules around it.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    const size_t last = line.find_last_not_of(" \t");
    if (line.substr(first, last + 1 - first) == kEmptyRuleLine) line = {};
    texts.emplace_back(line);
  }
  return texts;
}

std::vector<std::string> ReadRuleLines(std::istream& file) {
  std::ostringstream whole;
  whole << file.rdbuf();
  return ReadRuleLines(std::string_view(whole.str()));
}

std::string RuleCountProblem(const std::vector<std::string>& texts) {
  if (texts.size() <= static_cast<size_t>(mapper::kRuleCount)) return "";
  return "the mapper has ten rules, and " + std::to_string(texts.size()) + " were given";
}

}  // namespace rulecheck
