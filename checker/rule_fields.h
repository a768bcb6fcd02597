// Two views of a rule text's fields: the module's, where a run of commas is one
// separator, and the typed one, where every comma separates. Where the two
// differ, the module reads the later fields one place early.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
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

// The most of a rule text that the checker reads: far more than the module
// reads (it clears a text that does not end within its buffer), and as much
// as a report shows of a rule. A longer text is checked as this much of it,
// cut where a UTF-8 sequence ends, with its whole length, so that a rule of
// megabytes costs the checker one look for its end.
inline constexpr size_t kKeptRuleBytes = 1000;

// A text the way the module sees it (up to a NUL), and how many bytes it has.
size_t RuleTextLength(const std::string& text);

// The text cut after kKeptRuleBytes, not inside a UTF-8 sequence; one no
// longer, as it is. `length` is its RuleTextLength.
std::string KeptRuleText(const std::string& text, size_t length);

// Texts cut by KeptRuleText, each by what is kept of it, with the whole
// text's length: what a check of the cut texts needs to know of the whole.
using CutRuleTexts = std::map<std::string, size_t>;

// Without white space at either end: what the user most likely meant.
std::string Trimmed(const std::string& field);

}  // namespace rulecheck
