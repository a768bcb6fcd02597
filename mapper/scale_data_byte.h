// The linear rescaling of one data byte from a rule's input range onto its output range.
#pragma once

#include <cstdint>

namespace mapper {

// The outgoing value of data byte `x`, matched against (srcLow, srcHigh), for the
// output range (outLow, outHigh); 129 in a bound is the wildcard. Cases, first match wins:
//   an open output bound          -> x unchanged
//   outLow == outHigh             -> outLow
//   one-value source range        -> outLow (srcLow == srcHigh, not both open)
//   source 0..127 for open bounds, as single-precision values; if they coincide -> outLow
//   otherwise outLow + trunc((x - A) / (B - A) * (outHigh - outLow) + 0.5)
// The last case is exact, so a result on a whole number never drops a step and
// every build gives the same answer. A truncated value beyond 32 bits becomes
// INT32_MIN (what the processor's conversion yields); the sum wraps at 32 bits.
// Real-time safe: integer arithmetic only.
int32_t ScaleDataByte(int32_t x, int32_t srcLow, int32_t srcHigh, int32_t outLow,
                      int32_t outHigh) noexcept;

}  // namespace mapper
