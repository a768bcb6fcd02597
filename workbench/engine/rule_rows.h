// The ten rule rows of the workbench: what the checker says of each rule, and
// the rule's text cut into the pieces that the page shows, each field with
// its number as the module counts it, so that a warning can mark its field.
#pragma once

#include <string>
#include <vector>

namespace workbench {

// One piece of a rule text: a field (1, 2, ... as the module reads them) or
// what stands between fields (field 0: the commas).
struct TextPiece {
  std::string text;
  int field;
};

std::vector<TextPiece> CutRuleText(const std::string& text);

// `text` with module field `field` (1 to 15) replaced by `value`. A field
// beyond the text's last is appended, with the fields between taken from a
// new rule's; an empty value for the last field removes it with its comma.
std::string WithField(const std::string& text, int field, const std::string& value);

// What a rule row starts from when its form is used before any text is typed.
inline constexpr const char* kNewRuleText = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*";

// The checker's verdict on the rules (texts[k] is "Rule k+1"), as JSON:
// {"rules":[{"number","text","empty","inert","whyInert","catches","sends",
//   "then","warnings":[{"field","text"}],"pieces":[{"text","field"}],
//   "fields":[...]}], "clean", "keywords":[...]}.
std::string CheckJson(const std::vector<std::string>& texts);

// A rules file read as rulecheck reads it (blank lines and # lines are no
// rules): {"rules":[...],"error"}, the error telling why they cannot be the
// mapper's rules (more than ten), empty when they can.
std::string RuleFileJson(const std::string& file);

// The rules of a link: one a line, line k being "Rule k", empty lines being
// empty rows; the same answer as RuleFileJson.
std::string RuleLinkJson(const std::string& lines);

// Rule texts from the page: line k is "Rule k", an empty line an empty row.
std::vector<std::string> RuleLines(const std::string& lines);

}  // namespace workbench
