/*
 * Turns a channel message's fields into one packed value and back.
 */
#include "checker/channel_messages.h"

#include "se_sdk/se_midi.h"

namespace rulecheck {

PackedMidi Packed(const ChannelMessage& m) {
  // Channel must stay within 0 to 15: 0x90 + 2 gives status 0x92.
  return SePackMidi(static_cast<uint32_t>(m.type) + static_cast<uint32_t>(m.channel), m.data1,
                    m.data2);
}

ChannelMessage PartsOf(PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  return {status & 0xF0, status & 0x0F, SeMidiByte(message, 1), SeMidiByte(message, 2)};
}

}  // namespace rulecheck
