#include "mapper/scale_data_byte.h"

#include "mapper/mapping_rule.h"

namespace mapper {
namespace {

constexpr int64_t kOpenLowBound = 0;
constexpr int64_t kOpenHighBound = 127;
constexpr int kFloatSignificantBits = 24;

uint64_t Magnitude(int64_t value) noexcept {
  return value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The value a source bound has once held in single precision (nearest, ties to
// even), worked out in integers: the host process may run with another rounding
// mode in the processor, and the result must not depend on it.
int64_t AsSinglePrecision(int32_t bound) noexcept {
  uint64_t magnitude = Magnitude(bound);
  int shift = 0;
  while ((magnitude >> shift) >= (uint64_t{1} << kFloatSignificantBits)) ++shift;
  if (shift > 0) {
    const uint64_t dropped = magnitude & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    uint64_t kept = magnitude >> shift;
    if (dropped > half || (dropped == half && (kept & 1) != 0)) ++kept;
    magnitude = kept << shift;
  }
  const auto value = static_cast<int64_t>(magnitude);  // at most 2^31
  return bound < 0 ? -value : value;
}

// trunc(n / d + 1/2) for the exact quotient n / d with the given sign, or
// INT32_MIN when it does not fit 32 bits. n <= 2^63 and 0 < d <= 2^32, so
// neither the quotient nor twice the remainder overflows 64 bits.
int32_t TruncatedPlusHalf(uint64_t n, uint64_t d, bool negative) noexcept {
  const uint64_t quotient = n / d;
  const uint64_t twiceRemainder = (n % d) * 2;
  if (!negative) {
    // n/d + 1/2 is positive: truncation is the floor.
    const uint64_t result = quotient + (twiceRemainder >= d ? 1 : 0);
    return result <= INT32_MAX ? static_cast<int32_t>(result) : INT32_MIN;
  }
  // -n/d + 1/2: zero while it is not below zero, else minus floor(n/d - 1/2).
  uint64_t magnitude = quotient;
  if (twiceRemainder < d) magnitude = magnitude == 0 ? 0 : magnitude - 1;
  if (magnitude > uint64_t{1} << 31) return INT32_MIN;
  return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
}

int32_t WrappingSum(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

int32_t ScaleDataByte(int32_t x, int32_t srcLow, int32_t srcHigh, int32_t outLow,
                      int32_t outHigh) noexcept {
  if (outLow == kWildcard || outHigh == kWildcard) return x;
  if (outLow == outHigh) return outLow;
  // Two open bounds are no single value: they stand for the whole range 0..127.
  if (srcLow == srcHigh && srcLow != kWildcard) return outLow;

  const int64_t a = srcLow == kWildcard ? kOpenLowBound : AsSinglePrecision(srcLow);
  const int64_t b = srcHigh == kWildcard ? kOpenHighBound : AsSinglePrecision(srcHigh);
  if (a == b) return outLow;

  // The output span is a 32-bit difference, wrapping like the rest of the message arithmetic.
  const auto span =
      static_cast<int32_t>(static_cast<uint32_t>(outHigh) - static_cast<uint32_t>(outLow));
  const int64_t offset = x - a;  // |offset| <= 2^32
  const int64_t width = b - a;   // 0 < |width| <= 2^32
  const bool negative = ((offset < 0) != (span < 0)) != (width < 0);
  const uint64_t numerator = Magnitude(offset) * Magnitude(span);  // <= 2^32 * 2^31
  return WrappingSum(outLow, TruncatedPlusHalf(numerator, Magnitude(width), negative));
}

PreparedScaling PrepareScaling(int32_t srcLow, int32_t srcHigh, int32_t outLow,
                               int32_t outHigh) noexcept {
  PreparedScaling s;
  s.srcLow = srcLow;
  s.srcHigh = srcHigh;
  s.outLow = outLow;
  s.outHigh = outHigh;
  // An offset below 2^15 times a span below 2^16 stays below 2^31, and so does
  // the rounded quotient: no case of the full computation's 32-bit overflow.
  constexpr uint32_t kShortOffset = uint32_t{1} << 15;
  constexpr uint32_t kShortSpan = uint32_t{1} << 16;
  // The cases in ScaleDataByte's order.
  if (outLow == kWildcard || outHigh == kWildcard) {
    s.spanMagnitude = 1;  // x itself
    s.offsetLimit = kShortOffset;
    return s;
  }
  if (outLow == outHigh || (srcLow == srcHigh && srcLow != kWildcard)) {
    s.base = outLow;  // spanMagnitude 0: outLow
    s.offsetLimit = kShortOffset;
    return s;
  }
  // A line only for an ascending source range whose bounds single precision
  // holds as they are; a descending or far-out one keeps the full computation.
  const auto a = srcLow == kWildcard ? uint32_t{kOpenLowBound} : static_cast<uint32_t>(srcLow);
  const auto b = srcHigh == kWildcard ? uint32_t{kOpenHighBound} : static_cast<uint32_t>(srcHigh);
  constexpr uint32_t kHeldExactly = uint32_t{1} << kFloatSignificantBits;
  const uint32_t span = static_cast<uint32_t>(outHigh) - static_cast<uint32_t>(outLow);
  const bool negative = static_cast<int32_t>(span) < 0;
  const uint32_t spanMagnitude = negative ? 0u - span : span;
  if (a < b && b < kHeldExactly && spanMagnitude < kShortSpan) {
    s.low = a;
    s.width = b - a;
    s.spanMagnitude = spanMagnitude;
    s.negative = negative;
    s.base = outLow;
    s.offsetLimit = kShortOffset;
  }
  return s;
}

}  // namespace mapper
