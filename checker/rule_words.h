// A parsed rule in words a musician reads: what it catches, what it sends, and
// whether the incoming message goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

struct RuleWords {
  std::string catches;
  std::string sends;
  std::string then;  // empty when the rule discards: nothing comes after it
};

// What the rule sends for an incoming message, as a module holding the rule
// alone sends it; nothing when the rule does not fire on it.
using RuleSends = std::function<std::optional<PackedMidi>(PackedMidi)>;

// The values that the words give come from `sends`: wherever a value lies
// outside 0 to 127 the words give the byte sent and end with an example.
RuleWords DescribeRule(const mapper::MappingRule& rule, const RuleSends& sends);

}  // namespace rulecheck

namespace rulecheck {

// A range of data byte `position` (1 or 2) of messages of `type`, as stored:
// "controllers 60 to 70", "note 60", "programs 1 to 8" (shown from 1).
std::string DataRangeWords(int32_t type, int position, int32_t low, int32_t high);

}  // namespace rulecheck
