// Random rule texts for the worst-case hunter: every field the parser reads,
// with the values users type most often and, now and then, the odd ones
// (channels beyond 16, data values beyond 127 or below 0) whose sends spill
// into the next byte.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace hunter {

using RuleSet = std::vector<std::string>;

class RuleSetGenerator {
 public:
  explicit RuleSetGenerator(uint32_t seed) : m_random(seed) {}

  std::string Rule();
  RuleSet Set(int rules);
  // Rules of type * split by overlapping velocity ranges, each sending to a
  // channel of its own, Note On and Note Off by turns, with the note range
  // rescaled: the shape that makes the note search meet the most places.
  RuleSet VelocitySplits(int rules);
  // The set with one field of one rule typed anew, or, below ten rules, now
  // and then a rule more.
  RuleSet Mutated(const RuleSet& set);

 private:
  std::string Field(int index);
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
  bool Chance(int percent) { return Below(100) < percent; }

  std::mt19937 m_random;
};

// The fields of a rule text, split at its commas.
std::vector<std::string> FieldsOf(const std::string& rule);

}  // namespace hunter
