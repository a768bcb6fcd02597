// A parsed rule in words a musician reads: what it catches, what it sends, and
// whether the incoming message goes on.
#pragma once

#include <string>

#include "mapping_rule.h"

namespace rulecheck {

struct RuleWords {
  std::string catches;
  std::string sends;
  std::string then;  // empty when the rule discards: nothing comes after it
};

RuleWords DescribeRule(const mapper::MappingRule& rule);

}  // namespace rulecheck
