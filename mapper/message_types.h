// The message types of the mapper in one table: the keyword a rule names each
// by, its stored value, and how people speak of it and of its data bytes. The
// parser reads keywords from it; the rule checker its words and numbering; the
// validator its keywords. A new type is one row here.
#pragma once

#include <cstdint>

#include "mapper/mapping_rule.h"

namespace mapper {

// A data byte's name, for one value and for a range of them.
struct DataByteName {
  const char* one;   // "note"
  const char* many;  // "notes"
};

struct MessageType {
  // What a rule types, letter case ignored; null for a type no keyword names.
  const char* keyword;
  // A status byte with its channel nibble cleared, or kTypeDiscard, or kWildcard.
  int32_t value;
  const char* words;  // "Note On"
  DataByteName first;
  DataByteName second;
  // The first data byte is typed from 1 (programs 1 to 128) and stored from 0.
  bool firstCountsFromOne;
  // Whether the message carries a second data byte at all.
  bool hasSecondByte;
};

inline constexpr DataByteName kFirstDataByte{"first data byte", "first data bytes"};
inline constexpr DataByteName kSecondDataByte{"second data byte", "second data bytes"};

// `kMessageTypes`: the parser searches the rows with a keyword in this order.
// The rows without one name the types a rule can catch only by "*" (and the
// system messages, which no rule catches), so that they have words too.
// clang-format off
inline constexpr MessageType kMessageTypes[] = {
  // keyword    value               words                      first data byte                second data byte                 from 1 second
    {"NoteOff", kTypeNoteOff,       "Note Off",                {"note", "notes"},             {"velocity", "velocities"},      false, true},
    {"NoteOn",  kTypeNoteOn,        "Note On",                 {"note", "notes"},             {"velocity", "velocities"},      false, true},
    {"Ctrl",    kTypeControlChange, "Control Change",          {"controller", "controllers"}, {"value", "values"},             false, true},
    {"ProgChg", kTypeProgramChange, "Program Change",          {"program", "programs"},       {"second byte", "second bytes"}, true,  false},
    {"PitchB",  kTypePitchBend,     "Pitch Bend",              {"bend LSB", "bend LSBs"},     {"bend MSB", "bend MSBs"},       false, true},
    {"Discard", kTypeDiscard,       "Discard",                 kFirstDataByte,                kSecondDataByte,                 false, true},
    {"*",       kWildcard,          "any message type",        kFirstDataByte,                kSecondDataByte,                 false, true},
    {nullptr,   kTypeKeyPressure,   "Polyphonic Key Pressure", {"note", "notes"},             {"pressure", "pressures"},       false, true},
    {nullptr,   kTypeChannelPressure, "Channel Pressure",       {"pressure", "pressures"},     kSecondDataByte,                 false, false},
    {nullptr,   kTypeSystem,        "a system message",        kFirstDataByte,                kSecondDataByte,                 false, true},
};
// clang-format on

// The row of the stored type `value`; null for a value that is no type.
constexpr const MessageType* FindMessageType(int32_t value) noexcept {
  for (const MessageType& row : kMessageTypes) {
    if (row.value == value) return &row;
  }
  return nullptr;
}

// The name of data byte `position` (1 or 2) of the stored type `type`; a value
// that is no type (a cleared rule's 0) has plain data bytes.
constexpr DataByteName NameOfDataByte(int32_t type, int position) noexcept {
  const MessageType* row = FindMessageType(type);
  if (!row) return position == 1 ? kFirstDataByte : kSecondDataByte;
  return position == 1 ? row->first : row->second;
}

// How much the number a user types for data byte `position` (1 or 2) of the
// stored type `type` exceeds the stored one: 1 for a program, 0 otherwise.
constexpr int32_t TypedOffset(int32_t type, int position) noexcept {
  const MessageType* row = FindMessageType(type);
  return row && row->firstCountsFromOne && position == 1 ? 1 : 0;
}

}  // namespace mapper
