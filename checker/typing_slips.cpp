/*
 * Finds rules that can be read but probably do something other than what was typed for: a + taken
 * as a relative change, a number next to a *, a note range that stretches instead of shifting, and
 * program numbers taken as raw bytes. FindTypingSlips passes one parsed record through four
 * independent checks, which append to the same list of warnings. Each check compares the stored
 * rule with the typed fields, explains the result with numbers from the rule and, where it can,
 * attaches rewritten rules as remedies.
 */
#include "checker/typing_slips.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "checker/advice.h"
#include "checker/rule_fields.h"
#include "checker/trap_wording.h"
#include "mapper/message_types.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// The fields up to 13 that hold numbers. Fields 2 and 9 take a type keyword and field 7 takes y or
// n, so a + there is not a number slip.
constexpr int kNumberFields[] = {1, 3, 4, 5, 6, 8, 10, 11, 12, 13};

// True when a caught note number feeds the note number sent. Types are compared by the name of
// their first byte, so every type whose first byte is called "note" counts, not just Note On. A
// type without a table row gives false, and so does a route that fills the first byte from the
// incoming second one.
bool SendsAndCatchesNotes(const MappingRule& r) {
  const mapper::MessageType* in = mapper::FindMessageType(r.inType);
  const mapper::MessageType* out = mapper::FindMessageType(mapper::SentType(r, r.inType));
  return in && out && !mapper::SourceOfByte(r, 1).fromSecond &&
         std::strcmp(in->first.one, "note") == 0 && std::strcmp(out->first.one, "note") == 0;
}

void FindPlusSigns(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  // Remembers where this check's warnings begin, so that the loop at the end does not touch those
  // already in the list.
  const size_t from = found.size();
  std::vector<std::pair<int, std::string>> plainFields;
  for (const int field : kNumberFields) {
    const std::string number = Trimmed(record.Field(field));
    // A digit must follow the +, so a lone + is passed over. The cast is needed because
    // std::isdigit is undefined for negative char values.
    if (number.size() < 2 || number[0] != '+' ||
        !std::isdigit(static_cast<unsigned char>(number[1])))
      continue;
    const std::string plain = std::to_string(record.fields[field - 1].number);
    std::string text = Quoted(record.Field(field)) + " is read as the plain number " + plain +
                       ", not as a change by " + plain + "; write " + plain;
    // Fields 10 and 11 set the range of the first byte sent. In a rule that turns notes into
    // notes, a + there suggests a wish to transpose, hence the pointer to the recipe.
    if ((field == 10 || field == 11) && SendsAndCatchesNotes(r)) {
      text += std::string(" (to move notes up or down, see the recipe \"") + kTransposeRecipe +
              "\" in the guide)";
    }
    found.push_back({Finding::PlusSign, field, text, {Writing(record, {{field, plain}})}});
    plainFields.emplace_back(field, plain);
  }
  // Every + of the rule at once: one alone leaves the others.
  if (plainFields.size() > 1) {
    // The combined rewrite goes in front of each warning's own. With +12 in fields 10 and 11 there
    // are two warnings, and the first remedy of either one clears both signs.
    for (size_t i = from; i < found.size(); ++i)
      found[i].remedies.insert(found[i].remedies.begin(), Writing(record, plainFields));
  }
}

// An output range with * at one end passes the byte on unscaled, so the number
// at the other end does nothing.
void FindNumbersBesideWildcards(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (r.outType == mapper::kTypeDiscard) return;
  struct Range {
    int lowField;
    int32_t low;
    int32_t high;
    int position;
  };
  for (const Range range :
       {Range{10, r.outData1Low, r.outData1High, 1}, Range{12, r.outData2Low, r.outData2High, 2}}) {
    // Equal answers mean that both ends are numbers or both are *, and neither mixes the two. Past
    // this line exactly one end is a number.
    if ((range.low == kWildcard) == (range.high == kWildcard)) continue;
    const bool lowIsNumber = range.high == kWildcard;
    const int numberField = lowIsNumber ? range.lowField : range.lowField + 1;
    const int starField = lowIsNumber ? range.lowField + 1 : range.lowField;
    const std::string byte =
        mapper::NameOfDataByte(mapper::SentType(r, r.inType), range.position).one;
    const int32_t number = lowIsNumber ? range.low : range.high;
    // The number as typed: with * in field 9 the parser counts no byte from 1.
    const int32_t offset = mapper::TypedOffset(r.outType, range.position);
    // Adding the offset turns the stored value back into the typed one: where the byte counts from
    // 1, a stored 11 is shown as 12.
    const int32_t shown = number + offset;
    const int low = range.lowField;
    // The offset doubles as the lowest number that can be typed, so it serves as the low end of
    // the scaling remedy. Both "*,100" and "100,*" are offered "*,*" or, for a byte counted from
    // 0, "0,100".
    found.push_back(
        {Finding::NumberBesideWildcard,
         numberField,
         std::to_string(shown) + " is ignored: with * in field " + std::to_string(starField) +
             " the module sends the " + byte + " unscaled; write * in both fields to pass it on, " +
             "or a number in both to scale it (as " + std::to_string(offset) + "," +
             std::to_string(shown) + ")",
         {Writing(record, {{low, "*"}, {low + 1, "*"}}),
          Writing(record, {{low, std::to_string(offset)}, {low + 1, std::to_string(shown)}})}});
  }
}

// A note range scaled onto one of another size moves each note by a different
// amount: a rescale, where the same size both sides would be a transpose.
void FindNoteRescales(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (r.outType == mapper::kTypeDiscard || !SendsAndCatchesNotes(r)) return;
  const int32_t low = r.outData1Low;
  const int32_t high = r.outData1High;
  // A * at either end switches scaling off, and equal ends send a constant, so neither case
  // stretches a range.
  if (low == kWildcard || high == kWildcard || low == high) return;
  if (r.inData1Low == r.inData1High && r.inData1Low != kWildcard) return;  // one note: a constant
  // A * on the input side stands for the end of the data range, 0 or 127. The 64-bit type keeps
  // the subtractions below from overflowing when a typed number is far out of range.
  const int64_t a = r.inData1Low == kWildcard ? 0 : r.inData1Low;
  const int64_t b = r.inData1High == kWildcard ? 127 : r.inData1High;
  // Equal widths are a true transpose: 36 to 59 onto 48 to 71 spans 23 on both sides and gives no
  // warning.
  if (a >= b || low > high || high - static_cast<int64_t>(low) == b - a)
    return;  // inversions are meant
  // The stored bounds are passed on with their wildcards, not as a and b, so the numbers in the
  // text come from the scaling function's own handling of them.
  const auto scaled = [&](int64_t x) {
    return mapper::ScaleDataByte(static_cast<int32_t>(x), r.inData1Low, r.inData1High, low, high);
  };
  // Note 60 is the example when the range holds it; otherwise the midpoint is used, so the example
  // always lies between a and b.
  const int64_t middle = a <= 60 && 60 <= b ? 60 : (a + b) / 2;
  const auto gives = [&](int64_t x) {
    return std::to_string(x) + " gives " + std::to_string(scaled(x));
  };
  std::string text = "notes " + std::to_string(a) + " to " + std::to_string(b) + " scaled onto " +
                     std::to_string(low) + " to " + std::to_string(high) +
                     " is a rescale, not a transpose: " + gives(a) + ", " + gives(middle) +
                     " (a shift of " + std::to_string(scaled(middle) - middle) + "), " + gives(b);
  // The shift that one end shows is most likely the one meant.
  const int64_t shift = low != a ? low - a : high - b;
  // Trims the input range so that both it and its shifted copy stay within 0 to 127. For * scaled
  // onto 12 to 127 the shift is 12, from is 0 and to is 115, so the advice is 0,115 onto 12,127.
  const int64_t from = std::max(a, -shift);
  const int64_t to = std::min(b, 127 - shift);
  std::vector<Remedy> remedies;
  // Bounds far out of range can leave no note to move, as with a shift of 200; the warning then
  // goes out without a remedy.
  if (from <= to) {
    text += "; to move every note by " + std::to_string(shift) +
            ", give both ranges the same size: write " + std::to_string(from) + "," +
            std::to_string(to) + " in fields 3 and 4 and " + std::to_string(from + shift) + "," +
            std::to_string(to + shift) + " in fields 10 and 11, as in the recipe \"" +
            kTransposeRecipe + "\" in the guide";
    // All four fields are rewritten together, because changing one range alone would leave the
    // sizes unequal.
    remedies.push_back(Writing(record, {{3, std::to_string(from)},
                                        {4, std::to_string(to)},
                                        {10, std::to_string(from + shift)},
                                        {11, std::to_string(to + shift)}}));
  }
  found.push_back({Finding::NoteRescale, 10, text, remedies});
}

// With * in field 9 the module sends the incoming type but reads fields 10 and
// 11 as bytes, not counted from 1 the way the caught programs are: typed 11
// sends program 12.
void FindProgramsAsBytes(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  // Only a * in field 9 combined with a caught type counted from 1 can cause this mismatch; an
  // offset of 0 means that typed numbers and bytes agree.
  if (r.outType != kWildcard || mapper::TypedOffset(r.inType, 1) == 0) return;
  if (r.outData1Low == kWildcard || r.outData1High == kWildcard) return;
  const mapper::MessageType* type = mapper::FindMessageType(r.inType);
  // The advice is to name the type in field 9, which cannot be done for a type without a keyword.
  if (!type || !type->keyword) return;
  const auto sends = [&](int32_t typed) {
    return std::to_string(typed) + " sends " + type->first.one + " " + std::to_string(typed + 1);
  };
  std::string text = "with * here the module takes fields 10 and 11 as data bytes, not as " +
                     std::string(type->first.many) + " numbered from 1: " + sends(r.outData1Low);
  // Equal ends send one constant program, so a second example would repeat the first.
  if (r.outData1High != r.outData1Low) text += ", " + sends(r.outData1High);
  text += std::string("; write ") + type->keyword + " in field 9, so that " +
          std::to_string(r.outData1Low) + " sends " + type->first.one + " " +
          std::to_string(r.outData1Low);
  // The warning sits on field 9 although the numbers are in 10 and 11: naming the type there
  // changes how they are read, and they can stay as typed.
  found.push_back({Finding::ProgramAsByte, 9, text, {Writing(record, {{9, type->keyword}})}});
}

}  // namespace

// The order of the calls sets the order of the warnings, as each check appends at the end of the
// list.
void FindTypingSlips(const RuleRecord& record, std::vector<Warning>& found) {
  FindPlusSigns(record, found);
  FindNumbersBesideWildcards(record, found);
  FindNoteRescales(record, found);
  FindProgramsAsBytes(record, found);
}

}  // namespace rulecheck
