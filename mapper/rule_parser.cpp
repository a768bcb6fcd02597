/*
 * Turns a rule pin's text into a MappingRule. ReadRuleText copies the text to a local buffer,
 * splits it into fields and reads them by position into a working copy, which replaces the
 * caller's rule only when the whole text is good. The kMessageTypes row found for a type keyword
 * also decides how that side's first data byte is counted. GiveRuleText adds the clearing of the
 * rule on failure.
 */
#include "mapper/rule_parser.h"

#include "mapper/field_splitter.h"

namespace mapper {
namespace {

char LowerCase(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* text, const char* word) noexcept {
  for (; *text && *word; ++text, ++word) {
    if (LowerCase(*text) != LowerCase(*word)) return false;
  }
  // The loop stops at the first terminator, so both texts must end here: "Note" against "NoteOn"
  // compares the terminator with 'O' and fails.
  return *text == *word;
}

bool IsWhiteSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsRouteMark(const char* field) noexcept {
  return (field[0] == kRouteFirstToSecond || field[0] == kRouteSecondToFirst) && field[1] == '\0';
}

// Users type channels 1-16 and program numbers 1-128; rules store them 0-based.
// In unsigned arithmetic, so that a typed -2147483648 wraps instead of overflowing.
int32_t CountFromZero(int32_t typed) noexcept {
  // The wildcard must stay 129 to be recognised later. Other numbers drop by one: channel 16 is
  // stored as 15, and a typed 0 becomes -1.
  return typed == kWildcard ? typed : static_cast<int32_t>(static_cast<uint32_t>(typed) - 1u);
}

int32_t ReadChannel(const char* field) noexcept { return CountFromZero(ParseNumberField(field)); }

int32_t ReadFirstDataBound(const char* field, const MessageType& type) noexcept {
  const int32_t typed = ParseNumberField(field);
  return type.firstCountsFromOne ? CountFromZero(typed) : typed;
}

// Copies the text with its terminator. Reads no byte past the terminator and
// writes none past the buffer; false when the text does not fit.
bool CopyRuleText(const char* text, char (&buffer)[kRuleTextCapacity]) noexcept {
  if (!text) {
    buffer[0] = '\0';
    return true;
  }
  // 127 characters and the terminator just fit. On false the buffer has no terminator, so the
  // caller must not read it.
  for (size_t i = 0; i < kRuleTextCapacity; ++i) {
    buffer[i] = text[i];
    if (text[i] == '\0') return true;
  }
  return false;
}

}  // namespace

int32_t ParseNumberField(const char* text) noexcept {
  if (!text) return 0;
  // Only a lone star counts: "*5" falls through, meets no digit and gives 0.
  if (text[0] == '*' && text[1] == '\0') return kWildcard;
  while (IsWhiteSpace(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // Unsigned, so that too many digits wrap with a defined result: 4294967297 gives 1.
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    value = value * 10u + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

const MessageType* FindTypeKeyword(const char* text) noexcept {
  if (!text) return nullptr;
  for (const MessageType& row : kMessageTypes) {
    // Rows without a keyword hold null, which must not reach the comparison.
    if (row.keyword && EqualsIgnoringCase(text, row.keyword)) return &row;
  }
  return nullptr;
}

int32_t LookupTypeKeyword(const char* text) noexcept {
  const MessageType* row = FindTypeKeyword(text);
  // 0 would not do for "not found", since it is the value of Discard.
  return row ? row->value : -1;
}

bool ReadRuleText(const char* text, MappingRule& rule) noexcept {
  char buffer[kRuleTextCapacity];
  if (!CopyRuleText(text, buffer)) return false;

  FieldSplitter splitter(buffer);
  const char* field[kReadRuleFields] = {};
  int count = 0;
  while (count < kReadRuleFields && (field[count] = splitter.Next())) ++count;
  if (count < kRequiredRuleFields) return false;

  // Starts from the old rule only for passThrough, which field 7 may leave alone; every other
  // member is overwritten below.
  MappingRule parsed = rule;
  parsed.inChannel = ReadChannel(field[0]);
  const MessageType* inType = FindTypeKeyword(field[1]);
  if (!inType) return false;
  parsed.inType = inType->value;
  parsed.inData1Low = ReadFirstDataBound(field[2], *inType);
  parsed.inData1High = ReadFirstDataBound(field[3], *inType);
  parsed.inData2Low = ParseNumberField(field[4]);
  parsed.inData2High = ParseNumberField(field[5]);
  if (EqualsIgnoringCase(field[6], "y")) {
    parsed.passThrough = kPassYes;
  } else if (EqualsIgnoringCase(field[6], "n")) {
    parsed.passThrough = kPassNo;
  }
  parsed.outChannel = ReadChannel(field[7]);
  const MessageType* outType = FindTypeKeyword(field[8]);
  if (!outType) return false;
  parsed.outType = outType->value;
  // Counted by the output type, whatever the input type is: a 5 typed here is stored as 4 for
  // ProgChg but as 5 for NoteOn.
  parsed.outData1Low = ReadFirstDataBound(field[9], *outType);
  parsed.outData1High = ReadFirstDataBound(field[10], *outType);
  parsed.outData2Low = ParseNumberField(field[11]);
  parsed.outData2High = ParseNumberField(field[12]);

  // A second mark counts only behind a valid first one.
  const bool firstMark = count > 13 && IsRouteMark(field[13]);
  const bool secondMark = firstMark && count > 14 && IsRouteMark(field[14]);
  parsed.routeMark1 = firstMark ? field[13][0] : '\0';
  parsed.routeMark2 = secondMark ? field[14][0] : '\0';

  // The only write to the caller's rule, after the last check that can fail.
  rule = parsed;
  return true;
}

bool GiveRuleText(const char* text, MappingRule& rule) noexcept {
  if (ReadRuleText(text, rule)) return true;
  // Clears passThrough as well, so the next text inherits nothing from the rule lost here.
  rule = MappingRule{};
  return false;
}

}  // namespace mapper
