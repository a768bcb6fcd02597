// The ten rule rows of the workbench: what the checker says of each rule, and
// the rule's text cut into the pieces that the page shows, each field with
// its number as the module counts it, so that a warning can mark its field.
#pragma once

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"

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
// Any other field number leaves the text as it is.
std::string WithField(const std::string& text, int field, const std::string& value);

// What a rule row starts from when its form is used before any text is typed.
inline constexpr const char* kNewRuleText = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*";

// The part of a rule text that the module reads: it copies at most
// mapper::kRuleTextCapacity bytes and clears a rule that does not end within
// them, so nothing after them changes what it does. An over-long text stays
// over-long, cut at the first character's start past the buffer.
std::string ModuleKeeps(const std::string& text);

// What each row shows at once, before any analysis: the text as the module
// reads it, cut into numbered pieces and fields (of the part the module
// keeps), whether the text is over-long, and what its pin would hold once
// given the text (`before[k]`: what pin k holds now; see pin_rules.h) with
// the words for what that depends on the pin's previous rule, empty when
// nothing does. As JSON:
// {"rows":[{"pieces":[{"text","field"}],"fields":[...],"overLong","length",
//  "pin","history"}], "keywords":[...],"newRule"}.
std::string RowsJson(const std::vector<std::string>& texts,
                     const std::vector<mapper::MappingRule>& before = {});

// What in the pin's reading of `text` comes from its previous rule `before`
// rather than from the text, and what it would be after a clear of the pin;
// empty when the text alone decides.
std::string HistoryWords(const std::string& text, const mapper::MappingRule& before);

// The checker's verdict on the rules (texts[k] is "Rule k+1"), each analysed
// as far as the module keeps it, as JSON:
// {"rules":[{"number","text","empty","inert","whyInert","catches","sends",
//   "then","warnings":[{"field","text","remedies"}]}], "clean", "reach", "hanging"},
// "remedies" counting the changes a warning's advice could mean (AdviceJson
// checks them).
// `lengths[k]`, where not 0, is the whole length of a text of which only the
// first part is given (the page reads no more of a text far past the module's
// buffer): the verdict's words tell that length.
std::string CheckJson(const std::vector<std::string>& texts,
                      const std::vector<mapper::MappingRule>& before = {},
                      const std::vector<size_t>& lengths = {});

// `count` lengths from one decimal number a line; a missing or unreadable one is 0.
std::vector<size_t> GivenLengths(const std::string& lines, size_t count);

// The advice of one warning of the verdict that CheckJson gives for the same
// texts and pins (the `warning`-th, 0 first, of Rule `rule`), checked, as JSON:
// {"warning","found","clean","cost","changes":[{"rule","from","to"}],"set":[...]},
// "warning" being that warning's text ("" for none), the set every pin's text
// after the change ("" empty) and "found" false where that warning advises no
// change that can be made.
std::string AdviceJson(const std::vector<std::string>& texts,
                       const std::vector<mapper::MappingRule>& before, int rule, int warning);

// A rules file's bytes read as rulecheck reads them (decoded as text_decoding.h
// does; blank lines and # lines are no rules): {"rules":[...],"error"}, the
// error telling why they are no text or cannot be the mapper's rules (more
// than ten), empty when they can.
std::string RuleFileJson(const std::string& file);

// The rules of a link: one a line, line k being "Rule k", empty lines being
// empty rows; the same answer as RuleFileJson.
std::string RuleLinkJson(const std::string& lines);

// Rule texts from the page: line k is "Rule k", an empty line an empty row.
std::vector<std::string> RuleLines(const std::string& lines);

}  // namespace workbench
