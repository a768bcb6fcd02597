// A trap in a rule: which field, and what the module does instead of what the
// author probably meant.
#pragma once

#include <string>

namespace rulecheck {

enum class Trap {
  TextTooLong,
  TooFewFields,
  EmptyField,  // two commas in a row, or a comma at an end
  KeywordSpace,
  InputDiscard,
  NotANumber,
  ChannelOutside,
  DataOutside,
  ProgramNumbering,
  LowAboveHigh,
  NeitherYesNorNo,
  NotAMark,
  IgnoredFields,
  PlusSign,
  NumberBesideWildcard,  // in an output range, where * at the other end passes the byte on
  NoteRescale,           // an output note range of another size than the input range
  ProgramAsByte,         // * in field 9 sends the programs of fields 10 and 11 one higher
  MissingSecondByte,     // a byte sent from the second byte of a type that has none
  NeverReached,          // no message reaches the rule and fires it
  PartlyTaken,           // earlier rules stop some of the messages it catches
  HangingNotes,
  BendRestMoved,  // a Pitch Bend rule sends the bend at rest (8192) as another value
};

struct Warning {
  Trap trap;
  int field;  // 1 to 15 as the module counts them; 0 for the rule as a whole
  std::string text;
};

}  // namespace rulecheck
