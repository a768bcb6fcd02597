// One parsed rule of the mapper and the values its fields share with MIDI.
#pragma once

#include <cstdint>

namespace mapper {

inline constexpr int32_t kRuleCount = 10;

// The stored form of "*": outside every data value (0-127) and every stored
// channel (0-15), so the engine can tell it from a real number by value alone.
inline constexpr int32_t kWildcard = 129;

// Message types as rules store them: a status byte with its channel nibble cleared.
inline constexpr int32_t kTypeNoteOff = 0x80;
inline constexpr int32_t kTypeNoteOn = 0x90;
inline constexpr int32_t kTypeKeyPressure = 0xA0;  // Polyphonic Key Pressure: no keyword names it
inline constexpr int32_t kTypeControlChange = 0xB0;
inline constexpr int32_t kTypeProgramChange = 0xC0;
inline constexpr int32_t kTypeChannelPressure = 0xD0;  // no keyword names it
inline constexpr int32_t kTypePitchBend = 0xE0;
inline constexpr int32_t kTypeSystem = 0xF0;

// The seven types of channel message, in status order: the messages a rule can
// catch are these on sixteen channels.
inline constexpr int32_t kChannelTypes[] = {
    kTypeNoteOff,       kTypeNoteOn,          kTypeKeyPressure, kTypeControlChange,
    kTypeProgramChange, kTypeChannelPressure, kTypePitchBend};
// As an output type: send nothing and stop. As an input type it matches no
// status byte of 0x80 or above, which is also why a cleared rule never fires.
inline constexpr int32_t kTypeDiscard = 0x00;

inline constexpr char kPassYes = 'Y';
inline constexpr char kPassNo = 'N';
inline constexpr char kRouteFirstToSecond = '>';  // incoming data1 feeds outgoing data2
inline constexpr char kRouteSecondToFirst = '<';  // incoming data2 feeds outgoing data1

// Every field 0 is a cleared rule. Numbers are stored as typed, 0-based where
// musicians count from 1 (channels, program numbers), and never range-checked.
struct MappingRule {
  int32_t inChannel;
  int32_t inType;
  int32_t inData1Low;
  int32_t inData1High;
  int32_t inData2Low;
  int32_t inData2High;
  char passThrough;  // kPassNo stops the scan and drops the incoming message
  int32_t outChannel;
  int32_t outType;
  int32_t outData1Low;
  int32_t outData1High;
  int32_t outData2Low;
  int32_t outData2High;
  char routeMark1;  // kRouteFirstToSecond, kRouteSecondToFirst or 0
  char routeMark2;  // as routeMark1; always 0 when routeMark1 is

  bool operator==(const MappingRule&) const = default;
};

// Whether either of the rule's route marks is `mark`.
constexpr bool HasMark(const MappingRule& rule, char mark) noexcept {
  return rule.routeMark1 == mark || rule.routeMark2 == mark;
}

// The type the rule sends for a message of `type` that it caught: its own
// output type, or the message's for "*".
constexpr int32_t SentType(const MappingRule& rule, int32_t type) noexcept {
  return rule.outType == kWildcard ? type : rule.outType;
}

}  // namespace mapper
