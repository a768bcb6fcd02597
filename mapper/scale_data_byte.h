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

// ScaleDataByte with its bounds worked out once, when a rule is read, so that
// a message pays for one multiplication and one division, not the case tests
// and the rounding of the bounds. Every case is the one line
//   base + trunc(offset * spanMagnitude / width + 1/2), offset = x - low,
// in 32 bits: x itself (low 0, spanMagnitude 1, width 1, base 0), a constant
// (spanMagnitude 0) or a line whose numbers are small enough for the product
// to fit. Bounds for which it would not hold, and any x whose offset reaches
// offsetLimit, go to ScaleDataByte itself with the bounds kept here.
struct PreparedScaling {
  uint32_t low = 0;
  uint32_t width = 1;
  uint32_t spanMagnitude = 0;
  uint32_t offsetLimit = 0;  // 0: every x takes ScaleDataByte
  int32_t base = 0;
  bool negative = false;  // the output span runs downward
  int32_t srcLow = 0;
  int32_t srcHigh = 0;
  int32_t outLow = 0;
  int32_t outHigh = 0;
};

PreparedScaling PrepareScaling(int32_t srcLow, int32_t srcHigh, int32_t outLow,
                               int32_t outHigh) noexcept;

// ScaleDataByte(x, srcLow, srcHigh, outLow, outHigh) for the prepared bounds.
// Inline, for the engine's loop; real-time safe.
inline int32_t ScalePrepared(const PreparedScaling& s, int32_t x) noexcept {
  const uint32_t offset = static_cast<uint32_t>(x) - s.low;
  if (offset >= s.offsetLimit) return ScaleDataByte(x, s.srcLow, s.srcHigh, s.outLow, s.outHigh);
  // Below the limit the product, and so the rounded quotient, stays under 2^31.
  const uint32_t n = offset * s.spanMagnitude;
  const uint32_t quotient = n / s.width;
  const bool halfOrMore = (n % s.width) * 2 >= s.width;
  uint32_t scaled;
  if (!s.negative) {
    scaled = quotient + (halfOrMore ? 1u : 0u);  // n/d + 1/2 truncates to its floor
  } else {
    // -n/d + 1/2 truncates toward zero: minus floor(n/d - 1/2), never below zero.
    const uint32_t magnitude = halfOrMore || quotient == 0 ? quotient : quotient - 1;
    scaled = 0u - magnitude;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(s.base) + scaled);
}

}  // namespace mapper
