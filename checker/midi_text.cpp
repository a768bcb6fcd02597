/*
 * Turns packed messages, message types and status values into text, with a plain phrase where a
 * value has no MIDI meaning.
 */
#include "checker/midi_text.h"

#include "host/midi_hex.h"
#include "mapper/message_types.h"

namespace rulecheck {

std::string MessageBytes(PackedMidi message) {
  return sehost::MidiHex(message, sehost::HexBytes::kFourthWhenSet);
}

std::string TypeName(int32_t type) {
  const mapper::MessageType* row = mapper::FindMessageType(type);
  return row ? row->words : "no message type";
}

std::string Arrow(PackedMidi message, const std::vector<PackedMidi>& sent) {
  std::string words = MessageBytes(message) + " ->";
  if (sent.empty()) return words + " nothing";
  for (size_t i = 0; i < sent.size(); ++i) {
    words += i == 0 ? " " : ", ";
    words += MessageBytes(sent[i]);
  }
  return words;
}

std::string DescribeStatus(uint32_t status) {
  const std::string hex = sehost::HexByte(status);
  // Tested first because 0x190 would otherwise pass the 0xF0 test below and be called a system
  // message.
  if (status > 0xFF) return hex + " with the rest spilling into the data bytes";
  if (status < 0x80) return hex + " (no status byte at all)";
  if (status >= 0xF0) return hex + " (a system message)";
  // For 0x93 the high half 0x90 gives the type, and the low half 3 becomes channel 4.
  return hex + " (" + TypeName(static_cast<int32_t>(status & 0xF0)) + " on channel " +
         std::to_string((status & 0x0F) + 1) + ")";
}

}  // namespace rulecheck
