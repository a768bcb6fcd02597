#include "workbench/engine/recording.h"

#include <algorithm>
#include <deque>
#include <map>

#include "checker/file_mapping.h"
#include "host/midi_file.h"
#include "se_sdk/se_midi.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

// The page's memory is 32-bit: a 16 MB file of running status holds millions
// of messages, each mapped, drawn and listed several times over. rulecheck
// --map takes any file the reader takes.
constexpr size_t kMostRecordingMessages = 1'000'000;

struct Note {
  double start;
  double end;  // -1 for a note that never ends
  int channel;
  int key;
};

struct Timed {
  uint64_t tick;
  PackedMidi message;
};

// The channel messages of every track together, in the order the mapping
// plays them: by tick, an earlier track first at a tick they share.
std::vector<Timed> ChannelMessagesOf(const sehost::MidiFile& file) {
  std::vector<Timed> messages;
  for (const sehost::MidiTrack& track : file.tracks) {
    for (const sehost::MidiEvent& e : track.events)
      if (e.kind == sehost::MidiEventKind::kChannel) messages.push_back({e.tick, e.message});
  }
  std::stable_sort(messages.begin(), messages.end(),
                   [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
  return messages;
}

// A Note Off ends the oldest note sounding on its key.
std::vector<Note> NotesOf(const sehost::MidiFile& file) {
  const std::vector<Timed> messages = ChannelMessagesOf(file);
  const sehost::TempoMap tempo(file);
  std::vector<Note> notes;
  std::map<int, std::deque<size_t>> sounding;
  for (const Timed& m : messages) {
    const bool starts = rulecheck::IsNoteStart(m.message);
    if (!starts && !rulecheck::IsNoteEnd(m.message)) continue;
    const int key = rulecheck::KeyOf(m.message);
    std::deque<size_t>& open = sounding[key];
    if (starts) {
      open.push_back(notes.size());
      notes.push_back({tempo.Seconds(m.tick), -1.0, (key >> 7) + 1, key & 0x7F});
    } else if (!open.empty()) {
      notes[open.front()].end = tempo.Seconds(m.tick);
      open.pop_front();
    }
  }
  return notes;
}

void WriteNotes(JsonWriter& json, const std::vector<Note>& notes) {
  json.BeginArray();
  for (const Note& n : notes) {
    json.BeginArray().Number(n.start).Number(n.end).Number(int64_t{n.channel});
    json.Number(int64_t{n.key}).EndArray();
  }
  json.EndArray();
}

// What a MIDI output is sent to play the file: [seconds, status, data...] of
// each channel message, in playing order. One that no port can carry (a
// status the module built that is no channel status, a data byte over 127)
// is left out.
void WritePlayList(JsonWriter& json, const sehost::MidiFile& file) {
  const sehost::TempoMap tempo(file);
  json.BeginArray();
  for (const Timed& m : ChannelMessagesOf(file)) {
    const auto bytes = static_cast<uint32_t>(m.message);
    const int status = SeMidiByte(m.message, 0);
    const int length = sehost::ShortMessageLength(static_cast<uint32_t>(status));
    bool carried = status >= 0x80 && status < 0xF0 && (bytes >> 24) == 0;
    for (int k = 1; k < length; ++k) carried = carried && SeMidiByte(m.message, k) <= 127;
    if (!carried) continue;
    json.BeginArray().Number(tempo.Seconds(m.tick));
    for (int k = 0; k < length; ++k) json.Number(int64_t{SeMidiByte(m.message, k)});
    json.EndArray();
  }
  json.EndArray();
}

}  // namespace

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < left ? static_cast<uint8_t>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; ++k) out += k <= left ? kDigits[group >> (18 - 6 * k) & 0x3F] : '=';
  }
  return out;
}

std::string RecordingJson(const std::vector<std::string>& texts, const std::string& bytes) {
  JsonWriter json;
  json.BeginObject();
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(bytes);
  if (!reading.error.empty()) return json.Member("error", reading.error).EndObject().Text();
  size_t messages = 0;
  for (const sehost::MidiTrack& track : reading.file.tracks) {
    for (const sehost::MidiEvent& e : track.events)
      messages += e.kind == sehost::MidiEventKind::kChannel ? 1 : 0;
  }
  if (messages > kMostRecordingMessages) {
    return json
        .Member("error", "the file holds " + std::to_string(messages) +
                             " channel messages, more than the " +
                             std::to_string(kMostRecordingMessages) +
                             " the page maps: rulecheck --map maps it whole")
        .EndObject()
        .Text();
  }
  const rulecheck::FileMapping mapping = rulecheck::MapMidiFile(texts, reading.file);
  if (!mapping.error.empty()) return json.Member("error", mapping.error).EndObject().Text();

  json.Key("notes").BeginArray();
  for (const std::string& note : reading.file.notes) json.String(note);
  for (size_t t = 0; t < reading.file.tracks.size(); ++t) {
    const std::string& damage = reading.file.tracks[t].damage;
    if (!damage.empty())
      json.String("track " + std::to_string(t + 1) + " damaged, played up to it: " + damage);
  }
  json.EndArray();
  json.Member("summary", rulecheck::FileMappingSummary(mapping));
  const std::vector<Note> in = NotesOf(reading.file);
  const std::vector<Note> out = NotesOf(mapping.mapped);
  double seconds = 0.0;
  for (const std::vector<Note>* notes : {&in, &out}) {
    for (const Note& n : *notes) seconds = std::max({seconds, n.start, n.end});
  }
  json.Member("seconds", seconds);
  json.Key("in");
  WriteNotes(json, in);
  json.Key("out");
  WriteNotes(json, out);
  json.Key("play");
  WritePlayList(json, mapping.mapped);
  json.Member("hanging", mapping.hanging.count);
  json.Member("mapped", Base64(sehost::WriteMidiFile(mapping.mapped)));
  return json.EndObject().Text();
}

}  // namespace workbench
