// The messages rules can catch, as the checker goes through them all: every
// channel message, each type on each channel with every pair of data bytes.
#pragma once

#include <cstdint>
#include <iterator>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// The seven channel types (mapper::kChannelTypes), sixteen channels, data
// bytes 0 to 127. System messages are never tried.
inline constexpr int kChannelTypeCount = static_cast<int>(std::size(mapper::kChannelTypes));
inline constexpr int kChannels = 16;
inline constexpr int kDataValues = 128;

inline constexpr int32_t ChannelType(int typeIndex) { return mapper::kChannelTypes[typeIndex]; }

struct ChannelMessage {
  int32_t type;  // 0x80 to 0xE0
  int32_t channel;
  int32_t data1;
  int32_t data2;
};

PackedMidi Packed(const ChannelMessage& m);
ChannelMessage PartsOf(PackedMidi message);

}  // namespace rulecheck
