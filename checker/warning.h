// A warning about a rule: its kind (a trap of the rule's text, or a finding
// across rules), which field, and what the module does instead of what the
// author probably meant. A new kind is a row of Finding.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rulecheck {

enum class Finding {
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

// The rule a trap of one rule's text stands for, before the report knows its
// number: the report puts the rule's own number in its place.
inline constexpr int kThisRule = -1;

// One way to follow a warning's advice: rule texts put in the place of one
// rule. `texts` empty removes the rule; two texts or more insert the later
// ones after it. Rules are numbered as they stand before the change.
struct RuleChange {
  int rule;  // 0 for Rule 1, or kThisRule
  std::vector<std::string> texts;
  bool operator==(const RuleChange&) const = default;
};
using Remedy = std::vector<RuleChange>;

// The remedy that writes `text` in the place of the warned rule.
inline Remedy RewriteThisRule(std::string text) { return {{kThisRule, {std::move(text)}}}; }

// The advice as the set of rules it leads to, which the checker has run.
struct Advice {
  std::vector<std::string> set;  // every pin's text after the change, Rule 1 first; "" empty
  bool clean = false;            // that set has no trap
  std::string cost;              // where no candidate is clean: what the nearest still does
};

struct Warning {
  Finding finding;
  int field;  // 1 to 15 as the module counts them; 0 for the rule as a whole
  std::string text;
  // Where the warning advises a change: the changes it could mean, the most
  // likely first. The report runs each and keeps the first clean one, or
  // the nearest, as `advice`.
  std::vector<Remedy> remedies = {};
  std::optional<Advice> advice = {};
};

}  // namespace rulecheck
