// The 7-bit conversion without the x87 unit, for targets that have none (the
// workbench's WebAssembly build). It must give the x87 conversion's result for
// every single-precision input, which a native test checks over all 2^32 of them.
#pragma once

#include <cstdint>

namespace cvcontroller {

// The sample times 127, rounded once to single precision (IEEE multiplication,
// to nearest with ties to even), then truncated toward zero; a product that is
// not a number or lies outside the 32-bit range gives INT32_MIN, the value the
// x87 unit stores for an invalid conversion.
constexpr int32_t PortableSevenBitValue(float sample) noexcept {
  const float product = sample * 127.0f;
  // Written so that a NaN fails both tests; -2^31 itself converts exactly.
  if (!(product >= -2147483648.0f && product < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(product);
}

}  // namespace cvcontroller
