/*
 * Plays the channel messages of a MIDI file through one loaded mapper and rebuilds the file from
 * what comes back, with counts and a report on notes that hang or are cut short. MapMidiFile
 * flattens the tracks into one list in tick order, and each entry then receives its slice of a
 * shared flat list of sent messages. Those slices must be complete before the two later passes
 * read them: one puts them back in place of the original events, the other, Summary, tallies them.
 * FileMappingSummary turns the tallies into text.
 */
#include "checker/file_mapping.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_table.h"
#include "host/midi_words.h"

namespace rulecheck {
namespace {

// One incoming channel message, where it lies in the file and what was sent for it.
struct Played {
  uint64_t tick;
  // Track and index lead back to the event once sorting by tick has mixed the tracks.
  uint32_t track;
  uint32_t index;  // in the track's events
  PackedMidi message;
  uint32_t firstSent;  // in the flat list of everything sent
  // Zero when the module sent nothing for the message; its slice is then empty.
  uint32_t sentCount;
};

// The high four bits of a channel status run from 8 to 14, so 0x90 gives 9 - 8 = 1. Any other
// status shares the last index, 7.
int TypeIndex(PackedMidi message) {
  const uint32_t status = static_cast<uint32_t>(message) & 0xFF;
  return status >= 0x80 && status < 0xF0 ? static_cast<int>(status >> 4) - 8 : kCountedTypes - 1;
}

// The channel bit is set for channel messages alone, since the low bits of another status name no
// channel. A status of 0x92 sets bit 2, which is channel 3.
void Count(MessageCounts& counts, PackedMidi message) {
  const int type = TypeIndex(message);
  ++counts.byType[static_cast<size_t>(type)];
  if (type < kCountedTypes - 1) counts.channels |= static_cast<uint16_t>(1u << (message & 0x0F));
}

std::string Tick(uint64_t tick) { return "tick " + std::to_string(tick); }

// The words for who sent message `n` of what the module sent for `played`:
// the rule the module's own table names, or the message passed on.
std::string Sender(const RuleTable& table, const Played& played, uint32_t n) {
  const Outcome outcome = table.Play(PartsOf(played.message));
  // If the table and the module disagree on how many messages were sent, no sender is named. The
  // check also keeps `n` within what the table sent.
  if (static_cast<uint32_t>(outcome.sentCount) != played.sentCount) return "";
  const int sender = outcome.sender[n];
  return sender < 0 ? "passed on unchanged" : "sent by Rule " + std::to_string(sender + 1);
}

using KeyCounts = std::map<int, int64_t>;  // notes sounding, by key

// Keeps references to the caller's lists, which must outlive it and stay unchanged. Run adds to
// the totals already in the mapping, so it is meant to run once, on fresh counts.
class Summary {
 public:
  Summary(const std::vector<Played>& played, const std::vector<PackedMidi>& sent,
          const RuleTable& table, FileMapping& mapping)
      : m_played(played), m_sent(sent), m_table(table), m_mapping(mapping) {}

  void Run() {
    KeyCounts file;
    for (size_t p = 0; p < m_played.size(); ++p) {
      const Played& in = m_played[p];
      Count(m_mapping.in, in.message);
      // The count is raised for every note start, and its old value tells whether the key was
      // already sounding. The same bookkeeping on the untouched file gives the figures to hold the
      // module's output against.
      if (IsNoteStart(in.message) && file[KeyOf(in.message)]++ > 0) ++m_mapping.cutShort.inFile;
      // An end without a note is ignored; a count below zero would swallow the next start on that
      // key.
      if (IsNoteEnd(in.message) && file[KeyOf(in.message)] > 0) --file[KeyOf(in.message)];
      for (uint32_t n = 0; n < in.sentCount; ++n) {
        const PackedMidi message = m_sent[in.firstSent + n];
        Count(m_mapping.out, message);
        if (IsNoteStart(message)) Start(p, n, message);
        if (IsNoteEnd(message)) End(message);
      }
    }
    // Only after the last message is it known which notes nothing ended.
    Hanging();
    for (const auto& [key, count] : file) m_mapping.hanging.inFile += count;
  }

 private:
  // `played` is an index into m_played, `n` the position within what was sent for that message.
  struct Sounding {
    size_t played;
    uint32_t n;
  };

  void Start(size_t p, uint32_t n, PackedMidi message) {
    std::deque<Sounding>& sounding = m_sounding[KeyOf(message)];
    // The count rises only when the key is already sounding, and the words are written for the
    // first case alone. A third overlapping Note On makes the count 2 and leaves the words as they
    // are.
    if (!sounding.empty() && ++m_mapping.cutShort.count == 1) {
      const Played& earlier = m_played[sounding.front().played];
      m_mapping.cutShort.first = sehost::MidiWords(message) + " at " + Tick(m_played[p].tick) +
                                 " (for " + MessageBytes(m_played[p].message) +
                                 "), while the note from " + Tick(earlier.tick) +
                                 " sounds: one Note Off ends both";
    }
    sounding.push_back({p, n});
  }

  // Takes away one note, the oldest on the key, so two starts and one end leave one note hanging.
  // An end on a silent key changes nothing.
  void End(PackedMidi message) {
    const auto key = m_sounding.find(KeyOf(message));
    if (key != m_sounding.end() && !key->second.empty()) key->second.pop_front();
  }

  void Hanging() {
    std::optional<Sounding> first;
    for (const auto& [key, sounding] : m_sounding) {
      m_mapping.hanging.count += static_cast<int64_t>(sounding.size());
      if (sounding.empty()) continue;
      // Each queue is in the order sent, so comparing the fronts is enough to find the earliest
      // note over all keys.
      const Sounding& oldest = sounding.front();
      // The first the module sent: by the message it answered, then in its order.
      if (!first || oldest.played < first->played ||
          (oldest.played == first->played && oldest.n < first->n)) {
        first = oldest;
      }
    }
    if (!first) return;
    const Played& start = m_played[first->played];
    const PackedMidi note = m_sent[start.firstSent + first->n];
    std::string words = sehost::MidiWords(note) + " at " + Tick(start.tick) + ", for " +
                        MessageBytes(start.message);
    if (const std::string sender = Sender(m_table, start, first->n); !sender.empty())
      words += ", " + sender;
    // What the module made of the incoming note's own end, the first after it.
    for (size_t p = first->played + 1; p < m_played.size(); ++p) {
      const Played& end = m_played[p];
      // The keys compared are those of the incoming messages, not of the sent ones, because a rule
      // may have moved the note to another channel or key.
      if (!IsNoteEnd(end.message) || KeyOf(end.message) != KeyOf(start.message)) continue;
      const std::vector<PackedMidi> sent(m_sent.begin() + end.firstSent,
                                         m_sent.begin() + end.firstSent + end.sentCount);
      words += "; its end at " + Tick(end.tick) + ": " + Arrow(end.message, sent);
      break;
    }
    m_mapping.hanging.first = words;
  }

  const std::vector<Played>& m_played;
  const std::vector<PackedMidi>& m_sent;
  const RuleTable& m_table;
  FileMapping& m_mapping;
  std::map<int, std::deque<Sounding>> m_sounding;  // by key, oldest first
};

// Bit 0 is channel 1, so 0x0009 reads "1, 4".
std::string Channels(uint16_t channels) {
  std::string text;
  for (int c = 0; c < 16; ++c) {
    if (channels & (1u << c)) text += (text.empty() ? "" : ", ") + std::to_string(c + 1);
  }
  return text.empty() ? "none" : text;
}

std::string CountsLine(const char* what, const MessageCounts& counts) {
  std::string line = std::string(what) + std::to_string(counts.Total());
  std::string types;
  for (int t = 0; t < kCountedTypes; ++t) {
    if (counts.byType[static_cast<size_t>(t)] == 0) continue;
    // Undoes TypeIndex: index 1 gives 0x80 + 16 = 0x90. The last index would give 0xF0, which is
    // no channel status, hence the word "other".
    types += (types.empty() ? "" : ", ") +
             std::string(t < kCountedTypes - 1 ? sehost::ChannelTypeName(0x80 + 16 * t) : "other") +
             " " + std::to_string(counts.byType[static_cast<size_t>(t)]);
  }
  return line + (types.empty() ? "" : " (" + types + ")") + "\n";
}

// The file's own figure is told even when the module's output has no such note: a count of 0 with
// 2 in the file reads "none (the file as it is has 2)".
std::string TroubleLine(const char* what, const RecordedNotes& trouble) {
  const std::string inFile =
      trouble.inFile == 0 ? "" : " (the file as it is has " + std::to_string(trouble.inFile) + ")";
  if (trouble.count == 0) return std::string(what) + "none" + inFile + "\n";
  return std::string(what) + std::to_string(trouble.count) + inFile +
         "; the first: " + trouble.first + "\n";
}

}  // namespace

// The status is the low byte and the top byte must be zero: 0x00643C90 is note 60 at velocity 100
// and starts a note. With velocity 0 it would be an end, so no message passes both this test and
// IsNoteEnd.
bool IsNoteStart(PackedMidi message) {
  return (message & 0xF0) == 0x90 && SeMidiByte(message, 2) != 0 && (message >> 24) == 0;
}

bool IsNoteEnd(PackedMidi message) {
  return ((message & 0xF0) == 0x80 || ((message & 0xF0) == 0x90 && SeMidiByte(message, 2) == 0)) &&
         (message >> 24) == 0;
}

// Channel bits above seven note bits: channel 3, held as 2, with note 60 gives 2 * 128 + 60 = 316.
// The mask keeps a note byte above 127 from spilling into the channel.
int KeyOf(PackedMidi message) { return (message & 0x0F) << 7 | (SeMidiByte(message, 1) & 0x7F); }

int64_t MessageCounts::Total() const {
  int64_t total = 0;
  for (const int64_t n : byType) total += n;
  return total;
}

// When `error` is set, the result holds nothing else: no tracks have been written and the counts
// are still zero.
FileMapping MapMidiFile(const std::vector<std::string>& texts, const sehost::MidiFile& file) {
  FileMapping mapping;
  std::vector<Played> played;
  for (uint32_t t = 0; t < file.tracks.size(); ++t) {
    const std::vector<sehost::MidiEvent>& events = file.tracks[t].events;
    for (uint32_t i = 0; i < events.size(); ++i) {
      if (events[i].kind == sehost::MidiEventKind::kChannel)
        played.push_back({events[i].tick, t, i, events[i].message, 0, 0});
    }
  }
  // Each track is in tick order already: the tracks meet by tick, an earlier
  // track first at a tick they share.
  std::stable_sort(played.begin(), played.end(),
                   [](const Played& a, const Played& b) { return a.tick < b.tick; });

  LoadedMapper module(texts);
  const sehost::TempoMap tempo(file);
  std::vector<PackedMidi> sent;
  for (Played& p : played) {
    // Messages that share a tick share this sample too; three at sample 4800 are played at 4800,
    // 4801 and 4802.
    const uint64_t samples = tempo.Samples(p.tick, kMappingRate);
    // Messages of one sample follow each other a sample apart: the module's
    // answer depends on their order, not on their times.
    const uint64_t time = std::max<uint64_t>(samples, module.NextTime());
    // Checked in 64 bits, before the time is narrowed for Map. Together with the step up to
    // NextTime it keeps the time within what Map accepts, which is why `out` is read below without
    // a test.
    if (time > LoadedMapper::kLastTime) {
      mapping.error = "the message at " + Tick(p.tick) + " of track " +
                      std::to_string(p.track + 1) + " lies beyond the " +
                      std::to_string(LoadedMapper::kLastTime) + " samples a mapping can last (" +
                      std::to_string(static_cast<int>(kMappingRate)) + " a second)";
      return mapping;
    }
    const std::optional<std::vector<PackedMidi>> out =
        module.Map(p.message, static_cast<uint32_t>(time));
    // Taken before the new messages are appended: with 40 sent so far and 2 more coming, the slice
    // is 40 and 41.
    p.firstSent = static_cast<uint32_t>(sent.size());
    p.sentCount = static_cast<uint32_t>(out->size());
    sent.insert(sent.end(), out->begin(), out->end());
  }

  // The tracks again, with what was sent in place of each message.
  std::vector<std::vector<const Played*>> byEvent(file.tracks.size());
  for (uint32_t t = 0; t < file.tracks.size(); ++t)
    byEvent[t].resize(file.tracks[t].events.size(), nullptr);
  // These pointers reach into `played`, which must not grow or be sorted again from here on.
  for (const Played& p : played) byEvent[p.track][p.index] = &p;
  mapping.mapped.format = file.format;
  mapping.mapped.division = file.division;
  mapping.mapped.notes = file.notes;
  for (uint32_t t = 0; t < file.tracks.size(); ++t) {
    const sehost::MidiTrack& track = file.tracks[t];
    // This reference holds until the next emplace_back, which may move the tracks.
    sehost::MidiTrack& out = mapping.mapped.tracks.emplace_back();
    out.damage = track.damage;
    for (uint32_t i = 0; i < track.events.size(); ++i) {
      const sehost::MidiEvent& event = track.events[i];
      // A null pointer means the event was no channel message and is copied as it is. A dropped
      // message has a pointer but an empty slice, so it vanishes instead of being copied.
      if (const Played* p = byEvent[t][i]) {
        for (uint32_t n = 0; n < p->sentCount; ++n)
          out.AddChannel(event.tick, sent[p->firstSent + n]);
      } else {
        out.AddData(event.tick, event.kind, event.metaType, track.DataOf(event));
      }
    }
  }

  // The rules are read back as the module parsed them, not parsed again from the texts. The table
  // built from them serves to name the sender of a hanging note.
  std::vector<mapper::MappingRule> rules;
  for (int32_t k = 0; k < mapper::kRuleCount; ++k) rules.push_back(module.Rule(k));
  const RuleTable table(rules, module.HighestRule());
  Summary(played, sent, table, mapping).Run();
  return mapping;
}

// `error` is not among these lines: a mapping that stopped early reads as one without messages, so
// callers have to look at `error` themselves.
std::string FileMappingSummary(const FileMapping& mapping) {
  return CountsLine("messages in: ", mapping.in) + CountsLine("messages out: ", mapping.out) +
         "channels in: " + Channels(mapping.in.channels) + "\n" +
         "channels out: " + Channels(mapping.out.channels) + "\n" +
         TroubleLine("notes that never end: ", mapping.hanging) +
         TroubleLine("notes cut short: ", mapping.cutShort);
}

}  // namespace rulecheck
