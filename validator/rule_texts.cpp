/*
 * Builds a rule as a list of text fields, joins them with commas, and now and then damages the
 * result. The helpers already mix odd values into single fields, while RuleText breaks the
 * structure: a missing field, a short list, extra commas, a long tail or a cut end. These steps
 * are drawn independently, so one text can carry several kinds of damage.
 */
#include "validator/rule_texts.h"

#include <cctype>
#include <vector>

#include "mapper/message_types.h"

namespace validator {
namespace {

// One draw settles the word's style: 1 is lower case, 2 upper case, 3 lowers each letter on its
// own draw, and 0, 4 and 5 leave the table's spelling.
std::string Cased(Choices& choices, std::string word) {
  const uint32_t how = choices.Below(6);
  for (char& c : word) {
    if (how == 1 || (how == 3 && choices.OneIn(2)))
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (how == 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return word;
}

// Every keyword of the mapper's type table; Discard only as an output type,
// where it means something.
std::vector<const char*> Keywords(bool output) {
  std::vector<const char*> keywords;
  for (const mapper::MessageType& row : mapper::kMessageTypes) {
    if (row.keyword && (output || row.value != mapper::kTypeDiscard))
      keywords.push_back(row.keyword);
  }
  return keywords;
}

std::string Keyword(Choices& choices, bool output) {
  static const std::vector<const char*> kInputKeywords = Keywords(false);
  static const std::vector<const char*> kOutputKeywords = Keywords(true);
  static const char* const kNearMisses[] = {"Note On", "NoteOnn", "Aftertouch", "PolyAT",
                                            " Ctrl",   "Ctrl ",   "",           "0x90"};
  if (choices.OneIn(12)) return kNearMisses[choices.Below(8)];
  const std::vector<const char*>& keywords = output ? kOutputKeywords : kInputKeywords;
  return Cased(choices, keywords[choices.Below(static_cast<uint32_t>(keywords.size()))]);
}

// Of 14 equal draws, three give "*", one a number that may lie far outside the range, one an odd
// text, and the other nine a number from low to high.
std::string Number(Choices& choices, int32_t low, int32_t high) {
  switch (choices.Below(14)) {
    case 0:
    case 1:
    case 2:
      return "*";
    case 3:
      return std::to_string(choices.Between(-300, 300));
    case 4: {
      static const char* const kOdd[] = {" 12", "+5",  "-0", "12abc", "x",   "99999999999",
                                         "129", "130", " *", "* ",    "\t7", "0"};
      return kOdd[choices.Below(12)];
    }
    default:
      return std::to_string(choices.Between(low, high));
  }
}

std::string Flag(Choices& choices) {
  static const char* const kFlags[] = {"y", "n", "Y", "N", "yes", "", "x"};
  // Order matters in the table: five times in six only the first four entries can be drawn. Mark
  // works the same way with its first two.
  return kFlags[choices.Below(choices.OneIn(6) ? 7 : 4)];
}

std::string Mark(Choices& choices) {
  static const char* const kMarks[] = {">", "<", ">>", "=", " >"};
  return kMarks[choices.Below(choices.OneIn(5) ? 5 : 2)];
}

}  // namespace

std::string RuleText(Choices& choices) {
  if (choices.OneIn(20)) return "";
  // A braced list is evaluated left to right, so the fields use up choices in the order they are
  // written.
  std::vector<std::string> fields = {
      Number(choices, 1, 16),  Keyword(choices, false), Number(choices, 0, 127),
      Number(choices, 0, 127), Number(choices, 0, 127), Number(choices, 0, 127),
      Flag(choices),           Number(choices, 1, 16),  Keyword(choices, true),
      Number(choices, 0, 127), Number(choices, 0, 127), Number(choices, 0, 127),
      Number(choices, 0, 127)};
  // Up to three marks follow the 13 fields, so there are 13 to 16 before any are removed.
  const uint32_t marks = choices.Below(4);
  for (uint32_t i = 0; i < marks; ++i) fields.push_back(Mark(choices));
  if (choices.OneIn(8))
    fields.erase(fields.begin() + choices.Below(static_cast<uint32_t>(fields.size())));
  // The new size is below the old one, so at least one field goes, and possibly all of them.
  if (choices.OneIn(10)) fields.resize(choices.Below(static_cast<uint32_t>(fields.size())));

  std::string text = choices.OneIn(10) ? "," : "";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += choices.OneIn(15) ? ",," : ",";
    text += fields[i];
  }
  if (choices.OneIn(10)) text += ",";
  // Adds 120 to 159 commas or sevens: either many empty fields or one very long last one.
  if (choices.OneIn(25)) text += std::string(120 + choices.Below(40), choices.OneIn(2) ? ',' : '7');
  // The emptiness test keeps Below from being asked for a choice among zero.
  if (choices.OneIn(30) && !text.empty())
    text.resize(choices.Below(static_cast<uint32_t>(text.size())));
  return text;
}

}  // namespace validator
