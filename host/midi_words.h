// A MIDI message in words, in decimal, for the lists that our host, rulecheck
// and the workbench page print beside the hexadecimal bytes:
//   "90 3C 64" -> "Note On, channel 1, note 60 (C4), velocity 100".
// Channels count 1 to 16 and programs 1 to 128, as musicians and the rules do.
// Note names call middle C (60) C4. A pitch bend is its 14-bit value with its
// distance from the rest point 8192.
#pragma once

#include <string>

#include "se_sdk/se_abi.h"

namespace sehost {

std::string MidiWords(PackedMidi message);

// "Note Off" to "Pitch Bend" for a channel status byte (0x80 to 0xEF): the
// one table of the seven channel types' names.
const char* ChannelTypeName(int32_t status);

// "C4" for 60, "C#-1" for 1, "G9" for 127; sharps, never flats.
std::string NoteName(int note);

}  // namespace sehost
