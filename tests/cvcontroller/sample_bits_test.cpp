// The send test's comparisons on bits give what the float comparisons give.
#include "cvcontroller/sample_bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using cvcontroller::AsFloat;
using cvcontroller::Differs;
using cvcontroller::IsPositive;
using cvcontroller::IsZero;
using cvcontroller::NumberDiffers;
using Limits = std::numeric_limits<float>;

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Every kind of float a host may pass, each sign: zeros, denormals at both
// ends, the normals around 1 and at the top, infinities, quiet and signalling NaNs.
std::vector<uint32_t> Samples() {
  std::vector<uint32_t> samples;
  for (float f :
       {0.0f, Limits::denorm_min(), Limits::denorm_min() * 3, Limits::min() / 2,
        std::nextafter(Limits::min(), 0.0f), Limits::min(), 0.5f, 1.0f, std::nextafter(1.0f, 2.0f),
        127.0f, 16777216.0f, 16777218.0f, Limits::max(), Limits::infinity()}) {
    samples.push_back(Bits(f));
    samples.push_back(Bits(-f));
  }
  for (uint32_t nan : {0x7FC00000u, 0x7F800001u, 0x7FBFFFFFu, 0xFFC00000u, 0xFF800001u})
    samples.push_back(nan);
  return samples;
}

TEST(SampleBits, SignZeroAndDifferenceAreThoseOfTheFloats) {
  const std::vector<uint32_t> samples = Samples();
  for (uint32_t a : samples) {
    const float x = std::bit_cast<float>(a);
    SCOPED_TRACE(a);
    EXPECT_EQ(IsPositive(a), x > 0.0f);
    EXPECT_EQ(IsZero(a), x == 0.0f);
    for (uint32_t b : samples) {
      SCOPED_TRACE(b);
      EXPECT_EQ(Differs(a, b), std::islessgreater(x, std::bit_cast<float>(b)));
    }
  }
}

// The conversion of every 16-bit list number, and of the 32-bit numbers where
// single precision rounds (ties to even, carries to the next power of two).
TEST(SampleBits, WholeNumbersConvertAndCompareAsTheFloatConversionDoes) {
  std::vector<int32_t> numbers;
  for (int32_t n = -70000; n <= 70000; ++n) numbers.push_back(n);
  for (int32_t n : {16777215, 16777216, 16777217, 16777218, 16777219, 33554431, 33554435,
                    2147483647, -2147483647 - 1, -16777217, 1 << 30, (1 << 30) + 64}) {
    numbers.push_back(n);
  }
  const std::vector<uint32_t> samples = Samples();
  for (int32_t n : numbers) {
    SCOPED_TRACE(n);
    const float converted = static_cast<float>(n);
    ASSERT_EQ(AsFloat(n).bits, Bits(converted));
    EXPECT_EQ(AsFloat(n).exact, static_cast<int64_t>(converted) == n);
    const auto differs = [n](float r) {
      return std::islessgreater(static_cast<double>(n), static_cast<double>(r));
    };
    for (float r : {converted, std::nextafter(converted, 0.0f), -converted})
      EXPECT_EQ(NumberDiffers(n, Bits(r)), differs(r)) << r;
  }
  for (uint32_t r : samples) {
    for (int32_t n : {0, 1, 127, 16777217, -2147483647 - 1}) {
      EXPECT_EQ(
          NumberDiffers(n, r),
          std::islessgreater(static_cast<double>(n), static_cast<double>(std::bit_cast<float>(r))))
          << n << " " << r;
    }
  }
}

}  // namespace
