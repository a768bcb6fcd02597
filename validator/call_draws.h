// The values a host call is drawn with: event times, block lengths, pin values
// and MIDI messages, for the calls that keep the contract and those that break it.
#pragma once

#include <cstdint>

#include "validator/choices.h"

namespace validator {

// An event's time relative to the module's clock: mostly soon, now and then
// far ahead (still queued when the instance closes).
int64_t EventDelta(Choices& choices);
// A block's length, mostly short, up to 4096.
int32_t Frames(Choices& choices);
// A value for a pin of `dataType`, now and then any 32 bits.
int32_t PinValue(Choices& choices, int32_t dataType);
// Any status, system messages and stray data bytes included; data bytes up to
// 255; now and then any 32 bits.
int32_t Midi(Choices& choices);

}  // namespace validator
