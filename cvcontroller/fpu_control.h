// The floating-point control words of the converter and its 7-bit conversion.
//
// A control voltage from 0.0 to 1.0 becomes a MIDI data value from 0 to 127:
// the sample times 127, rounded once to single precision, then truncated toward
// zero by one hardware conversion under the truncating control word. Nothing is
// clamped: a product outside the 32-bit range, or not a number, gives INT32_MIN.
//
// Threads: the words are process-wide and written by every construction of a
// converter, possibly on different threads; the conversion may run on any
// thread and leaves that thread's floating-point state as it found it.
#pragma once

#include <cstdint>

namespace cvcontroller {

// The conversion puts back the word in force on its own thread, not `saved`:
// another thread may have constructed the last converter, under another word.
struct ControlWords {
  uint16_t saved;       // the word in force at the most recent construction
  uint16_t truncating;  // saved, with rounding toward zero and every exception masked
};

// Rounding-control field set to "toward zero" and all six exception masks.
inline constexpr uint16_t kTruncatingBits = 0x0C3F;

// [any-thread] Takes the control word in force on the calling thread as the new pair.
void CaptureControlWords() noexcept;
ControlWords CapturedControlWords() noexcept;

// [audio-thread, no-alloc] The 7-bit conversion of one sample.
int32_t SevenBitValue(float sample) noexcept;

struct SevenBitPair {
  int32_t first;
  int32_t second;
};
// Both products first, then both truncations under one switch of the control word.
SevenBitPair SevenBitValues(float first, float second) noexcept;

}  // namespace cvcontroller
