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

// a != b, exactly, with not a number equal to everything. Equal bits first:
// the usual block's input is the last message's. Then, without the signs
// (shifted out), neither may be a NaN and not both zero (+0 against -0).
constexpr bool Differs(uint32_t a, uint32_t b) noexcept {
  const uint32_t x = a << 1, y = b << 1;
  constexpr uint32_t kInfinity = kInfinityBits << 1;
  return a != b && (x > y ? x : y) <= kInfinity && (x | y) != 0;
}

// A whole number as a float: the nearest one (ties to even), as a conversion
// gives it, and whether it holds the number exactly.
struct NumberAsFloat {
  uint32_t bits;
  bool exact;
};

constexpr NumberAsFloat AsFloat(int32_t number) noexcept {
  if (number == 0) return {0, true};
  const uint32_t sign = number < 0 ? 0x80000000u : 0u;
  const uint32_t whole =
      number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  // 24 significant bits at most: below 2^24, or with enough low zero bits.
  const bool exact = whole < (1u << 24) || std::countl_zero(whole) + std::countr_zero(whole) >= 8;
  uint32_t magnitude = whole;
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
  return {sign | static_cast<uint32_t>(127 + top) << 23 | (magnitude & 0x7FFFFFu), exact};
}

// A whole number compared as a number with a remembered float: equal only
// when the float holds that very number (or is not a number).
constexpr bool NumberDiffers(NumberAsFloat number, uint32_t remembered) noexcept {
  return number.exact ? Differs(number.bits, remembered) : !IsNaN(remembered);
}
constexpr bool NumberDiffers(int32_t number, uint32_t remembered) noexcept {
  return NumberDiffers(AsFloat(number), remembered);
}

}  // namespace cvcontroller
