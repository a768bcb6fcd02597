// Two views of a rule text's fields: the module's, where a run of commas is one
// separator, and the typed one, where every comma separates. Where the two
// differ, the module reads the later fields one place early.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rulecheck {

// The fields as the module reads them, cut by the module's own splitter; field 1 first.
std::vector<std::string> ModuleFields(const std::string& text);

// Where each of those fields stands in the text: its first byte and its length.
struct FieldSpan {
  size_t offset;
  size_t length;
};
std::vector<FieldSpan> ModuleFieldSpans(const std::string& text);

// The fields as typed: an empty one between two commas, or before a comma at
// either end, is kept.
std::vector<std::string> TypedFields(const std::string& text);

// Whether the module takes the text at all (it fits the parse buffer).
bool FitsRuleBuffer(const std::string& text);

// Without white space at either end: what the user most likely meant.
std::string Trimmed(const std::string& field);

}  // namespace rulecheck
