// What the trap finders' words and remedies share.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "checker/rule_record.h"
#include "checker/warning.h"

namespace rulecheck {

// A finder's warnings, one Add a case, so that each finder reads as the list of its cases.
class TrapList {
 public:
  explicit TrapList(std::vector<Warning>& warnings) : m_warnings(warnings) {}
  void Add(Finding trap, int field, const std::string& text, std::vector<Remedy> remedies = {}) {
    m_warnings.push_back({trap, field, text, std::move(remedies)});
  }
  size_t Count() const { return m_warnings.size(); }
  std::vector<Warning>& Warnings() { return m_warnings; }

 private:
  std::vector<Warning>& m_warnings;
};

std::string Quoted(const std::string& text);
std::string FieldName(int field);

// The remedy that writes some fields of the rule anew.
Remedy Writing(const RuleRecord& record, const std::vector<std::pair<int, std::string>>& fields);

// The text as typed, every comma a separator, with fields `from` to `to`
// (0 first, `to` excluded) written as `value`, or dropped with their commas
// when `value` is empty.
std::string WithTypedFields(const std::vector<std::string>& typed, size_t from, size_t to,
                            const std::string& value);

// `record`'s text with field `field` (1 first) given `value`: a field one past
// the last is added; an empty value drops the field.
std::string WithField(const RuleRecord& record, int field, const std::string& value);

bool IsPlainNumber(const std::string& field);
bool IsRouteMark(const std::string& field);

}  // namespace rulecheck
