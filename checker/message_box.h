// A block of channel messages, the unit in which the analysis tells what
// rules catch and the blocks are cut.
#pragma once

#include <cstdint>

namespace rulecheck {

// A block of channel messages: one type and a range of channels and of each
// data byte, both ends included.
struct MessageBox {
  int32_t type;    // 0x80, 0x90, ... 0xE0
  int channelLow;  // 0 to 15 (MIDI channels 1 to 16)
  int channelHigh;
  int data1Low;  // 0 to 127
  int data1High;
  int data2Low;
  int data2High;
  bool operator==(const MessageBox&) const = default;
};

}  // namespace rulecheck
