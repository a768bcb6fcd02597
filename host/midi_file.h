// Standard MIDI Files, read and written as plain data: a file is tracks of
// events at absolute ticks. Formats 0 and 1 are read; format 2 (independent
// sequences, each with a tempo map of its own) is refused. Running status is
// taken, meta events and system exclusive (both the F0 and the F7 form) are
// kept byte for byte, and every length and offset is checked against the
// bytes given: a damaged track is read up to its damage, which is named with
// its byte offset, and the other tracks are read on.
//
// The writer's output reads back to the same data, and writing that again
// gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "se_sdk/se_abi.h"

namespace sehost {

// The most bytes a MIDI file may have: a long recorded performance is well
// under a megabyte, and what its events take in memory stays far below a
// 32-bit process's room.
constexpr size_t kMidiFileLimit = size_t{16} << 20;

enum class MidiEventKind : uint8_t {
  kChannel,      // Note Off to Pitch Bend, in `message`
  kMeta,         // FF type length data; `metaType` is its type
  kSysEx,        // F0 length data: the data follows the F0 byte (its closing F7 among it)
  kSysExEscape,  // F7 length data: any bytes, a continued exclusive message among them
};

struct MidiEvent {
  uint64_t tick = 0;  // from the start of the track
  MidiEventKind kind = MidiEventKind::kChannel;
  uint8_t metaType = 0;
  PackedMidi message = 0;   // channel events: status, data bytes, packed as the modules take them
  uint32_t dataOffset = 0;  // other events: their data, in the track's `data`
  uint32_t dataLength = 0;
};

struct MidiTrack {
  std::vector<MidiEvent> events;  // in the order of the file, so by tick
  std::string data;               // the data of the meta and system exclusive events
  std::string
      damage;  // why the track could not be read to its end, with the byte offset; empty when whole

  std::string_view DataOf(const MidiEvent& event) const {
    return std::string_view(data).substr(event.dataOffset, event.dataLength);
  }
  // Adds a meta or system exclusive event with its data.
  void AddData(uint64_t tick, MidiEventKind kind, uint8_t metaType, std::string_view bytes);
  void AddChannel(uint64_t tick, PackedMidi message);
};

struct MidiFile {
  uint16_t format = 1;
  // Ticks per quarter note; or, with the top bit set, SMPTE time: the frame
  // rate negated in the high byte and ticks per frame in the low byte.
  uint16_t division = 480;
  std::vector<MidiTrack> tracks;
  // What is amiss in the file beyond a track's damage (a tempo of 0, fewer
  // tracks than the header names), each with its byte offset.
  std::vector<std::string> notes;
};

struct MidiFileReading {
  MidiFile file;
  std::string error;  // why the file was refused, with the byte offset; empty when read
};

MidiFileReading ReadMidiFile(std::string_view bytes);

// The file's bytes. Channel events whose status is not a channel status or
// whose data bytes do not fit in seven bits are written as F7 events of
// their bytes, so that nothing the file holds is taken for another event.
std::string WriteMidiFile(const MidiFile& file);

// The number of bytes a short message has by its status byte: 3 for Note Off
// to Control Change and Pitch Bend, 2 for Program Change, Channel Pressure,
// F1 and F3, 3 for F2, 1 for the other system statuses, and 3 for a first
// byte under 80 (no status: its bytes are kept as they are).
int ShortMessageLength(uint32_t status);

// Ticks to time by the tempo changes (FF 51) of every track of the file; 120
// beats a minute until the first. A tempo of 0 is no tempo: the one before it holds.
class TempoMap {
 public:
  explicit TempoMap(const MidiFile& file);
  double Seconds(uint64_t tick) const;
  // The sample at which `tick` falls at `rate` samples a second, rounded down.
  uint64_t Samples(uint64_t tick, double rate) const;

 private:
  struct Change {
    uint64_t tick;
    double seconds;         // at `tick`
    double secondsPerTick;  // from `tick` on
  };
  std::vector<Change> m_changes;  // by tick, the first at tick 0
};

}  // namespace sehost
