// One rule text, read once: its fields where the module cuts them, the same
// text cut at every comma, and the rule the module's parser makes of it. The
// trap finders and the words consult this record, so that what they say about
// a field is what the module read there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/rule_fields.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

// One field as the module cuts it, with the parser's readings of it.
struct RecordField {
  FieldSpan span;    // where it stands in the text
  std::string text;  // as it stands there
  int32_t number;    // as the parser reads a number field (129 for exactly "*")
  int32_t keyword;   // the type keyword it names, as the parser looks it up; -1 for none
};

struct RuleRecord {
  std::string text;
  std::vector<RecordField> fields;  // the module's fields; field 1 first
  std::vector<std::string> typed;   // the fields as typed: every comma separates
  bool fits = false;                // the text fits the module's buffer
  bool read = false;                // the parser made a rule of it; otherwise the module clears it
  mapper::MappingRule rule{};       // as the module holds it: cleared when not read

  int FieldCount() const { return static_cast<int>(fields.size()); }
  const std::string& Field(int number) const { return fields[number - 1].text; }  // 1 first
};

// Reads `text` as a rule pin that holds `before` does (a fresh pin holds a
// cleared rule): a field 7 of neither y nor n keeps `before`'s setting.
RuleRecord ReadRuleRecord(const std::string& text, const mapper::MappingRule& before = {});

}  // namespace rulecheck
