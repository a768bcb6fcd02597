// MIDI short messages in their packed form (PackedMidi): the one place that
// knows the byte layout. Both modules build their messages here, and the host,
// the tools and the tests build and take apart theirs the same way.
//
// Inline and constexpr: on the audio path a call compiles to the same few
// instructions as the sum written out by hand.
#pragma once

#include <cstdint>

#include "se_sdk/se_abi.h"

// status + data1 * 256 + data2 * 65536, computed modulo 2^32. Nothing is masked
// or clamped: a data value of 128 or more carries into the next byte, a negative
// one fills the upper bits, and bits beyond bit 31 are lost.
constexpr PackedMidi SePackMidi(uint32_t status, int32_t data1, int32_t data2) noexcept {
  return static_cast<PackedMidi>(status + (static_cast<uint32_t>(data1) << 8) +
                                 (static_cast<uint32_t>(data2) << 16));
}

// A message from its four bytes, lowest first, as they are written down ("B0 01 3F 00").
constexpr PackedMidi SeMidiFromBytes(uint32_t b0, uint32_t b1, uint32_t b2,
                                     uint32_t b3 = 0) noexcept {
  return static_cast<PackedMidi>((b0 & 0xFF) | (b1 & 0xFF) << 8 | (b2 & 0xFF) << 16 |
                                 (b3 & 0xFF) << 24);
}

// Byte `n` of a message: 0 the status, 1 and 2 the data bytes, 3 what spilled beyond them.
constexpr int32_t SeMidiByte(PackedMidi message, int n) noexcept {
  return static_cast<int32_t>((static_cast<uint32_t>(message) >> (8 * n)) & 0xFF);
}
