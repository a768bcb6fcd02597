// A host's float handed on untouched, as its bits.
//
// On the 32-bit target the compiler moves floats through the x87 registers,
// and an x87 load of a denormal or a signalling NaN traps on a thread that
// runs with those exceptions unmasked, as some hosts' threads do. Code that
// only passes a host's float on, or keeps it, takes its bits instead: integer
// moves cannot trap.
#pragma once

#include <cstdint>
#include <cstring>

[[nodiscard]] inline uint32_t SeFloatBits(const float& value) noexcept {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
#if defined(__i386__)
  // Keeps the bits in an integer register: without it the compiler sees
  // through the copy and moves the float with x87 loads again.
  asm("" : "+r"(bits));
#endif
  return bits;
}

inline void SeStoreFloatBits(float& to, uint32_t bits) noexcept {
  std::memcpy(&to, &bits, sizeof bits);
}

// The float with these bits, to hand on as an argument (std::bit_cast, which
// the page's compiler lacks).
[[nodiscard]] inline float SeFloatFromBits(uint32_t bits) noexcept {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
