// Rules by example: from pairs "this comes in, this goes out", a set of rules
// that sends exactly that, played through the module and checked by the
// checker; or, where no rule set can, the reason and the nearest set.
//
// A rule set is built from groups of pairs that one run of rules can serve:
// the same incoming type, the same number of messages sent, and bytes that
// each follow the incoming ones alike (unchanged, a constant, or one straight
// line). What a pair does not show is not taken: a byte is read wider than
// the pairs only where it is carried unchanged, and never over another pair's
// message; every such reading is said, and the wider ones are offered apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checker/rule_report.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// The most pairs one list may hold.
inline constexpr size_t kMostExamplePairs = 128;

struct ExamplePair {
  PackedMidi in = 0;
  std::vector<PackedMidi> out;  // what the module is to send for it, in order
  int line = 0;                 // where it was typed, from 1
  // xx, "any value, carried": bit 1 for the first data byte, bit 2 for the
  // second (the byte itself is 0). An xx sent carries the incoming xx at the
  // same place, or the only other one.
  uint8_t inAny = 0;
  std::vector<uint8_t> outAny = {};  // one for each message of `out`
};

// Pairs one a line, "IN -> OUT" in hexadecimal bytes; "IN -> OUT, IN" also
// passes the incoming message on, "IN -> nothing" drops it; xx in a data byte
// is any value, carried. Blank lines and lines starting with # are skipped.
// `error` names the first line that is no pair, the line past the most pairs,
// or the second of two pairs that answer the same message otherwise; the
// pairs before it are read.
struct ExampleList {
  std::vector<ExamplePair> pairs;
  std::string error;
};
ExampleList ReadExamplePairs(const std::string& text);

// A wider reading of the pairs than the proposal takes, as its own set.
struct ExampleReading {
  std::string words;  // what it reads into the pairs, and what that costs
  std::vector<std::string> rules;
  bool exact = false;  // the module sends exactly each pair with it
  std::vector<std::string> traps;
};

struct RuleProposal {
  std::vector<std::string> rules;    // Rule 1 first
  std::vector<std::string> notes;    // notes[k]: why rules[k] is there
  std::vector<std::string> assumed;  // what the set reads into the pairs beyond them
  std::vector<ExampleReading> alternatives;
  // Empty when the set sends every pair; otherwise why not. `impossible`
  // when that is a proof that no rule set can (the rules then are the
  // nearest set: the one that sends most of the pairs).
  std::string why;
  bool impossible = false;
  // Every pair as the real module sends it with the rules: "IN -> OUT, OUT",
  // then the Note Offs and velocity 0 Note Ons it adds. A pair with xx is
  // played at every value that tells the rules apart and shown at its
  // lowest, and at each value that came out otherwise.
  std::vector<std::string> played;
  std::vector<std::string> unsent;  // the pairs, as typed, that the rules do not send
  bool exact = false;               // the module sends exactly each pair's messages
  std::vector<std::string> traps;   // the checker's warnings on the rules: "Rule 2, field 9: ..."
  Report report;                    // the checker's whole report on the rules
};

RuleProposal ProposeRules(const std::vector<ExamplePair>& pairs);

// The proposal among rules already written: into the free rows after them,
// or, where those rows would not send the pairs (an earlier rule takes them)
// or one of its rules would never fire there, ahead of them.
struct ExamplePlacement {
  std::vector<std::string> together;  // every pin's text, Rule 1 first; "" an empty pin
  std::vector<int> rows;              // where the proposal's rules go, from 1
  bool movesYours = false;            // the user's rules move down, behind the proposal
  std::vector<std::string> played;    // each pair as the module sends it with `together`
  std::string error;                  // why it cannot be placed; `together` then empty
};
ExamplePlacement PlaceProposal(const RuleProposal& proposal, const std::vector<ExamplePair>& pairs,
                               const std::vector<std::string>& texts,
                               const std::vector<mapper::MappingRule>& before);

}  // namespace rulecheck
