// Times on the host's sample clock, a 32-bit count that wraps around.
//
// Two times are compared by their difference taken as a signed 32-bit value
// (serial-number arithmetic): a time up to 2^31 - 1 samples after another is
// later, even across the wrap. Wherever the two lie within 2^31 of each other
// and no wrap lies between them, this is the plain unsigned comparison.
#pragma once

#include <cstdint>

// True when `time` is at or after `reference`.
constexpr bool SeNotBefore(uint32_t time, uint32_t reference) noexcept {
  return static_cast<int32_t>(time - reference) >= 0;
}
