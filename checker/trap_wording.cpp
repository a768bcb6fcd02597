#include "checker/trap_wording.h"

#include <cctype>

#include "checker/advice.h"
#include "checker/rule_fields.h"

namespace rulecheck {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FieldName(int field) { return "field " + std::to_string(field); }

// The remedy that writes some fields of the rule anew.
Remedy Writing(const RuleRecord& record, const std::vector<std::pair<int, std::string>>& fields) {
  return RewriteThisRule(WithFields(record.text, fields));
}

// The text as typed, every comma a separator, with fields `from` to `to`
// (0 first, `to` excluded) written as `value`, or dropped with their commas
// when `value` is empty.
std::string WithTypedFields(const std::vector<std::string>& typed, size_t from, size_t to,
                            const std::string& value) {
  std::string text;
  bool first = true;
  for (size_t i = 0; i < typed.size(); ++i) {
    const bool replaced = i >= from && i < to;
    if (replaced && value.empty()) continue;
    text += first ? "" : ",";
    text += replaced ? value : typed[i];
    first = false;
  }
  return text;
}

// `record`'s text with field `field` (1 first) given `value`: a field one past
// the last is added; an empty value drops the field.
std::string WithField(const RuleRecord& record, int field, const std::string& value) {
  std::vector<std::string> fields;
  for (int f = 1; f <= record.FieldCount(); ++f) fields.push_back(record.Field(f));
  if (field == record.FieldCount() + 1) fields.emplace_back();
  fields[field - 1] = value;
  if (value.empty()) fields.erase(fields.begin() + field - 1);
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : ",") + fields[i];
  return text;
}

bool IsPlainNumber(const std::string& field) {
  const std::string number = Trimmed(field);
  size_t i = number.size() > 0 && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  if (i == number.size()) return false;
  for (; i < number.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(number[i]))) return false;
  }
  return true;
}

bool IsRouteMark(const std::string& field) { return field == ">" || field == "<"; }

}  // namespace rulecheck
