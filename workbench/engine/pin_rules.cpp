/*
 * Turns a pin's rule into a line of numbers and back, so that the state of a pin can be kept as
 * text between calls. PinLine writes and ReadPinLine reads through the same EachField, which fixes
 * the order for both. PinRules splits a block of such lines into one rule per row, and GivenText
 * yields the next rule from the previous one and a new text.
 */
#include "workbench/engine/pin_rules.h"

#include <climits>
#include <cstdint>
#include <sstream>
#include <type_traits>

#include "mapper/rule_parser.h"

namespace workbench {
namespace {

// Must equal the number of visits in EachField, or ReadPinLine would turn every line down.
constexpr int kPinFields = 15;

// The fields in their order in the rule, read and written alike.
template <typename Rule, typename Visit>
void EachField(Rule& r, Visit visit) {
  visit(r.inChannel), visit(r.inType), visit(r.inData1Low), visit(r.inData1High);
  visit(r.inData2Low), visit(r.inData2High), visit(r.passThrough), visit(r.outChannel);
  visit(r.outType), visit(r.outData1Low), visit(r.outData1High), visit(r.outData2Low);
  visit(r.outData2High), visit(r.routeMark1), visit(r.routeMark2);
}

}  // namespace

std::string PinLine(const mapper::MappingRule& rule) {
  if (rule == mapper::MappingRule{}) return "";
  std::string line;
  EachField(rule, [&](const auto& value) {
    if (!line.empty()) line += ' ';
    // The cast makes each field print as a number, whatever its own type.
    line += std::to_string(static_cast<int64_t>(value));
  });
  return line;
}

mapper::MappingRule ReadPinLine(const std::string& line) {
  std::istringstream in(line);
  mapper::MappingRule rule{};
  int read = 0;
  bool fits = true;
  EachField(rule, [&](auto& value) {
    int64_t number = 0;
    // Once a read fails the stream stays failed, so the later fields are skipped too and the count
    // falls short of kPinFields.
    if (!(in >> number)) return;
    using Field = std::remove_reference_t<decltype(value)>;
    if (number < INT32_MIN || number > INT32_MAX) fits = false;
    // A one-byte field is held to -128 to 127 before the cast: 200 would otherwise be stored as
    // another number.
    if (sizeof(Field) == 1 && (number < -128 || number > 127)) fits = false;
    value = static_cast<Field>(number);
    ++read;
  });
  std::string rest;
  // All or nothing: a missing number, one out of range or anything after the last gives a cleared
  // rule, not a half-read one.
  if (read != kPinFields || !fits || (in >> rest)) return mapper::MappingRule{};
  return rule;
}

std::vector<mapper::MappingRule> PinRules(const std::string& lines, size_t count) {
  std::vector<mapper::MappingRule> rules(count);
  size_t start = 0;
  for (size_t k = 0; k < count && start <= lines.size(); ++k) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    rules[k] = ReadPinLine(lines.substr(start, end - start));
    // Goes past the newline; after a last line without one, start is size + 1, which ends the loop
    // and leaves the other rows cleared.
    start = end + 1;
  }
  return rules;
}

mapper::MappingRule GivenText(const std::string& text, const mapper::MappingRule& before) {
  mapper::MappingRule rule = before;
  mapper::GiveRuleText(text.c_str(), rule);
  return rule;
}

}  // namespace workbench
