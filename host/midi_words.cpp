#include "host/midi_words.h"

#include "se_sdk/se_midi.h"

namespace sehost {
namespace {

// A data byte as a number, and as none when it is no MIDI data (a rule may
// send 128 to 255, which the receiver cannot read as such).
std::string Data(const char* name, int32_t value) {
  std::string text = std::string(name) + " " + std::to_string(value);
  if (value > 127) text += " (no MIDI data)";
  return text;
}

std::string Note(int32_t note) {
  if (note > 127) return Data("note", note);
  return "note " + std::to_string(note) + " (" + NoteName(note) + ")";
}

std::string Bend(int32_t low, int32_t high) {
  if (low > 127 || high > 127) return Data("bend LSB", low) + ", " + Data("bend MSB", high);
  const int32_t bend = low + 128 * high;
  const int32_t fromRest = bend - 8192;
  std::string words = "bend " + std::to_string(bend) + " (";
  if (fromRest == 0) {
    words += "at rest";
  } else {
    if (fromRest > 0) words += '+';
    words += std::to_string(fromRest);
  }
  return words + ")";
}

std::string SystemMessage(int32_t status) {
  static const char* const kNames[16] = {"System Exclusive",
                                         "MIDI Time Code",
                                         "Song Position",
                                         "Song Select",
                                         "undefined system message",
                                         "undefined system message",
                                         "Tune Request",
                                         "End of System Exclusive",
                                         "Clock",
                                         "undefined system message",
                                         "Start",
                                         "Continue",
                                         "Stop",
                                         "undefined system message",
                                         "Active Sensing",
                                         "Reset"};
  return kNames[status & 0x0F];
}

}  // namespace

std::string NoteName(int note) {
  static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
  if (note < 0) return "";
  return kNames[note % 12] + std::to_string(note / 12 - 1);
}

std::string MidiWords(PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  const int32_t data1 = SeMidiByte(message, 1);
  const int32_t data2 = SeMidiByte(message, 2);
  if (status < 0x80) return "no status byte: not a message";
  if (status >= 0xF0) return SystemMessage(status);
  const std::string channel = ", channel " + std::to_string((status & 0x0F) + 1) + ", ";
  std::string words;
  switch (status & 0xF0) {
    case 0x80:
      words = "Note Off" + channel + Note(data1) + ", " + Data("velocity", data2);
      break;
    case 0x90:
      words = "Note On" + channel + Note(data1) + ", " + Data("velocity", data2);
      if (data2 == 0) words += " (ends the note)";
      break;
    case 0xA0:
      words = "Key Pressure" + channel + Note(data1) + ", " + Data("pressure", data2);
      break;
    case 0xB0:
      words = "Control Change" + channel + Data("controller", data1) + ", " + Data("value", data2);
      break;
    case 0xC0:
      words = "Program Change" + channel +
              (data1 > 127 ? Data("program byte", data1) : "program " + std::to_string(data1 + 1));
      break;
    case 0xD0:
      words = "Channel Pressure" + channel + Data("pressure", data1);
      break;
    default:
      words = "Pitch Bend" + channel + Bend(data1, data2);
      break;
  }
  if (SeMidiByte(message, 3) != 0) words += "; and a fourth byte, which is no part of MIDI";
  return words;
}

}  // namespace sehost
