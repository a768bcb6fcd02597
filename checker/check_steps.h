// A count of the checker's work that does not depend on the machine: each
// rule tested or rewritten, each message of a key's timeline, each value
// sorted into classes, each row, run and box the reach makes or joins, and
// each source byte a rule's sent bytes are worked out for is a step. The
// worst-case hunter
// climbs on it, and the instruction budget holds its ratio to the
// instructions a check costs, so that a set dear in steps is dear in time.
#pragma once

#include <cstdint>

namespace rulecheck {

inline uint64_t& CheckSteps() {
  static thread_local uint64_t steps = 0;
  return steps;
}

}  // namespace rulecheck
