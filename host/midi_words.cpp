/*
 * Puts one packed message into words by appending to a single string. MidiWords settles the
 * messages without a channel first, then lets the message type decide which helpers read the data
 * bytes. The helpers add no separators around their part, so the caller places the commas. A data
 * byte above 127 is still printed, with a remark, rather than refused.
 */
#include "host/midi_words.h"

#include "se_sdk/se_midi.h"

// Words are appended to one string, never added to a literal: gcc 12's
// release builds warn of a false overlap in `"text" + std::string`.
namespace sehost {
namespace {

// A data byte as a number, and as none when it is no MIDI data (a rule may
// send 128 to 255, which the receiver cannot read as such).
void Data(std::string& words, const char* name, int32_t value) {
  words += name;
  words += ' ';
  words += std::to_string(value);
  if (value > 127) words += " (no MIDI data)";
}

void Note(std::string& words, int32_t note) {
  // NoteName has no upper limit and would call 128 "G#9", so such a value is shown as a bare
  // number.
  if (note > 127) return Data(words, "note", note);
  words += "note ";
  words += std::to_string(note);
  words += " (";
  words += NoteName(note);
  words += ')';
}

void Bend(std::string& words, int32_t low, int32_t high) {
  // Tested before the bytes are joined: low 128 with high 0 would otherwise read as 128, the same
  // bend as low 0 with high 1.
  if (low > 127 || high > 127) {
    Data(words, "bend LSB", low);
    words += ", ";
    return Data(words, "bend MSB", high);
  }
  // The low byte carries the lower seven bits: low 0, high 64 gives 8192, at rest; 127 and 127
  // give 16383, shown as +8191.
  const int32_t bend = low + 128 * high;
  const int32_t fromRest = bend - 8192;
  words += "bend ";
  words += std::to_string(bend);
  words += " (";
  if (fromRest == 0) {
    words += "at rest";
  } else {
    if (fromRest > 0) words += '+';
    words += std::to_string(fromRest);
  }
  words += ')';
}

const char* SystemMessage(int32_t status) {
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
  // The mask keeps the index within the 16 names; F8 gives 8, Clock.
  return kNames[status & 0x0F];
}

}  // namespace

std::string NoteName(int note) {
  static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
  std::string name;
  // A negative remainder would index before the table, so a negative note has an empty name.
  if (note < 0) return name;
  name += kNames[note % 12];
  name += std::to_string(note / 12 - 1);
  return name;
}

const char* ChannelTypeName(int32_t status) {
  static const char* const kTypes[7] = {
      "Note Off",       "Note On",        "Polyphonic Key Pressure",
      "Control Change", "Program Change", "Channel Pressure",
      "Pitch Bend"};
  // Holds only for 80 to EF: 90 gives index 1, while a status below 80 or from F0 up falls outside
  // the seven names. MidiWords returns before the call for both.
  return kTypes[((status & 0xF0) >> 4) - 8];
}

std::string MidiWords(PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  const int32_t data1 = SeMidiByte(message, 1);
  const int32_t data2 = SeMidiByte(message, 2);
  std::string words;
  if (status < 0x80) return words += "no status byte: not a message";
  if (status >= 0xF0) return words += SystemMessage(status);
  const int32_t type = status & 0xF0;
  words += ChannelTypeName(status);
  words += ", channel ";
  words += std::to_string((status & 0x0F) + 1);
  words += ", ";
  switch (type) {
    case 0x80:
    case 0x90:
      Note(words, data1);
      words += ", ";
      Data(words, "velocity", data2);
      // MIDI takes a Note On with velocity 0 as a Note Off.
      if (type == 0x90 && data2 == 0) words += " (ends the note)";
      break;
    case 0xA0:
      Note(words, data1);
      words += ", ";
      Data(words, "pressure", data2);
      break;
    case 0xB0:
      Data(words, "controller", data1);
      words += ", ";
      Data(words, "value", data2);
      break;
    case 0xC0:
      // Only a valid program is counted from 1, so 127 reads "program 128"; a byte above 127 is
      // shown as it stands.
      if (data1 > 127) {
        Data(words, "program byte", data1);
      } else {
        words += "program ";
        words += std::to_string(data1 + 1);
      }
      break;
    case 0xD0:
      Data(words, "pressure", data1);
      break;
    // Only E0 is left here, as statuses below 80 and from F0 up have returned already.
    default:
      Bend(words, data1, data2);
      break;
  }
  if (SeMidiByte(message, 3) != 0) words += "; and a fourth byte, which is no part of MIDI";
  return words;
}

}  // namespace sehost
