// A number field that holds no plain number: a wildcard with spaces, a range
// typed into one field, a note name, or a word.
#include <cctype>
#include <cstring>

#include "checker/rule_fields.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"
#include "mapper/message_types.h"

namespace rulecheck {

namespace {

using mapper::kWildcard;
using mapper::MappingRule;

struct NumberField {
  int field;
  int32_t stored;
};

// "64-127" or "64..127": a range typed into one field, as "low" and "high".
bool ReadTypedRange(const std::string& typed, std::string& low, std::string& high) {
  const std::string text = Trimmed(typed);
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  size_t rest = digits;
  while (rest < text.size() && (text[rest] == '-' || text[rest] == '.' || text[rest] == ' '))
    ++rest;
  if (digits == 0 || rest == digits || rest == text.size() || !IsPlainNumber(text.substr(rest)) ||
      !std::isdigit(static_cast<unsigned char>(text[rest])))
    return false;
  low = text.substr(0, digits);
  high = text.substr(rest);
  return true;
}

// The note number of a note name such as "C3", "F#2" or "Bb-1", with middle C
// (60) called C4; -1 when the text is no note name.
int NoteOfName(const std::string& typed) {
  const std::string text = Trimmed(typed);
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (text.size() < 2) return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int note = kSteps[letter - 'A'];
  size_t i = 1;
  if (text[i] == '#' || text[i] == 'b') note += text[i++] == '#' ? 1 : -1;
  const std::string octave = text.substr(i);
  if (!IsPlainNumber(octave) || octave[0] == '+' || octave.size() > 2) return -1;
  const int number = 12 * (std::stoi(octave) + 1) + note;
  return number >= 0 && number <= 127 ? number : -1;
}

// The first field of the range that `field` belongs to; 0 for a field of no range.
int RangeLowField(int field) {
  for (const int low : {3, 5, 10, 12}) {
    if (field == low || field == low + 1) return low;
  }
  return 0;
}

bool IsNoteField(int field, const MappingRule& r) {
  const int32_t sent = mapper::SentType(r, r.inType);
  const int32_t type = field == 3 || field == 4 ? r.inType : field == 10 || field == 11 ? sent : -1;
  return std::strcmp(mapper::NameOfDataByte(type, 1).one, "note") == 0;
}

// The same slip in several fields of a rule (C4 in fields 10 and 11) is
// mended in all of them first: each field alone would leave the others.
void MendTogether(const RuleRecord& record, std::vector<Warning>& warnings, size_t from,
                  const std::vector<std::pair<int, std::string>>& firstChoices) {
  if (firstChoices.size() < 2) return;
  const Remedy together = Writing(record, firstChoices);
  for (size_t i = from; i < warnings.size(); ++i) {
    if (!warnings[i].remedies.empty())
      warnings[i].remedies.insert(warnings[i].remedies.begin(), together);
  }
}

}  // namespace

void FindNonNumbers(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const MappingRule& r = record.rule;
  const size_t from = traps.Count();
  const NumberField numbers[] = {{1, r.inChannel},    {3, r.inData1Low},    {4, r.inData1High},
                                 {5, r.inData2Low},   {6, r.inData2High},   {8, r.outChannel},
                                 {10, r.outData1Low}, {11, r.outData1High}, {12, r.outData2Low},
                                 {13, r.outData2High}};
  for (const NumberField& n : numbers) {
    const std::string& typed = record.Field(n.field);
    if (typed == "*" || IsPlainNumber(typed)) continue;
    const std::string read = std::to_string(record.fields[n.field - 1].number);
    const auto writing = [&](const std::string& value) {
      return Writing(record, {{n.field, value}});
    };
    if (Trimmed(typed) == "*") {
      traps.Add(Finding::NotANumber, n.field,
                Quoted(typed) + " is not the wildcard, only a bare * is: the module reads it as " +
                    read + "; write *",
                {writing("*")});
    } else if (Trimmed(typed).find('*') != std::string::npos) {
      traps.Add(Finding::NotANumber, n.field,
                Quoted(typed) + " is neither a number nor the wildcard: the module reads it as " +
                    read + " and ignores the rest; write * alone, or the number alone",
                {writing("*"), writing(read)});
    } else if (std::string low, high; ReadTypedRange(typed, low, high)) {
      const int lowField = RangeLowField(n.field);
      const std::string what =
          lowField == 0
              ? "a channel field takes one channel: write one of 1 to 16, or * for all"
              : "a range takes two fields: write " + low + " in field " + std::to_string(lowField) +
                    " and " + high + " in field " + std::to_string(lowField + 1);
      std::vector<Remedy> remedies;
      if (lowField != 0)
        remedies.push_back(Writing(record, {{lowField, low}, {lowField + 1, high}}));
      traps.Add(Finding::NotANumber, n.field,
                Quoted(typed) + " is a range typed into one field: the module reads it as " + read +
                    "; " + what,
                remedies);
    } else if (const int note = IsNoteField(n.field, r) ? NoteOfName(typed) : -1; note >= 0) {
      std::string text = Quoted(typed) +
                         " is a note name, which the module does not read (it reads " + read +
                         "): notes are numbers, middle C is 60; write " + std::to_string(note);
      std::vector<Remedy> remedies = {writing(std::to_string(note))};
      if (note + 12 <= 127) {
        text += " if your keyboard calls middle C C4, or " + std::to_string(note + 12) +
                " if it calls it C3";
        remedies.push_back(writing(std::to_string(note + 12)));
      }
      traps.Add(Finding::NotANumber, n.field, text, remedies);
    } else {
      traps.Add(Finding::NotANumber, n.field,
                Quoted(typed) + " is not a number: the module reads it as " + read + "; write " +
                    (read == "0" ? std::string("a number, or *") : read),
                read == "0" ? std::vector<Remedy>{} : std::vector<Remedy>{writing(read)});
    }
  }
  std::vector<std::pair<int, std::string>> firstChoices;
  for (size_t i = from; i < traps.Count(); ++i) {
    const Warning& w = traps.Warnings()[i];
    if (w.remedies.empty()) continue;
    // The field's value in the text its first remedy writes.
    const std::string& mended = w.remedies[0][0].texts[0];
    const std::vector<std::string> fields = ModuleFields(mended);
    if (static_cast<size_t>(w.field) <= fields.size())
      firstChoices.emplace_back(w.field, fields[static_cast<size_t>(w.field - 1)]);
  }
  MendTogether(record, traps.Warnings(), from, firstChoices);
}

}  // namespace rulecheck
