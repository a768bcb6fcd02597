// The traps of a text's shape, which matter whether or not the module reads a rule
// of it: its length, its commas, its count of fields, spaces around a keyword.
#include <algorithm>
#include <cstring>

#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"
#include "mapper/message_types.h"
#include "mapper/rule_parser.h"

namespace rulecheck {

namespace {

// "NoteOff, NoteOn, ... or *": every keyword the field takes, in the parser's
// order. Discard is an output type only: as field 2 it catches nothing.
std::string KeywordList(int field) {
  // The keywords are gathered before joining because the last one takes " or " instead of a comma,
  // and skipped rows make its place unknown until the table has been walked. Rows without a
  // keyword are left out, since nothing can be typed for them.
  std::vector<std::string> keywords;
  for (const mapper::MessageType& row : mapper::kMessageTypes) {
    if (!row.keyword || (field == 2 && row.value == mapper::kTypeDiscard)) continue;
    keywords.emplace_back(row.keyword);
  }
  std::string list;
  for (size_t i = 0; i < keywords.size(); ++i) {
    list += i == 0 ? "" : i + 1 == keywords.size() ? " or " : ", ";
    list += keywords[i];
  }
  return list;
}

}  // namespace

void FindTextTooLong(const RuleRecord& record, std::vector<Warning>& found) {
  if (record.fits) return;
  // Field 0 marks a warning about the whole text, not one field. No remedy goes with it, because
  // nothing here tells which part could be cut.
  TrapList(found).Add(
      Finding::TextTooLong, 0,
      "the text is " + std::to_string(std::strlen(record.text.c_str())) +
          " characters long: the module takes at most 127 and clears the rule; write it shorter");
}

// Walks the pieces between commas, empty ones included, while fieldsBefore counts only the
// non-empty ones, which is how the module numbers them. In "1,,NoteOn" the empty piece is met with
// fieldsBefore at 1, so NoteOn is reported as field 2. A run of several empty pieces gives one
// warning.
void FindEmptyFields(const RuleRecord& record, std::vector<Warning>& found) {
  if (!record.fits) return;
  TrapList traps(found);
  const std::vector<std::string>& typed = record.typed;
  int fieldsBefore = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!typed[i].empty()) {
      ++fieldsBefore;
      continue;
    }
    size_t end = i;  // one past a run of empty fields
    while (end < typed.size() && typed[end].empty()) ++end;
    // Leaving here also guarantees that a run at the start is followed by a non-empty piece, so
    // typed[end] below stays inside the vector.
    if (i == 0 && end == typed.size()) return;  // nothing but commas: no fields at all
    // The branches below pick these by index, so their order matters: the first puts nothing in
    // place of the run, the second puts *.
    const std::vector<Remedy> remedies = {RewriteThisRule(WithTypedFields(typed, i, end, "")),
                                          RewriteThisRule(WithTypedFields(typed, i, end, "*"))};
    if (i == 0) {
      traps.Add(Finding::EmptyField, 1,
                "a comma at the start: the module skips it, so " + Quoted(typed[end]) +
                    " is field 1; an empty field cannot be written: write * for one, or start with "
                    "field 1",
                remedies);
    } else if (end == typed.size()) {
      traps.Add(Finding::EmptyField, fieldsBefore + 1,
                "a comma at the end: the module ignores it, so the text has " +
                    std::to_string(fieldsBefore) +
                    " fields and no empty one; write * for an empty field, or end the text without "
                    "the comma",
                {remedies[0]});
    } else {
      // Here the * rewrite comes first, matching the advice in the text, because it keeps the
      // later fields in the places where they were typed.
      traps.Add(Finding::EmptyField, fieldsBefore + 1,
                "two commas in a row after " + FieldName(fieldsBefore) +
                    ": the module reads them as one, so " + Quoted(typed[end]) + " is " +
                    FieldName(fieldsBefore + 1) +
                    " and every later field is read one place early; an empty field cannot be "
                    "written: write * instead",
                {remedies[1], remedies[0]});
    }
    // The loop's own increment then lands on the piece after the run, which still has to be
    // counted in fieldsBefore.
    i = end - 1;
  }
}

void FindTooFewFields(const RuleRecord& record, std::vector<Warning>& found) {
  const int count = record.FieldCount();
  // A text that does not fit is cleared for its length, which has its own warning, so its field
  // count is not reported as well.
  if (!record.fits || count >= mapper::kRequiredRuleFields) return;
  std::string why = "only " + std::to_string(count) + (count == 1 ? " field" : " fields") +
                    ": the module needs " + std::to_string(mapper::kRequiredRuleFields) +
                    " and clears the rule";
  // Starts as a copy of the text. Whether it is still equal to the text further down decides if
  // the missing fields are filled in.
  std::string completed = record.text;
  // Semicolons are tested first because they explain a low count better than forgotten fields do:
  // a whole rule typed with them has far fewer fields than it seems to. Swapping them changes the
  // copy, so no * is appended in this case.
  if (record.text.find(';') != std::string::npos) {
    why += "; fields are separated by commas, not semicolons: write , for each ;";
    std::replace(completed.begin(), completed.end(), ';', ',');
  } else if (count >= 9 && record.fields[8].keyword == mapper::kTypeDiscard) {
    why += "; a Discard rule needs fields 10 to 13 too: write ,*,*,*,* at its end";
  } else {
    why += "; write all 13 fields, * where any value will do";
  }
  if (completed == record.text) {
    // Adds one * for each missing field: a Discard rule that stops at field 9 gets four, the same
    // ",*,*,*,*" that its message asks for.
    for (int field = count; field < mapper::kRequiredRuleFields; ++field) completed += ",*";
  }
  TrapList(found).Add(Finding::TooFewFields, count + 1, why, {RewriteThisRule(completed)});
}

void FindKeywordSpaces(const RuleRecord& record, std::vector<Warning>& found) {
  if (!record.fits) return;
  TrapList traps(found);
  for (const int field : {2, 9}) {
    if (record.FieldCount() < field) continue;
    const std::string& typed = record.Field(field);
    const std::string keyword = Trimmed(typed);
    // Only a space may be at fault here: the field was not recognised as typed, yet its trimmed
    // form is a known keyword. A misspelt word fails the lookup and is left to WhyCleared.
    if (record.fields[field - 1].keyword >= 0 || keyword.empty() ||
        mapper::LookupTypeKeyword(keyword.c_str()) < 0) {
      continue;
    }
    // The trimmed keyword is searched for in the typed text: in " NoteOn " it starts at 1, and 1 +
    // 6 is less than the length 8, so there is a space on both sides and the word is "around".
    const bool before = typed.find(keyword) > 0;
    const bool after = typed.size() > typed.find(keyword) + keyword.size();
    const char* where = before && after ? "around" : before ? "before" : "after";
    traps.Add(Finding::KeywordSpace, field,
              Quoted(typed) + " has a space " + std::string(where) +
                  " the keyword: the module does not know it and clears the rule; write " +
                  Quoted(keyword),
              {Writing(record, {{field, keyword}})});
  }
}

// Why the module cleared the rule, in the order in which the module reads it.
std::string WhyCleared(const RuleRecord& record) {
  // The first reason that applies is returned. The order also protects the code: the field count
  // is checked before fields 2 and 9 are indexed below.
  if (!record.fits) return "the text is longer than 127 characters";
  if (record.FieldCount() < mapper::kRequiredRuleFields) {
    return FieldName(record.FieldCount() + 1) + " is missing: a rule needs " +
           std::to_string(mapper::kRequiredRuleFields) + " fields and this text has " +
           std::to_string(record.FieldCount());
  }
  for (const int field : {2, 9}) {
    if (record.fields[field - 1].keyword < 0) {
      std::string why = FieldName(field) + " " + Quoted(record.Field(field)) +
                        " is not a message type; write one of " + KeywordList(field);
      // A user looking for the two types without a keyword finds here how to catch them.
      if (field == 2)
        why += " (" + TypeName(mapper::kTypeChannelPressure) + " and " +
               TypeName(mapper::kTypeKeyPressure) +
               " have no keyword: only * catches them, with every other type)";
      return why;
    }
  }
  // Reached when the text fits, has enough fields and both keywords are known, so no more exact
  // reason can be given.
  return "the module clears it";
}

}  // namespace rulecheck
