#include "checker/rule_traps.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "checker/advice.h"
#include "checker/bend_warnings.h"
#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "checker/rule_table.h"
#include "mapper/data_range.h"
#include "mapper/message_types.h"
#include "mapper/rule_parser.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// "NoteOff, NoteOn, ... or *": every keyword the field takes, in the parser's
// order. Discard is an output type only: as field 2 it catches nothing.
std::string KeywordList(int field) {
  std::vector<std::string> keywords;
  for (const mapper::MessageType& row : mapper::typeKeywords) {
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

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string FieldName(int field) { return "field " + std::to_string(field); }

class TrapList {
 public:
  explicit TrapList(std::vector<Warning>& warnings) : m_warnings(warnings) {}
  void Add(Trap trap, int field, const std::string& text, std::vector<Remedy> remedies = {}) {
    m_warnings.push_back({trap, field, text, std::move(remedies)});
  }
  size_t Count() const { return m_warnings.size(); }
  std::vector<Warning>& Warnings() { return m_warnings; }

 private:
  std::vector<Warning>& m_warnings;
};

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

// --- the shape of the text: these matter whether or not the rule parses ---

void FindEmptyFields(const RuleRecord& record, TrapList& traps) {
  const std::vector<std::string>& typed = record.typed;
  int fieldsBefore = 0;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!typed[i].empty()) {
      ++fieldsBefore;
      continue;
    }
    size_t end = i;  // one past a run of empty fields
    while (end < typed.size() && typed[end].empty()) ++end;
    if (i == 0 && end == typed.size()) return;  // nothing but commas: no fields at all
    const std::vector<Remedy> remedies = {RewriteThisRule(WithTypedFields(typed, i, end, "")),
                                          RewriteThisRule(WithTypedFields(typed, i, end, "*"))};
    if (i == 0) {
      traps.Add(Trap::EmptyField, 1,
                "a comma at the start: the module skips it, so " + Quoted(typed[end]) +
                    " is field 1; an empty field cannot be written: write * for one, or start with "
                    "field 1",
                remedies);
    } else if (end == typed.size()) {
      traps.Add(Trap::EmptyField, fieldsBefore + 1,
                "a comma at the end: the module ignores it, so the text has " +
                    std::to_string(fieldsBefore) +
                    " fields and no empty one; write * for an empty field, or end the text without "
                    "the comma",
                {remedies[0]});
    } else {
      traps.Add(Trap::EmptyField, fieldsBefore + 1,
                "two commas in a row after " + FieldName(fieldsBefore) +
                    ": the module reads them as one, so " + Quoted(typed[end]) + " is " +
                    FieldName(fieldsBefore + 1) +
                    " and every later field is read one place early; an empty field cannot be "
                    "written: write * instead",
                {remedies[1], remedies[0]});
    }
    i = end - 1;
  }
}

void FindKeywordSpaces(const RuleRecord& record, TrapList& traps) {
  for (const int field : {2, 9}) {
    if (record.FieldCount() < field) continue;
    const std::string& typed = record.Field(field);
    const std::string keyword = Trimmed(typed);
    if (record.fields[field - 1].keyword >= 0 || keyword.empty() ||
        mapper::LookupTypeKeyword(keyword.c_str()) < 0) {
      continue;
    }
    const bool before = typed.find(keyword) > 0;
    const bool after = typed.size() > typed.find(keyword) + keyword.size();
    const char* where = before && after ? "around" : before ? "before" : "after";
    traps.Add(Trap::KeywordSpace, field,
              Quoted(typed) + " has a space " + std::string(where) +
                  " the keyword: the module does not know it and clears the rule; write " +
                  Quoted(keyword),
              {Writing(record, {{field, keyword}})});
  }
}

// Why the module cleared the rule, in the order in which the module reads it.
std::string WhyCleared(const RuleRecord& record) {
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
        why += " (" + TypeName(0xD0) + " and " + TypeName(0xA0) +
               " have no keyword: only * catches them, with every other type)";
      return why;
    }
  }
  return "the module clears it";
}

// --- the values: these need the rule the module made ---

bool IsPlainNumber(const std::string& field) {
  const std::string number = Trimmed(field);
  size_t i = number.size() > 0 && (number[0] == '+' || number[0] == '-') ? 1 : 0;
  if (i == number.size()) return false;
  for (; i < number.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(number[i]))) return false;
  }
  return true;
}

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

void FindNonNumbers(const RuleRecord& record, TrapList& traps) {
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
      traps.Add(Trap::NotANumber, n.field,
                Quoted(typed) + " is not the wildcard, only a bare * is: the module reads it as " +
                    read + "; write *",
                {writing("*")});
    } else if (Trimmed(typed).find('*') != std::string::npos) {
      traps.Add(Trap::NotANumber, n.field,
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
      traps.Add(Trap::NotANumber, n.field,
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
      traps.Add(Trap::NotANumber, n.field, text, remedies);
    } else {
      traps.Add(Trap::NotANumber, n.field,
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

void FindChannelsOutside(const RuleRecord& record, TrapList& traps) {
  const MappingRule& r = record.rule;
  struct Channel {
    int field;
    int32_t stored;
  };
  for (const Channel c : {Channel{1, r.inChannel}, Channel{8, r.outChannel}}) {
    if (record.Field(c.field) == "*" || (c.stored >= 0 && c.stored <= 15)) continue;
    const int32_t number = record.fields[c.field - 1].number;
    const std::string typed = "channel " + std::to_string(number);
    // The channel nearest the one typed, or the wildcard the module makes of it.
    std::vector<Remedy> remedies = {Writing(
        record,
        {{c.field, c.stored == kWildcard ? std::string("*")
                                         : std::to_string(std::clamp<int32_t>(number, 1, 16))}})};
    if (c.stored != kWildcard) remedies.push_back(Writing(record, {{c.field, "*"}}));
    std::string what;
    if (c.stored == kWildcard) {
      what =
          c.field == 1
              ? "the module stores it as the wildcard, so the rule catches every channel; write *"
              : "the module stores it as the wildcard, so the rule keeps the incoming channel; "
                "write *";
    } else if (c.field == 1) {
      what = "no message has it, so the rule never fires; write 1 to 16, or *";
    } else {
      const int32_t type = mapper::SentType(r, r.inType);
      what = "the module adds it to the message type anyway";
      if (type != kWildcard && r.outType != mapper::kTypeDiscard) {
        what += ", so the status byte becomes " +
                DescribeStatus(static_cast<uint32_t>(type) + static_cast<uint32_t>(c.stored));
      }
      what += "; write 1 to 16, or * to keep the incoming channel";
    }
    traps.Add(Trap::ChannelOutside, c.field, typed + " is outside 1 to 16: " + what, remedies);
  }
}

void FindDataOutside(const RuleRecord& record, TrapList& traps) {
  const MappingRule& r = record.rule;
  struct Bound {
    int field;
    int32_t stored;
    const mapper::MessageType* countedFromOne;  // the type, when the byte is typed from 1
    bool input;
  };
  const auto fromOne = [](int32_t type) -> const mapper::MessageType* {
    const mapper::MessageType* row = mapper::FindMessageType(type);
    return row && row->firstCountsFromOne ? row : nullptr;
  };
  const mapper::MessageType* inProgram = fromOne(r.inType);
  const mapper::MessageType* outProgram = fromOne(r.outType);
  const Bound bounds[] = {
      {3, r.inData1Low, inProgram, true},     {4, r.inData1High, inProgram, true},
      {5, r.inData2Low, nullptr, true},       {6, r.inData2High, nullptr, true},
      {10, r.outData1Low, outProgram, false}, {11, r.outData1High, outProgram, false},
      {12, r.outData2Low, nullptr, false},    {13, r.outData2High, nullptr, false}};
  for (const Bound& b : bounds) {
    if (record.Field(b.field) == "*" || (b.stored >= 0 && b.stored <= 127)) continue;
    const int32_t typed = record.fields[b.field - 1].number;
    std::string what;
    const std::string range = b.countedFromOne ? "1 to 128" : "0 to 127";
    const int32_t lowest = b.countedFromOne ? 1 : 0;
    std::vector<Remedy> remedies = {
        Writing(record, {{b.field, b.stored == kWildcard ? std::string("*")
                                                         : std::to_string(std::clamp<int32_t>(
                                                               typed, lowest, lowest + 127))}})};
    if (b.input && b.stored != kWildcard) remedies.push_back(Writing(record, {{b.field, "*"}}));
    if (b.stored == kWildcard) {
      what = "the module stores it as the wildcard and reads it as *; write *";
    } else if (b.input) {
      what = "no MIDI data byte has that value; write " + range + ", or *";
    } else {
      what =
          "the module sends it as it is: values above 127 are no MIDI data, and values above 255 "
          "or below 0 spill into the neighbouring byte or the status byte; write " +
          range;
    }
    if (b.countedFromOne) {
      const mapper::DataByteName name = b.countedFromOne->first;
      traps.Add(Trap::ProgramNumbering, b.field,
                std::string(name.one) + " " + std::to_string(typed) + ": " + name.many +
                    " are numbered 1 to 128 here, and it is stored as " + std::to_string(b.stored) +
                    "; " + what,
                remedies);
    } else {
      traps.Add(Trap::DataOutside, b.field, std::to_string(typed) + " is outside 0 to 127: " + what,
                remedies);
    }
  }
}

void FindEmptyRanges(const RuleRecord& record, TrapList& traps) {
  const MappingRule& r = record.rule;
  struct Range {
    int lowField;
    int32_t low;
    int32_t high;
  };
  for (const Range range :
       {Range{3, r.inData1Low, r.inData1High}, Range{5, r.inData2Low, r.inData2High}}) {
    if (range.low == kWildcard || range.high == kWildcard || range.low <= range.high) continue;
    traps.Add(
        Trap::LowAboveHigh, range.lowField,
        "the low end " + Quoted(record.Field(range.lowField)) + " is above the high end " +
            Quoted(record.Field(range.lowField + 1)) + " in " + FieldName(range.lowField + 1) +
            ": no data byte lies in that range, so the rule never fires; write the low end "
            "first: " +
            Trimmed(record.Field(range.lowField + 1)) + "," + Trimmed(record.Field(range.lowField)),
        {Writing(record, {{range.lowField, Trimmed(record.Field(range.lowField + 1))},
                          {range.lowField + 1, Trimmed(record.Field(range.lowField))}})});
  }
}

bool IsRouteMark(const std::string& field) { return field == ">" || field == "<"; }

void FindOtherFields(const RuleRecord& record, TrapList& traps) {
  const MappingRule& r = record.rule;
  const std::string& pass = record.Field(7);
  if (Trimmed(pass).size() == 1 && std::strchr("yYnN", Trimmed(pass)[0]) && pass.size() > 1) {
    traps.Add(Trap::NeitherYesNorNo, 7,
              Quoted(pass) +
                  " has a space around the letter, so it is neither y nor n: the module keeps the "
                  "rule's earlier setting, which in a fresh module acts like y; write " +
                  Quoted(Trimmed(pass)),
              {Writing(record, {{7, Trimmed(pass)}})});
  } else if (pass != "y" && pass != "Y" && pass != "n" && pass != "N") {
    // The setting kept is the pin's own: what it held before this text.
    const std::string kept =
        r.passThrough == mapper::kPassNo
            ? "which this pin holds as n from its previous rule (the rule stops; after a clear "
              "of the pin it would act like y)"
        : r.passThrough == mapper::kPassYes
            ? "which this pin holds as y from its previous rule (later rules are tried, the "
              "incoming message goes on)"
            : "which in a fresh module acts like y (later rules are tried, the incoming "
              "message goes on)";
    // "yes" meant y and "No" meant n; anything else, first what the pin does now.
    const char letter = static_cast<char>(
        std::tolower(static_cast<unsigned char>(Trimmed(pass).empty() ? ' ' : Trimmed(pass)[0])));
    const std::string acts = letter == 'y' || letter == 'n'     ? std::string(1, letter)
                             : r.passThrough == mapper::kPassNo ? "n"
                                                                : "y";
    traps.Add(Trap::NeitherYesNorNo, 7,
              Quoted(pass) + " is neither y nor n: the module keeps the rule's earlier setting, " +
                  kept + "; write y, or n to stop",
              {Writing(record, {{7, acts}}), Writing(record, {{7, acts == "y" ? "n" : "y"}})});
  }
  if (r.inType == mapper::kTypeDiscard) {
    // A type in field 9 is most likely the one to drop.
    std::vector<Remedy> remedies;
    const int32_t sent = record.fields[8].keyword;
    if (sent >= 0 && sent != kWildcard && sent != mapper::kTypeDiscard)
      remedies.push_back(Writing(record, {{2, Trimmed(record.Field(9))}, {9, "Discard"}}));
    remedies.push_back(Writing(record, {{2, "*"}, {9, "Discard"}}));
    traps.Add(Trap::InputDiscard, 2,
              "Discard is an output type: as the input type it catches no message, so the rule "
              "never fires; write the type to drop here (or *) and Discard in field 9",
              remedies);
  }
  const int count = record.FieldCount();
  // A mark typed with something beside it ("> " or ">>") most likely meant that
  // mark; otherwise the rule ends where the module's routing does.
  const auto markRemedies = [&](int field) {
    std::vector<Remedy> remedies;
    for (const char* mark : {">", "<"}) {
      if (record.Field(field).find(mark) != std::string::npos)
        remedies.push_back(Writing(record, {{field, mark}}));
    }
    remedies.push_back(RewriteThisRule(FirstFields(record.text, field - 1)));
    return remedies;
  };
  if (count >= 14 && !IsRouteMark(record.Field(14))) {
    traps.Add(Trap::NotAMark, 14,
              Quoted(record.Field(14)) +
                  " is not a route mark (> or <): the module routes no data byte" +
                  (count >= 15 ? " and ignores field 15 too" : "") +
                  "; write > or <, or end the rule at field 13",
              markRemedies(14));
  } else if (count >= 15 && !IsRouteMark(record.Field(15))) {
    traps.Add(Trap::NotAMark, 15,
              Quoted(record.Field(15)) +
                  " is not a route mark (> or <): the module ignores it; write > or <, or end the "
                  "rule at field 14",
              markRemedies(15));
  }
  if (count > mapper::kReadRuleFields) {
    traps.Add(Trap::IgnoredFields, 16,
              "the module reads 15 fields and ignores the rest, from " + Quoted(record.Field(16)) +
                  " on; write at most 15 fields",
              {RewriteThisRule(FirstFields(record.text, mapper::kReadRuleFields))});
  }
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

// The types without a second byte (Program Change, Channel Pressure) that
// the rule catches: by name, or by * in field 2. Such a message always has 0
// where the second byte would be, so a rule that needs it above 0 catches none.
std::vector<const mapper::MessageType*> CaughtWithoutSecondByte(const MappingRule& r) {
  std::vector<const mapper::MessageType*> types;
  const bool anyFirstByte =
      (r.inData1Low == kWildcard || r.inData1Low <= 127) &&
      (r.inData1High == kWildcard || r.inData1High >= 0) &&
      (r.inData1Low == kWildcard || r.inData1High == kWildcard || r.inData1Low <= r.inData1High);
  if (!anyFirstByte || !mapper::InDataRange(0, r.inData2Low, r.inData2High)) return types;
  for (const mapper::MessageType& row : mapper::typeKeywords) {
    if (row.hasSecondByte || !mapper::TypeFits(r, row.value)) continue;
    types.push_back(&row);
  }
  return types;
}

// "a Program Change" or "a Program Change and a Channel Pressure".
std::string TypeWords(const std::vector<const mapper::MessageType*>& types) {
  std::string words;
  for (size_t i = 0; i < types.size(); ++i) {
    words += (i == 0                  ? ""
              : i + 1 == types.size() ? " and "
                                      : ", ") +
             std::string("a ") + types[i]->words;
  }
  return words;
}

// A Program Change and a Channel Pressure have no second byte: the module
// reads it as 0, so a byte sent from it unscaled is always 0. As the velocity
// of a Note On that sounds no note at all; most often the routing mark points
// the wrong way. `ins` are the types caught that the rule sends as `sentType`.
void FindMissingSecondByteOf(const RuleRecord& record,
                             const std::vector<const mapper::MessageType*>& ins, int32_t sentType,
                             std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  const mapper::MessageType* sent = mapper::FindMessageType(sentType);
  if (!sent) return;
  const bool byWildcard = r.inType == kWildcard;
  const std::string first = ins.size() == 1 ? ins[0]->first.one : "first byte";
  const auto marked = [&](char mark) { return r.routeMark1 == mark || r.routeMark2 == mark; };
  const int markField = r.routeMark1 == mapper::kRouteSecondToFirst ? 14 : 15;
  std::string reads = "the module reads 0";
  if (byWildcard) {
    // What the module does with one of them, by the engine's own rewriting.
    const RuleTable table({r}, 0);
    const ChannelMessage example{ins.back()->value,
                                 r.inChannel >= 0 && r.inChannel <= 15 ? r.inChannel : 0, 64, 0};
    if (table.Catches(0, example)) {
      reads += ": " + MessageBytes(Packed(example)) + " becomes " +
               MessageBytes(table.Rewrite(0, example));
    }
  }
  const std::string none = byWildcard ? "* in field 2 catches " + TypeWords(ins) + ", which " +
                                            (ins.size() == 1 ? "has" : "have") +
                                            " no second byte (" + reads + ")"
                                      : TypeWords(ins) + " has no second byte (" + reads + ")";
  const std::string everyType =
      byWildcard ? " (for every type that * catches; or name the type in field 2)" : "";
  if (marked(mapper::kRouteSecondToFirst) &&
      (r.outData1Low == kWildcard || r.outData1High == kWildcard)) {
    std::string text = "< takes the " + std::string(sent->first.one) +
                       " sent from the incoming second byte, and " + none + ", so it is always " +
                       sent->first.one + " " + std::to_string(mapper::TypedOffset(sentType, 1)) +
                       "; write ";
    Warning warning{Trap::MissingSecondByte, markField, ""};
    if (sent->hasSecondByte) {
      text += "> instead to send the " + first + " as the " + sent->second.one + ", or ";
      warning.remedies.push_back(RewriteThisRule(WithField(record, markField, ">")));
    }
    text += "no mark in field " + std::to_string(markField) + " to pass the " + first + " on" +
            everyType;
    warning.remedies.push_back(RewriteThisRule(WithField(record, markField, "")));
    warning.text = text;
    found.push_back(std::move(warning));
  }
  if (!sent->hasSecondByte || marked(mapper::kRouteFirstToSecond)) return;
  if (r.outData2Low != kWildcard && r.outData2High != kWildcard) return;
  std::string text = std::string("the ") + sent->second.one +
                     " sent is the incoming second byte, and " + none + ", so it is always 0";
  if (sentType == mapper::kTypeNoteOn)
    text += ": a Note On with velocity 0 ends a note and sounds none";
  // A < that feeds nothing but this byte's loss was most likely meant as >.
  const bool markPointsBack = marked(mapper::kRouteSecondToFirst);
  const std::string example = sentType == mapper::kTypeNoteOn ? " (as 100,100)" : "";
  Remedy constant;
  if (sentType == mapper::kTypeNoteOn) {
    RuleRecord loud = record;
    loud.fields[11].text = "100";
    loud.fields[12].text = "100";
    constant = RewriteThisRule(WithField(loud, 13, loud.Field(13)));
  }
  const int arrowField = markPointsBack ? markField : record.FieldCount() >= 14 ? 15 : 14;
  const Remedy arrow = RewriteThisRule(WithField(record, arrowField, ">"));
  Warning warning{Trap::MissingSecondByte, 0, ""};
  if (markPointsBack) {
    text += "; write > instead of < in field " + std::to_string(markField) + " to send the " +
            first + " as the " + sent->second.one + ", or a " + sent->second.one +
            " in fields 12 and 13" + example;
    warning.remedies.push_back(arrow);
    if (!constant.empty()) warning.remedies.push_back(constant);
  } else {
    text += std::string("; write a ") + sent->second.one + " in fields 12 and 13" + example +
            ", or > in field 14 to send the " + first + " as the " + sent->second.one;
    if (!constant.empty()) warning.remedies.push_back(constant);
    if (record.FieldCount() == 13) warning.remedies.push_back(arrow);
  }
  warning.text = text + everyType;
  warning.field = markPointsBack ? markField : r.outData2Low == kWildcard ? 12 : 13;
  found.push_back(std::move(warning));
}

void FindMissingSecondByte(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (r.outType == mapper::kTypeDiscard) return;
  const std::vector<const mapper::MessageType*> caught = CaughtWithoutSecondByte(r);
  // One warning for the types sent alike, in the table's order.
  std::vector<int32_t> told;
  for (const mapper::MessageType* in : caught) {
    const int32_t sentType = mapper::SentType(r, in->value);
    if (std::find(told.begin(), told.end(), sentType) != told.end()) continue;
    told.push_back(sentType);
    std::vector<const mapper::MessageType*> alike;
    for (const mapper::MessageType* other : caught) {
      if (mapper::SentType(r, other->value) == sentType) alike.push_back(other);
    }
    FindMissingSecondByteOf(record, alike, sentType, found);
  }
}

// The remedies of the warnings that a byte is sent from a second byte the type
// does not have: the mark that feeds it turned the other way or taken away,
// or the byte written out (a velocity that sounds, for a Note On).
void AddMissingSecondByteRemedies(const RuleRecord& record, std::vector<Warning>& warnings) {
  const MappingRule& r = record.rule;
  const int count = record.FieldCount();
  std::vector<Remedy> remedies;
  for (const int field : {14, 15}) {
    if (count < field || record.Field(field) != "<") continue;
    remedies.push_back(Writing(record, {{field, ">"}}));
    std::string withoutMark = FirstFields(record.text, 13);
    if (field == 14 && count >= 15) withoutMark += "," + record.Field(15);
    remedies.push_back(RewriteThisRule(withoutMark));
  }
  if (mapper::SentType(r, r.inType) == mapper::kTypeNoteOn)
    remedies.push_back(Writing(record, {{12, "100"}, {13, "100"}}));
  if (count == 13) remedies.push_back(RewriteThisRule(record.text + ",>"));
  for (Warning& w : warnings) {
    if (w.trap == Trap::MissingSecondByte && w.remedies.empty()) w.remedies = remedies;
  }
}

}  // namespace

RuleTraps FindRuleTraps(const RuleRecord& record) {
  RuleTraps found;
  TrapList traps(found.warnings);
  const int count = record.FieldCount();
  if (count == 0) return found;

  found.inert = !record.read;
  if (!record.fits) {
    traps.Add(
        Trap::TextTooLong, 0,
        "the text is " + std::to_string(std::strlen(record.text.c_str())) +
            " characters long: the module takes at most 127 and clears the rule; write it shorter");
  } else {
    FindEmptyFields(record, traps);
    if (count < mapper::kRequiredRuleFields) {
      std::string why = "only " + std::to_string(count) + (count == 1 ? " field" : " fields") +
                        ": the module needs " + std::to_string(mapper::kRequiredRuleFields) +
                        " and clears the rule";
      std::string completed = record.text;
      if (record.text.find(';') != std::string::npos) {
        why += "; fields are separated by commas, not semicolons: write , for each ;";
        std::replace(completed.begin(), completed.end(), ';', ',');
      } else if (count >= 9 && record.fields[8].keyword == mapper::kTypeDiscard) {
        why += "; a Discard rule needs fields 10 to 13 too: write ,*,*,*,* at its end";
      } else {
        why += "; write all 13 fields, * where any value will do";
      }
      if (completed == record.text) {
        for (int field = count; field < mapper::kRequiredRuleFields; ++field) completed += ",*";
      }
      traps.Add(Trap::TooFewFields, count + 1, why, {RewriteThisRule(completed)});
    }
    FindKeywordSpaces(record, traps);
  }
  if (found.inert) {
    found.whyInert = WhyCleared(record);
    return found;
  }
  FindNonNumbers(record, traps);
  FindChannelsOutside(record, traps);
  FindDataOutside(record, traps);
  FindEmptyRanges(record, traps);
  FindOtherFields(record, traps);
  FindMissingSecondByte(record, found.warnings);
  AddMissingSecondByteRemedies(record, found.warnings);
  FindBendRestMoves(record, found.warnings);
  found.warnings.insert(found.warnings.end(), record.slips.begin(), record.slips.end());
  return found;
}

}  // namespace rulecheck
