// Any bytes as a MIDI file. Checked: the reader keeps to the bytes it is
// given (the sanitizers see every read), refuses with an offset and leaves
// nothing, or gives tracks in tick order whose data lies in their own bytes;
// what the writer writes reads back as the same events and is written again
// byte for byte; the tempo map never runs time backwards beyond rounding; and a file mapped
// through no rules comes out with the same channel messages at the same ticks.
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/file_mapping.h"
#include "fuzz/fuzz_check.h"
#include "host/midi_file.h"

namespace {

// Files of more messages than this are not mapped: the module plays each in a
// block of its own, and the fuzzer would slow to a crawl on them.
constexpr size_t kMostMapped = 4000;

std::string Events(const sehost::MidiFile& file) {
  std::string dump;
  for (const sehost::MidiTrack& track : file.tracks) {
    dump += "|";
    for (const sehost::MidiEvent& e : track.events) {
      if (e.kind == sehost::MidiEventKind::kMeta && e.metaType == 0x2F) continue;
      dump += std::to_string(e.tick) + "," + std::to_string(static_cast<int>(e.kind)) + "," +
              std::to_string(e.metaType) + "," + std::to_string(e.message) + "," +
              std::string(track.DataOf(e)) + ";";
    }
  }
  return dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(bytes);
  if (!reading.error.empty()) {
    FUZZ_CHECK(reading.error.rfind("byte ", 0) == 0, "a refusal names its byte offset");
    FUZZ_CHECK(reading.file.tracks.empty(), "a refused file leaves no track");
    return 0;
  }
  const sehost::MidiFile& file = reading.file;
  const sehost::TempoMap tempo(file);
  size_t channelEvents = 0;
  for (const sehost::MidiTrack& track : file.tracks) {
    uint64_t tick = 0;
    for (const sehost::MidiEvent& e : track.events) {
      FUZZ_CHECK(e.tick >= tick, "a track's events come in tick order");
      // Up to the rounding of a double (and of the x87's wider registers on the target).
      const double before = tempo.Seconds(tick);
      FUZZ_CHECK(tempo.Seconds(e.tick) >= before - 1e-9 * (1.0 + before),
                 "time never runs backwards");
      tick = e.tick;
      if (e.kind == sehost::MidiEventKind::kChannel) ++channelEvents;
      FUZZ_CHECK(e.dataOffset + uint64_t{e.dataLength} <= track.data.size(),
                 "an event's data lies in its track's bytes");
    }
  }
  const std::string written = sehost::WriteMidiFile(file);
  const sehost::MidiFileReading again = sehost::ReadMidiFile(written);
  FUZZ_CHECK(again.error.empty(), "what the writer writes is read");
  for (const sehost::MidiTrack& track : again.file.tracks)
    FUZZ_CHECK(track.damage.empty(), "what the writer writes has no damage");
  FUZZ_CHECK(Events(again.file) == Events(file), "what the writer writes reads as what it wrote");
  FUZZ_CHECK(sehost::WriteMidiFile(again.file) == written, "written again, the same bytes");

  if (channelEvents > kMostMapped) return 0;
  const rulecheck::FileMapping mapping = rulecheck::MapMidiFile({}, file);
  if (!mapping.error.empty()) return 0;  // a file that lasts beyond the module's clock
  FUZZ_CHECK(sehost::WriteMidiFile(mapping.mapped) == written, "through no rules, the same file");
  return 0;
}
