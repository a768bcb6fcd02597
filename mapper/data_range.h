// The tests by which a rule catches a message, shared by the engine and the
// tools that show what a rule catches.
#pragma once

#include <cstdint>

#include "mapper/mapping_rule.h"

namespace mapper {

// Whether data byte `x` lies in (low, high), both included; 129 in a bound
// leaves that side open. Signed comparisons, so low above high catches nothing.
inline bool InDataRange(int32_t x, int32_t low, int32_t high) noexcept {
  return (low == kWildcard || x >= low) && (high == kWildcard || x <= high);
}

// Whether a rule's input type lets it fire on messages of `type` (a status
// byte's high nibble). A wildcard type catches every type but the system
// messages, which are never tried.
inline bool TypeFits(const MappingRule& rule, int32_t type) noexcept {
  return type != kTypeSystem && (rule.inType == kWildcard || rule.inType == type);
}

// The channel and the two range tests: all that is left once the type fits.
inline bool CatchesOnItsType(const MappingRule& rule, int32_t channel, int32_t data1,
                             int32_t data2) noexcept {
  return (rule.inChannel == channel || rule.inChannel == kWildcard) &&
         InDataRange(data1, rule.inData1Low, rule.inData1High) &&
         InDataRange(data2, rule.inData2Low, rule.inData2High);
}

}  // namespace mapper
