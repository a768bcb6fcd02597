// MIDI files written byte by byte for the tests, so that a test shows the
// exact bytes a reader is given: chunks, delta times and events.
#pragma once

#include <cstdint>
#include <string>

namespace midi_bytes {

inline std::string Length(uint32_t value) {
  std::string out(1, static_cast<char>(value & 0x7F));
  for (value >>= 7; value != 0; value >>= 7)
    out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return out;
}

inline std::string BigEndian(uint32_t value, int count) {
  std::string out;
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

inline std::string Header(int format, int tracks, int division) {
  return "MThd" + BigEndian(6, 4) + BigEndian(format, 2) + BigEndian(tracks, 2) +
         BigEndian(division, 2);
}

inline std::string Track(const std::string& body) {
  return "MTrk" + BigEndian(static_cast<uint32_t>(body.size()), 4) + body;
}

// Bytes from hexadecimal pairs: Hex("90 3C 64").
inline std::string Hex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i += 3)
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

inline const std::string kEnd = Hex("00 FF 2F 00");

// A tempo change: delta, FF 51 03 and the microseconds of a quarter note.
inline std::string Tempo(uint32_t delta, uint32_t microseconds) {
  return Length(delta) + Hex("FF 51 03") + BigEndian(microseconds, 3);
}

}  // namespace midi_bytes
