/*
 * Makes random rule texts by drawing thirteen comma-separated fields one after another and adding
 * a mark behind them. All draws come from the one seeded generator, so the same seed and the same
 * calls give the same sets, and one draw more or less changes whatever follows. Mutated splits a
 * rule with FieldsOf and puts it together again with Joined.
 */
#include "benchmarks/worst_case/random_rule_sets.h"

#include <array>
#include <sstream>

namespace hunter {
namespace {

constexpr std::array kCaughtTypes = {"*", "NoteOn", "NoteOff", "Ctrl", "ProgChg", "PitchB"};
constexpr std::array kSentTypes = {"*",       "NoteOn", "NoteOff", "Ctrl",
                                   "ProgChg", "PitchB", "Discard"};
constexpr std::array kMarks = {"", ",<", ",>", ",<,>", ",>,<"};
constexpr int kFields = 13;

// The first field must not be empty: a comma goes in only once the text holds something.
std::string Joined(const std::vector<std::string>& fields) {
  std::string rule;
  for (const std::string& field : fields) {
    if (!rule.empty()) rule.push_back(',');
    rule.append(field);
  }
  return rule;
}

}  // namespace

std::string RuleSetGenerator::Field(int index) {
  const auto number = [&](int wildcardPercent) -> std::string {
    if (Chance(wildcardPercent)) return "*";
    // Half the odd values are 128 to 327, half are 0 down to -19. At 60 percent wildcards, 2
    // fields in 100 come out odd and 38 plain.
    if (Chance(5)) return std::to_string(Chance(50) ? 128 + Below(200) : -Below(20));
    return std::to_string(Below(128));
  };
  const auto channel = [&]() -> std::string {
    if (Chance(55)) return "*";
    if (Chance(3)) return std::to_string(Chance(50) ? 17 + Below(300) : 0);
    return std::to_string(1 + Below(16));
  };
  switch (index) {
    case 0:
    case 7:
      return channel();
    case 1:
      return kCaughtTypes[Below(kCaughtTypes.size())];
    case 6:
      return Chance(50) ? "y" : "n";
    case 8:
      return kSentTypes[Below(kSentTypes.size())];
    default:
      return number(index < 7 ? 60 : 55);
  }
}

std::string RuleSetGenerator::Rule() {
  std::vector<std::string> fields;
  for (int i = 0; i < kFields; ++i) fields.push_back(Field(i));
  return Joined(fields) + kMarks[Below(kMarks.size())];
}

RuleSet RuleSetGenerator::Set(int rules) {
  RuleSet set;
  for (int k = 0; k < rules; ++k) set.push_back(Rule());
  return set;
}

RuleSet RuleSetGenerator::VelocitySplits(int rules) {
  RuleSet set;
  for (int k = 0; k < rules; ++k) {
    const int low = Below(64);
    // low is at most 63, so Below gets at least 33 and high lies from low + 32 to 127: a low of 63
    // gives 95 to 127.
    const int high = low + 32 + Below(128 - low - 32);
    const int noteLow = Below(48);
    const int noteHigh = 80 + Below(48);
    set.push_back("*,*,*,*," + std::to_string(low) + "," + std::to_string(high) + ",y," +
                  std::to_string(1 + k % 16) + (k % 2 == 0 ? ",NoteOn," : ",NoteOff,") +
                  std::to_string(noteLow) + "," + std::to_string(noteHigh) + ",*,*");
  }
  return set;
}

RuleSet RuleSetGenerator::Mutated(const RuleSet& set) {
  RuleSet changed = set;
  if (changed.size() < 10 && Chance(20)) {
    changed.push_back(Rule());
    return changed;
  }
  std::string& rule = changed[Below(changed.size())];
  if (Chance(10)) {
    rule = Rule();
    return changed;
  }
  std::vector<std::string> fields = FieldsOf(rule);
  const int index = Below(kFields + 1);
  std::string text;
  if (index == kFields) {
    // Marks stand behind the thirteenth field as extra fields; the old ones are cut off here, or
    // the new mark would be added to them.
    fields.resize(kFields);
    text = kMarks[Below(kMarks.size())];
  } else {
    fields[index] = Field(index);
  }
  rule = Joined(fields) + text;
  return changed;
}

// An empty field between commas is kept, but none is made after a closing comma: "a,,b," gives
// three fields.
std::vector<std::string> FieldsOf(const std::string& rule) {
  std::vector<std::string> fields;
  std::stringstream in(rule);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

}  // namespace hunter
