// Rules by example: from pairs "this comes in, this goes out", the shortest
// rule set that sends exactly that, or why the rule syntax cannot.
//
// This first version takes one message type on one channel at a time: a rule
// catches that type and channel, and each data byte it sends is the incoming
// one, a constant, or a straight-line scaling of either incoming byte.
#pragma once

#include <string>
#include <vector>

#include "se_sdk/se_abi.h"

namespace rulecheck {

struct ExamplePair {
  PackedMidi in;
  std::vector<PackedMidi> out;  // what the module is to send for it, in order
};

// Pairs one a line, "IN -> OUT" in hexadecimal bytes; "IN -> OUT, IN" also
// passes the incoming message on, "IN -> nothing" drops it. Blank lines and
// lines starting with # are skipped. `error` names the first line that is no
// pair; the pairs before it are read.
struct ExampleList {
  std::vector<ExamplePair> pairs;
  std::string error;
};
ExampleList ReadExamplePairs(const std::string& text);

struct RuleProposal {
  // The rule, then its companions: the Note Off rule that ends the notes it
  // moves, and the one for Note Ons of velocity 0 where the rule leaves them.
  std::vector<std::string> rules;
  std::vector<std::string> notes;  // why each rule after the first is there, or is missing
  std::string why;                 // empty when proposed; otherwise why no rule can do it
  // Every pair as the real module sends it with the proposal: "IN -> OUT, OUT".
  std::vector<std::string> played;
  bool exact = false;  // the module sends exactly each pair's messages
};

RuleProposal ProposeRules(const std::vector<ExamplePair>& pairs);

}  // namespace rulecheck
