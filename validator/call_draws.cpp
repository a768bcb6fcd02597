/*
 * Turns random draws into the numbers a host call carries. The functions mostly draw a range first
 * and then a value within it, so common small values and rare extremes both turn up in one run.
 */
#include "validator/call_draws.h"

#include "se_sdk/se_abi.h"
#include "se_sdk/se_midi.h"

namespace validator {

int64_t EventDelta(Choices& choices) {
  switch (choices.Below(20)) {
    case 0:
    case 1:
      return 0;
    case 2:
      // One draw in twenty may reach this far; two in twenty are due at once.
      return choices.Between(0, 10000000);
    default:
      return choices.OneIn(2) ? choices.Between(0, 63) : choices.Between(0, 8191);
  }
}

int32_t Frames(Choices& choices) {
  switch (choices.Below(5)) {
    case 0:
    case 1:
      return static_cast<int32_t>(choices.Between(1, 64));
    case 4:
      return static_cast<int32_t>(choices.Between(1, 4096));
    default:
      return static_cast<int32_t>(choices.Between(1, 512));
  }
}

int32_t PinValue(Choices& choices, int32_t dataType) {
  if (choices.OneIn(8)) return static_cast<int32_t>(choices.Any32());
  switch (dataType) {
    case kListValue:
      return static_cast<int32_t>(choices.Between(0, 20));
    case kBool:
      return static_cast<int32_t>(choices.Between(0, 2));
    default:
      return static_cast<int32_t>(choices.Between(-200, 200));
  }
}

int32_t Midi(Choices& choices) {
  if (choices.OneIn(10)) return static_cast<int32_t>(choices.Any32());
  // Status bytes from 0x80 up come in about two of three draws: the third forced there, and half
  // of the rest.
  const uint32_t status = choices.OneIn(3) ? 0x80 + choices.Below(0x80) : choices.Below(256);
  return SePackMidi(status, static_cast<int32_t>(choices.Below(256)),
                    static_cast<int32_t>(choices.Below(256)));
}

}  // namespace validator
