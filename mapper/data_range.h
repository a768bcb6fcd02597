// The range test of a rule's input bounds, shared by the engine and the tools
// that show what a rule catches.
#pragma once

#include <cstdint>

#include "mapping_rule.h"

namespace mapper {

// Whether data byte `x` lies in (low, high), both included; 129 in a bound
// leaves that side open. Signed comparisons, so low above high catches nothing.
inline bool InDataRange(int32_t x, int32_t low, int32_t high) noexcept {
  return (low == kWildcard || x >= low) && (high == kWildcard || x <= high);
}

}  // namespace mapper
