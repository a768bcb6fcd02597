// A recording through the real module: every track's channel messages, all
// tracks together in time order as a sequencer plays them to one module, and
// the same file back with what the module sends in place of each message.
// Each track keeps its timing and its meta and system exclusive events; the
// messages sent for one incoming message keep its tick, in the module's order,
// and a message the module drops leaves nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/midi_file.h"

namespace rulecheck {

// The seven channel message types, Note Off to Pitch Bend, and then every
// other message the module sends (one no channel status makes).
inline constexpr int kCountedTypes = 8;

struct MessageCounts {
  std::array<int64_t, kCountedTypes> byType{};
  uint16_t channels = 0;  // bit c: channel c+1 was used
  int64_t Total() const;
};

struct RecordedNotes {
  int64_t count = 0;
  std::string first;   // the first case in words; empty when none
  int64_t inFile = 0;  // as many in the file as it is, which no rule causes
};

struct FileMapping {
  sehost::MidiFile mapped;
  MessageCounts in, out;
  RecordedNotes hanging;   // notes sent that nothing sent ends
  RecordedNotes cutShort;  // notes sent to a key already sounding: its next Note Off ends both
  std::string error;       // why the file could not be played through; empty when it was
};

// The sample rate at which the file's ticks become the module's sample times.
inline constexpr double kMappingRate = 48000.0;

// What counts as a note in a file, for the summary and the page's piano roll
// alike: a Note On that sounds, a Note Off or a Note On of velocity 0 that
// ends one, and the key (channel and note) it sounds on.
bool IsNoteStart(PackedMidi message);
bool IsNoteEnd(PackedMidi message);
int KeyOf(PackedMidi message);

FileMapping MapMidiFile(const std::vector<std::string>& texts, const sehost::MidiFile& file);

// The summary, a line each: messages in and out by type, the channels, the
// notes that never end and those cut short.
std::string FileMappingSummary(const FileMapping& mapping);

}  // namespace rulecheck
