// The send test's float comparisons, worked out on the samples' bits
// (se_sdk/se_float_bits.h).
//
// Outside the 7-bit conversion, which runs under the module's own control
// word, no x87 instruction may touch a value the host passed: loading a
// denormal or a signalling NaN, or storing an inexact float, traps on a host
// thread that runs with those exceptions unmasked. Integer code on the bits
// cannot trap, and gives what the exact float comparisons give on every
// input (tests/cvcontroller/sample_bits_test.cpp holds them equal).
#pragma once

#include <bit>
#include <cstdint>

#include "se_sdk/se_float_bits.h"

namespace cvcontroller {

inline constexpr uint32_t kMagnitudeBits = 0x7FFFFFFFu;
inline constexpr uint32_t kInfinityBits = 0x7F800000u;

constexpr bool IsNaN(uint32_t bits) noexcept { return (bits & kMagnitudeBits) > kInfinityBits; }

// x > 0.0: the sign clear and anything from the smallest denormal up to infinity.
constexpr bool IsPositive(uint32_t bits) noexcept { return bits - 1u < kInfinityBits; }

// x == 0.0, either sign.
constexpr bool IsZero(uint32_t bits) noexcept { return (bits & kMagnitudeBits) == 0; }

// a != b, exactly, with not a number equal to everything.
constexpr bool Differs(uint32_t a, uint32_t b) noexcept {
  if (IsNaN(a) || IsNaN(b) || IsZero(a | b)) return false;
  return a != b;
}

// The float nearest to a whole number (ties to even), as a conversion gives it.
constexpr uint32_t FloatBitsOf(int32_t number) noexcept {
  if (number == 0) return 0;
  const uint32_t sign = number < 0 ? 0x80000000u : 0u;
  uint32_t magnitude =
      number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  int top = 31 - std::countl_zero(magnitude);  // the highest bit set
  if (top > 23) {
    const int shift = top - 23;
    const uint32_t dropped = magnitude & ((1u << shift) - 1);
    const uint32_t half = 1u << (shift - 1);
    magnitude >>= shift;
    if (dropped > half || (dropped == half && (magnitude & 1) != 0)) ++magnitude;
    if (magnitude >> 24) {  // rounded up to the next power of two
      magnitude >>= 1;
      ++top;
    }
  } else {
    magnitude <<= 23 - top;
  }
  return sign | static_cast<uint32_t>(127 + top) << 23 | (magnitude & 0x7FFFFFu);
}

// A whole number compared as a number with a remembered float: equal only
// when the float holds that very number (or is not a number).
constexpr bool NumberDiffers(int32_t number, uint32_t remembered) noexcept {
  if (IsNaN(remembered)) return false;
  const uint32_t magnitude =
      number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  // 24 significant bits at most: below 2^24, or with enough low zero bits.
  const bool exact =
      magnitude < (1u << 24) || std::countl_zero(magnitude) + std::countr_zero(magnitude) >= 8;
  return !exact || Differs(FloatBitsOf(number), remembered);
}

}  // namespace cvcontroller
