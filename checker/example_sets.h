// The search behind rules by example (checker/rule_by_example.h), for its
// files only: what each pair wants of the rules, the groups of pairs that one
// run of rules serves (example_sets.cpp, example_fits.cpp), the rule texts of
// a set of groups, the fewest rules a set can have, and a set played and told
// in words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {
struct ExamplePair;
struct Report;
}  // namespace rulecheck

namespace rulecheck::examples {

// One data byte of a message wanted: a value, or the incoming byte carried
// (`from` 1 or 2, for an xx).
struct WantedByte {
  int value = 0;
  int from = 0;
};

struct WantedMessage {
  int status = 0;
  WantedByte data[3];  // data[1], data[2]
};

// What one incoming message wants: the messages rules send for it, and
// whether it then goes on itself. A pair, or one the search adds: the Note
// Off that ends a note a pair moves, a velocity 0 Note On, a key that stays.
struct Want {
  WantedMessage in;  // its data[b].from is b where the byte is any value
  std::vector<WantedMessage> sends;
  bool passes = false;   // the incoming message goes on after the sends
  int pair = -1;         // the pair it is, or came from
  bool added = false;    // added by the search, not typed
  bool reading = false;  // only there to widen a reading: grouped, never played
  // A pair that stays, read as a rule that sends it unchanged: joins a group
  // only where it fits that group's bytes; never played (the pair it copies is).
  int copyOf = -1;
  bool Stays() const { return passes && sends.empty(); }
  bool Drops() const { return !passes && sends.empty(); }
  bool Any(int b) const { return in.data[b].from != 0; }
};

// An inclusive range of a data byte caught.
struct Span {
  int low = 0, high = 127;
  bool Whole() const { return low == 0 && high == 127; }
  bool Holds(int v) const { return v >= low && v <= high; }
};

// How one sent data byte is made: from which incoming byte, and how.
struct ByteFit {
  enum Kind { None, Same, Constant, Line } kind = None;
  int source = 1;
  int outLow = 0, outHigh = 0;  // Constant: the value; Line: the ends sent
};

struct StepFit {
  int outType = 0;     // a keyword's value, or kWildcard for the incoming type
  int outChannel = 0;  // stored, or kWildcard for the incoming channel
  ByteFit bytes[3];    // bytes[1], bytes[2]
};

// Pairs that one run of rules serves, one rule a message sent.
struct Group {
  int id = -1;               // its place among the groups first built
  std::vector<int> members;  // indices of wants
  int type = 0;              // the incoming type; no keyword: the rule catches *
  int channel = -1;          // -1: every channel
  Span caught[3];            // caught[1], caught[2]
  bool fixed[3] = {};        // the range is the pairs' own and cannot widen
  std::vector<StepFit> steps;
  bool passes = false;
  bool drops = false;
  bool guard = false;  // passes what it catches on, unchanged, so that no later rule takes it
  std::string why;     // why its rules are there
};

// What a search may still spend, in steps. Each kind of step does a
// constant amount of work, so that no pair list costs more than
// kSteps × (the dearest step) plus the fixed part (checker/README.md):
// - a look: kLooksPerStep wants, groups, sends or sorted items compared, each
//   comparison of fixed size (at most 11 messages a want, 128 values a byte);
//   a dearer comparison is charged as several looks;
// - a fit: one want's one send, tried by the 4 routes of its bytes, each byte
//   in at most 3 passes (FitSteps): kStepsPerFit;
// - a message played through the module, at most ten rules, or the values
//   that tell its rules apart found (Telling): kStepsPerMessage; the module
//   loaded with at most ten rules: kStepsPerModule;
// - a rule's text, or its group's words, written: kStepsPerRule; a group made
//   (its vectors and fields): kStepsPerGroup.
// Every part of the search that grows with the pairs draws on it, and stops
// where it runs out: what it had then is never offered as checked.
struct Effort {
  static constexpr int64_t kSteps = 400'000;
  static constexpr int64_t kLooksPerStep = 8;
  static constexpr int64_t kStepsPerMessage = 32;
  static constexpr int64_t kStepsPerModule = 400;
  static constexpr int64_t kStepsPerFit = 8;
  static constexpr int64_t kStepsPerRule = 40;
  static constexpr int64_t kStepsPerGroup = 20;
  // A sort of n items is charged as n × kSortDepth looks: log2 of the most
  // items any sort here holds (3,840 sends: 384 wants of ten each) is below 12.
  static constexpr int64_t kSortDepth = 12;
  int64_t left = kSteps;
  bool Spend(int64_t steps) {
    left -= steps;
    return left >= 0;
  }
  // Looks at `items` things: items / kLooksPerStep + 1 steps.
  bool Look(size_t items) { return Spend(static_cast<int64_t>(items) / kLooksPerStep + 1); }
  bool Sort(size_t items) { return Look(items * static_cast<size_t>(kSortDepth)); }
  bool Out() const { return left < 0; }
};

// Whether a keyword names the incoming type: else only * catches it.
bool Keyworded(int type);

// Field 8 and 9 of the rule that sends `out` for `in`.
std::pair<int, int> StepFields(int in, int out);

// The simplest way each sent byte follows the incoming ones, for every step:
// unchanged before a constant before a line, no route mark before one
// (example_fits.cpp).
bool FitSteps(const std::vector<Want>& wants, Group& group, Effort& effort);

// Groups for the wants, in the order their rules go, guards among them.
// `mergeChannels`: pairs alike on several channels share rules with * in field 1.
std::vector<Group> BuildGroups(const std::vector<Want>& wants, bool mergeChannels, Effort& effort);

// The rules of the groups, and why each is there (example_rule_texts.cpp).
// Stops where the effort runs out.
void GroupRules(const std::vector<Group>& groups, std::vector<std::string>& rules,
                std::vector<std::string>& notes, Effort& effort);

// The fewest rules that any set serving the wants has, by an argument: the
// sends that pairwise no one rule can make (it sends one type and channel,
// or the incoming one's). At least the most sends of one want. Where the
// effort runs out, the sends found apart so far, still a lower bound
// (example_lower_bound.cpp).
int FewestRules(const std::vector<Want>& wants, std::vector<std::pair<int, int>>& apart,
                Effort& effort);

// ---- What the pairs want (example_wants.cpp) --------------------------------

inline int TypeOf(int status) { return status & 0xF0; }
inline int ChannelOf(int status) { return status & 0x0F; }

// A message of a pair as wanted: `any` has bit b for an xx in byte b, and
// `incomingAny` the incoming message's, whose byte such an xx carries.
WantedMessage Wanted(PackedMidi m, uint8_t any, uint8_t incomingAny);
// The message `w` is for the incoming bytes `d1`, `d2`.
PackedMidi Concrete(const WantedMessage& w, int d1, int d2);
// "90 3C 64 -> 91 3C 64", xx where the pair has it.
std::string PairText(const ExamplePair& pair);
// "IN -> OUT" of `w` for the incoming bytes `d1`, `d2`.
std::string WantText(const Want& w, int d1, int d2);
// Whether two incoming messages can be one: the same status and, byte by
// byte, the same value or an xx.
bool Overlap(const WantedMessage& a, const WantedMessage& b);
Want WantOf(const ExamplePair& pair, int index);
// At most 1,280 wants: 128 pairs and 256 readings (Alternatives), each with
// its Note Off and velocity 0 Note On, and a copy of each pair that stays.
std::vector<Want> Wants(const std::vector<ExamplePair>& pairs, const std::vector<int>& chosen,
                        const std::vector<ExamplePair>& readings, Effort& effort);

// ---- Playing (example_playing.cpp) ------------------------------------------

struct Played {
  std::vector<std::string> lines;
  std::vector<bool> sent;  // for each want: sent exactly
  bool exact = true;
  bool complete = true;  // every message was played, within the search's share
};

// What the module is to send for `w`, with the incoming bytes `d1`, `d2`.
std::vector<PackedMidi> Expected(const Want& w, int d1, int d2);
// Each want as the module sends it with `rules`: a line for its first
// message (a pair with xx at its lowest values) and for each that differs.
// A set not played in full, the search's steps running out, is not offered as checked.
Played Play(const std::vector<std::string>& rules, const std::vector<Want>& wants, Effort& effort,
            const std::vector<mapper::MappingRule>& before = {});
// The checker's warnings on a set, one a line.
std::vector<std::string> Traps(const Report& report);

// ---- Words (example_words.cpp) ----------------------------------------------

// "line 3" or "lines 2, 4 and 7": the lines of the pairs `indices`.
std::string Lines(const std::vector<ExamplePair>& pairs, const std::vector<int>& indices);
// The pairs of the group's wants, typed or `added` by the search.
std::vector<int> PairsOf(const Group& g, const std::vector<Want>& wants, bool added);
// "notes 55 to 127", "any note": a span of byte `b` of messages of `type`.
std::string Values(int type, int b, const Span& span);
std::string ChannelWords(int channel);
// Why each group's rules are there, and what each reads into the pairs.
void Explain(std::vector<Group>& groups, const std::vector<Want>& wants,
             const std::vector<ExamplePair>& pairs, std::vector<std::string>& assumed,
             Effort& effort);

}  // namespace rulecheck::examples
