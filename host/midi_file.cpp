/*
 * Turns the bytes of a Standard MIDI File into tracks of events at absolute ticks, writes such
 * tracks back as a file, and converts ticks to seconds and samples. A problem in the header, too
 * long a file or no track at all refuses the whole file with an error. Damage inside a track ends
 * only that track and keeps the events before it, and lesser oddities become notes. Reading and
 * writing share one table of message lengths, and the tempo map is built from the same tempo
 * events and time division that the reader has checked.
 */
#include "host/midi_file.h"

#include <algorithm>
#include <cmath>

#include "host/midi_hex.h"
#include "host/midi_words.h"

namespace sehost {
namespace {

constexpr uint8_t kMetaStatus = 0xFF;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kTempo = 0x51;
constexpr uint32_t kLongestDelta = 0x0FFFFFFF;  // four bytes of seven bits
// A chunk starts with a four-letter kind and a four-byte length, which does not count these eight
// bytes.
constexpr size_t kChunkHeader = 8;
constexpr size_t kMostTracks = 65535;
constexpr double kDefaultTempo = 500000.0;  // microseconds a quarter note: 120 beats a minute

// Reads `count` bytes, at most four, with the highest first: 07 A1 20 gives 500000. The caller
// must have checked that they lie inside `bytes`. The cast keeps a byte of 80 or more from being
// sign-extended where char is signed.
uint32_t BigEndian(std::string_view bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

std::string At(size_t offset) { return "byte " + std::to_string(offset) + ": "; }

// Reads one track's events from bytes [begin, end) of the file.
class TrackReader {
 public:
  TrackReader(std::string_view file, size_t begin, size_t end, MidiFile& midi, MidiTrack& track)
      : m_file(file), m_pos(begin), m_end(end), m_midi(midi), m_track(track) {}

  // Reads events until an End of Track, the end of the chunk or the first damage; whatever was
  // read before stays in the track. Delta times are summed, so each event carries its absolute
  // tick. A chunk that ends cleanly without an End of Track is not damage.
  void Read() {
    uint64_t tick = 0;
    uint32_t running = 0;
    while (m_pos < m_end) {
      const size_t eventStart = m_pos;
      uint32_t delta;
      if (!Length(delta, "delta time")) return;
      tick += delta;
      if (m_pos >= m_end)
        return Damage(eventStart, "the track ends after a delta time, with no event");
      const size_t statusAt = m_pos;
      const uint8_t first = Byte();
      if (first < 0x80) {
        if (running == 0) {
          return Damage(statusAt, "data byte " + HexByte(first) +
                                      " with no status before it (running status with no status)");
        }
        --m_pos;  // the first data byte of a message in the running status
      } else if (first < 0xF0) {
        // Only a channel status is remembered. SysEx and meta events leave it as it is, so a file
        // that goes on in running status after one of them can still be read.
        running = first;
      }
      if (first < 0xF0) {
        // Here `running` is the message's status in both cases: the byte just read, or the earlier
        // one when the message began with a data byte.
        if (!Channel(tick, running, statusAt)) return;
      } else if (first == 0xF0 || first == 0xF7) {
        if (!Data(tick, first == 0xF0 ? MidiEventKind::kSysEx : MidiEventKind::kSysExEscape, 0))
          return;
      } else if (first == kMetaStatus) {
        if (m_pos >= m_end) return Damage(statusAt, "the track ends inside a meta event");
        const uint8_t type = Byte();
        if (!Data(tick, MidiEventKind::kMeta, type)) return;
        // The End of Track itself has been stored, since its tick may lie after the last event and
        // WriteTrack needs it. Bytes left in the chunk after it are ignored.
        if (type == kEndOfTrack) return;
      } else {
        return Damage(statusAt, "status " + HexByte(first) + " is not an event a MIDI file holds");
      }
    }
  }

 private:
  uint8_t Byte() { return static_cast<uint8_t>(m_file[m_pos++]); }

  // Keeps the first damage only, which is the one that stopped the reading.
  void Damage(size_t offset, const std::string& why) {
    if (m_track.damage.empty()) m_track.damage = At(offset) + why;
  }

  // A variable-length quantity: at most four bytes of seven bits.
  bool Length(uint32_t& value, const char* what) {
    // The high bit of a byte says that another follows, and the low seven bits are shifted in: 81
    // 48 gives 1 * 128 + 72 = 200. Stopping at four bytes keeps the value within 28 bits.
    const size_t start = m_pos;
    value = 0;
    for (int count = 0; count < 4; ++count) {
      if (m_pos >= m_end) {
        Damage(start, std::string("the track ends inside a ") + what);
        return false;
      }
      const uint8_t byte = Byte();
      value = value << 7 | (byte & 0x7F);
      if (byte < 0x80) return true;
    }
    Damage(start, std::string("a ") + what + " longer than four bytes");
    return false;
  }

  // Reads the data bytes that `status` calls for and packs the message with the status lowest: 90
  // 3C 64 becomes 0x643C90. `start` is where the message began, for the report of a track that
  // ends too early.
  bool Channel(uint64_t tick, uint32_t status, size_t start) {
    const int dataBytes = ShortMessageLength(status) - 1;
    uint32_t data[2] = {0, 0};
    for (int i = 0; i < dataBytes; ++i) {
      if (m_pos >= m_end) {
        Damage(start, std::string("the track ends inside a ") +
                          ChannelTypeName(static_cast<int32_t>(status)));
        return false;
      }
      data[i] = Byte();
      if (data[i] >= 0x80) {
        // Byte() has already moved on, so the offending byte is one back.
        Damage(m_pos - 1, "byte " + HexByte(data[i]) + " where a " +
                              ChannelTypeName(static_cast<int32_t>(status)) +
                              " has a data byte (under 80)");
        return false;
      }
    }
    m_track.AddChannel(tick, status | data[0] << 8 | data[1] << 16);
    return true;
  }

  // Reads the length and the bytes that follow, for SysEx, escape and meta events alike;
  // `metaType` has a meaning only for a meta event.
  bool Data(uint64_t tick, MidiEventKind kind, uint8_t metaType) {
    const size_t start = m_pos;
    uint32_t length;
    if (!Length(length, "length")) return false;
    // Compared with the bytes that remain, so no sum can overflow and the substr below gets the
    // full length.
    if (length > m_end - m_pos) {
      Damage(start, "a length of " + std::to_string(length) + " bytes points past the end of the " +
                        "track, at byte " + std::to_string(m_end));
      return false;
    }
    const std::string_view bytes = m_file.substr(m_pos, length);
    if (kind == MidiEventKind::kMeta && metaType == kTempo && length == 3 &&
        BigEndian(bytes, 0, 3) == 0) {
      // `start` is the length byte; the event's FF stands two bytes before it, ahead of the type.
      // The event is still stored, and TempoMap passes over it.
      m_midi.notes.push_back(At(start - 2) + "a tempo of 0: the tempo before it holds");
    }
    m_track.AddData(tick, kind, metaType, bytes);
    m_pos += length;
    return true;
  }

  std::string_view m_file;
  size_t m_pos;
  size_t m_end;
  MidiFile& m_midi;
  MidiTrack& m_track;
};

// Empties the file as well, so that a refused reading never hands out a half-filled one.
std::string Refused(MidiFileReading& reading, size_t offset, const std::string& why) {
  reading.error = At(offset) + why;
  reading.file = MidiFile{};
  return reading.error;
}

// Checks the header and sets `next` to the first byte after it. The length checks come first: they
// guarantee the six bytes read below. A header longer than six bytes is accepted and its extra
// bytes are skipped.
bool ReadHeader(std::string_view bytes, MidiFileReading& reading, size_t& next) {
  if (bytes.size() < kChunkHeader || bytes.substr(0, 4) != "MThd") {
    Refused(reading, 0, "not a MIDI file: it does not start with MThd");
    return false;
  }
  const uint32_t length = BigEndian(bytes, 4, 4);
  if (length < 6) {
    Refused(reading, 4, "a header of " + std::to_string(length) + " bytes, where it needs 6");
    return false;
  }
  if (length > bytes.size() - kChunkHeader) {
    Refused(reading, 4,
            "a header of " + std::to_string(length) + " bytes points past the end of the file");
    return false;
  }
  MidiFile& file = reading.file;
  const uint32_t format = BigEndian(bytes, 8, 2);
  if (format == 2) {
    Refused(reading, 8,
            "format 2 (independent sequences) is not read: save the song as format 0 or 1");
    return false;
  }
  if (format > 2) {
    Refused(reading, 8, "format " + std::to_string(format) + " is not a MIDI file format");
    return false;
  }
  file.format = static_cast<uint16_t>(format);
  file.division = static_cast<uint16_t>(BigEndian(bytes, 12, 2));
  // With the top bit set, the high byte is the negative frame rate and the low byte the ticks a
  // frame: 0xE728 has E7, which is -25, so 25 frames a second of 40 ticks each.
  if (file.division & 0x8000) {
    const int rate = -static_cast<int8_t>(file.division >> 8);
    if (rate != 24 && rate != 25 && rate != 29 && rate != 30) {
      Refused(reading, 12,
              "a time of " + std::to_string(rate) +
                  " frames a second, where SMPTE time has 24, 25, 29 or 30");
      return false;
    }
    // TempoMap divides by the ticks a frame, or by the ticks a quarter note, so neither may be 0.
    if ((file.division & 0xFF) == 0) {
      Refused(reading, 13, "a time of 0 ticks a frame");
      return false;
    }
  } else if (file.division == 0) {
    Refused(reading, 12, "a time of 0 ticks a quarter note");
    return false;
  }
  next = kChunkHeader + length;
  return true;
}

void WriteBigEndian(std::string& out, uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Collects groups of seven bits from the lowest up, then writes them in reverse with the high bit
// on all but the last: 200 gives 81 48. The value must not exceed kLongestDelta, as `bytes` has
// room for four groups.
void WriteLength(std::string& out, uint32_t value) {
  char bytes[4];
  int count = 0;
  do {
    bytes[count++] = static_cast<char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out += static_cast<char>(bytes[--count] | 0x80);
  out += bytes[0];
}

// True for a message that can be written as a plain channel event: a channel status, data bytes
// under 80, and zero in every byte beyond its length. 0x643C90 passes; 0x01643C90 does not, for
// its fourth byte would be lost.
bool CleanChannelMessage(PackedMidi message) {
  const auto bytes = static_cast<uint32_t>(message);
  const uint32_t status = bytes & 0xFF;
  if (status < 0x80 || status >= 0xF0) return false;
  if (ShortMessageLength(status) == 2) return (bytes & 0xFFFF8000u) == 0;
  return (bytes & 0xFF808000u) == 0;
}

// The bytes of a message that is not a clean channel message: its length by
// its status, and every byte up to the last that is not zero beyond it.
std::string MessageBytes(PackedMidi message) {
  const auto bytes = static_cast<uint32_t>(message);
  // For 0x00643CC5 the status C5 gives two bytes, but the third is 64, so three are taken. A zero
  // inside the message is kept as long as something beyond it is not zero.
  int count = ShortMessageLength(bytes & 0xFF);
  while (count < 4 && (bytes >> (8 * count)) != 0) ++count;
  std::string out;
  for (int i = 0; i < count; ++i) out += static_cast<char>(bytes >> (8 * i) & 0xFF);
  return out;
}

// Builds the track's body first, because the chunk's length stands before it. The events are
// expected in order of tick: one earlier than its predecessor is written with a delta of 0, at the
// predecessor's tick.
void WriteTrack(std::string& out, const MidiTrack& track) {
  std::string body;
  uint64_t previous = 0;
  uint64_t endTick = 0;
  uint32_t running = 0;
  const auto delta = [&](uint64_t tick) {
    uint64_t gap = tick > previous ? tick - previous : 0;
    // A gap no delta time can hold is bridged by empty text events.
    while (gap > kLongestDelta) {
      WriteLength(body, kLongestDelta);
      body += "\xFF\x01";
      // Appended on its own: inside the literal, a zero byte would end the C string.
      body += '\0';
      gap -= kLongestDelta;
      // The text event just written cancels running status, so the next channel message must state
      // its status again.
      running = 0;
    }
    WriteLength(body, static_cast<uint32_t>(gap));
    previous = std::max(previous, tick);
  };
  for (const MidiEvent& event : track.events) {
    if (event.kind == MidiEventKind::kMeta && event.metaType == kEndOfTrack) {
      // The track ends at its last event, or later where its End of Track says so.
      endTick = std::max(endTick, event.tick);
      continue;
    }
    delta(event.tick);
    if (event.kind == MidiEventKind::kChannel && CleanChannelMessage(event.message)) {
      const uint32_t status = static_cast<uint32_t>(event.message) & 0xFF;
      // `running` starts at 0, which equals no channel status, so the first message always writes
      // its own.
      if (status != running) body += static_cast<char>(status);
      running = status;
      body += static_cast<char>(event.message >> 8 & 0x7F);
      if (ShortMessageLength(status) == 3) body += static_cast<char>(event.message >> 16 & 0x7F);
      continue;
    }
    // SysEx and meta events cancel running status for whoever reads the file.
    running = 0;
    std::string_view data;
    std::string escaped;
    if (event.kind == MidiEventKind::kChannel) {
      escaped = MessageBytes(event.message);
      data = escaped;
      // An F7 event may carry any bytes, so a message that is no valid channel event keeps its
      // bytes. Read back, it is a kSysExEscape event, no longer a channel message.
      body += '\xF7';
    } else if (event.kind == MidiEventKind::kMeta) {
      data = track.DataOf(event);
      body += '\xFF';
      body += static_cast<char>(event.metaType);
    } else {
      data = track.DataOf(event);
      body += event.kind == MidiEventKind::kSysEx ? '\xF0' : '\xF7';
    }
    WriteLength(body, static_cast<uint32_t>(data.size()));
    body.append(data);
  }
  // `previous` is the last tick written, so an End of Track that came earlier is moved to it and a
  // later one keeps its silence.
  delta(std::max(previous, endTick));
  body += "\xFF\x2F";
  body += '\0';
  out += "MTrk";
  WriteBigEndian(out, static_cast<uint32_t>(body.size()), 4);
  out += body;
}

}  // namespace

void MidiTrack::AddData(uint64_t tick, MidiEventKind kind, uint8_t metaType,
                        std::string_view bytes) {
  MidiEvent event;
  event.tick = tick;
  event.kind = kind;
  event.metaType = metaType;
  // The event notes where its bytes start in the track's shared `data`, not a pointer, since
  // appending may move the string's storage.
  event.dataOffset = static_cast<uint32_t>(data.size());
  event.dataLength = static_cast<uint32_t>(bytes.size());
  data.append(bytes);
  events.push_back(event);
}

void MidiTrack::AddChannel(uint64_t tick, PackedMidi message) {
  MidiEvent event;
  event.tick = tick;
  event.message = message;
  events.push_back(event);
}

// The length of a message in bytes, its status included. Only the lowest byte of the argument
// counts, so a packed message may be passed whole. Without a status to go by (under 80) the answer
// is 3.
int ShortMessageLength(uint32_t status) {
  status &= 0xFF;
  if (status < 0x80) return 3;
  if (status < 0xF0) return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
  if (status == 0xF1 || status == 0xF3) return 2;
  if (status == 0xF2) return 3;
  return 1;
}

MidiFileReading ReadMidiFile(std::string_view bytes) {
  MidiFileReading reading;
  if (bytes.size() > kMidiFileLimit) {
    Refused(reading, 0,
            "the file holds " + std::to_string(bytes.size()) +
                " bytes, more than the 16 MB a MIDI file may have");
    return reading;
  }
  size_t pos = 0;
  if (!ReadHeader(bytes, reading, pos)) return reading;
  MidiFile& file = reading.file;
  const uint32_t named = BigEndian(bytes, 10, 2);
  while (pos < bytes.size()) {
    if (bytes.size() - pos < kChunkHeader) {
      file.notes.push_back(At(pos) + std::to_string(bytes.size() - pos) +
                           " bytes after the last chunk, too few for another");
      break;
    }
    const uint32_t length = BigEndian(bytes, pos + 4, 4);
    const size_t begin = pos + kChunkHeader;
    // `begin` is at most the file's size here, so the subtraction cannot wrap. A chunk cut short
    // is read up to the end of the file, which also ends the loop; otherwise `pos` moves on by at
    // least the eight header bytes.
    const bool whole = length <= bytes.size() - begin;
    const size_t end = whole ? begin + length : bytes.size();
    if (bytes.substr(pos, 4) == "MTrk" && file.tracks.size() == kMostTracks) {
      // The header counts tracks in two bytes: a file written again could
      // name no more.
      file.notes.push_back(At(pos) +
                           "the tracks from here on are left out: a MIDI file holds at most " +
                           std::to_string(kMostTracks));
      break;
    }
    if (bytes.substr(pos, 4) == "MTrk") {
      MidiTrack& track = file.tracks.emplace_back();
      TrackReader(bytes, begin, end, file, track).Read();
      // Only when the reader found nothing itself: its own report says more exactly where the
      // track broke off.
      if (!whole && track.damage.empty()) {
        track.damage = At(pos + 4) + "the track's length of " + std::to_string(length) +
                       " bytes points past the end of the file, at byte " +
                       std::to_string(bytes.size());
      }
    } else if (!whole) {
      // A chunk of another kind is skipped, as the format asks; one that runs
      // past the end leaves nothing after it.
      file.notes.push_back(At(pos + 4) + "a chunk's length of " + std::to_string(length) +
                           " bytes points past the end of the file");
    }
    pos = end;
  }
  if (file.tracks.empty()) {
    Refused(reading, pos, "the file holds no track");
    return reading;
  }
  if (file.tracks.size() != named) {
    file.notes.push_back(At(10) + "the header names " + std::to_string(named) +
                         " tracks, the file holds " + std::to_string(file.tracks.size()));
  }
  if (file.format == 0 && file.tracks.size() > 1) {
    file.notes.push_back(At(8) + "format 0 holds one track, this file " +
                         std::to_string(file.tracks.size()) + ": they are read as format 1");
    // Changed in the file too, so that WriteMidiFile does not name format 0 for several tracks.
    file.format = 1;
  }
  return reading;
}

// Writes the header's track count from the tracks present, in two bytes, so there may be no more
// than kMostTracks of them.
std::string WriteMidiFile(const MidiFile& file) {
  std::string out = "MThd";
  WriteBigEndian(out, 6, 4);
  WriteBigEndian(out, file.format, 2);
  WriteBigEndian(out, static_cast<uint32_t>(file.tracks.size()), 2);
  WriteBigEndian(out, file.division, 2);
  for (const MidiTrack& track : file.tracks) WriteTrack(out, track);
  return out;
}

// Builds a list of changes in rising tick order, each with the time at which it starts and the
// seconds a tick from there on. The first is at tick 0, which Seconds relies on.
TempoMap::TempoMap(const MidiFile& file) {
  if (file.division & 0x8000) {
    const int rate = -static_cast<int8_t>(file.division >> 8);
    // A rate of 29 stands for 30000/1001, about 29.97 frames a second. SMPTE time does not depend
    // on tempo, so this one entry serves the whole file.
    const double frames = rate == 29 ? 30000.0 / 1001.0 : rate;
    m_changes.push_back({0, 0.0, 1.0 / (frames * (file.division & 0xFF))});
    return;
  }
  const double ticksPerQuarter = file.division;
  struct Tempo {
    uint64_t tick;
    uint32_t microseconds;
  };
  std::vector<Tempo> tempos;
  // Tempo events count from whichever track they stand in, as all tracks share one timeline.
  for (const MidiTrack& track : file.tracks) {
    for (const MidiEvent& event : track.events) {
      if (event.kind != MidiEventKind::kMeta || event.metaType != kTempo || event.dataLength != 3)
        continue;
      const uint32_t microseconds = BigEndian(track.DataOf(event), 0, 3);
      if (microseconds != 0) tempos.push_back({event.tick, microseconds});
    }
  }
  // Stable, so that tempos at the same tick stay in track order and the last of them wins below.
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
  m_changes.push_back({0, 0.0, kDefaultTempo / 1e6 / ticksPerQuarter});
  for (const Tempo& tempo : tempos) {
    const double perTick = tempo.microseconds / 1e6 / ticksPerQuarter;
    Change& last = m_changes.back();
    if (tempo.tick == last.tick) {
      last.secondsPerTick = perTick;  // the last change at a tick is the one that holds
      continue;
    }
    // The new start time is the old one plus the ticks between at the old tempo. With 480 ticks a
    // quarter note and the default tempo, a change to 250000 at tick 960 starts at 1.0 seconds,
    // and tick 1440 then falls at 1.25.
    m_changes.push_back(
        {tempo.tick,
         last.seconds + static_cast<double>(tempo.tick - last.tick) * last.secondsPerTick,
         perTick});
  }
}

double TempoMap::Seconds(uint64_t tick) const {
  // Finds the first change after `tick`; the one before it holds. It exists for any tick, because
  // the first change is at 0.
  const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), tick,
                                      [](uint64_t t, const Change& c) { return t < c.tick; });
  const Change& change = *(after - 1);
  return change.seconds + static_cast<double>(tick - change.tick) * change.secondsPerTick;
}

uint64_t TempoMap::Samples(uint64_t tick, double rate) const {
  // A hair above the exact product, so that a time that falls on a sample is
  // not rounded down to the one before by the error of the sum.
  const double samples = std::floor(Seconds(tick) * rate * (1.0 + 1e-12));
  // The bound lies just under 2 to the 64th: converting a larger double to uint64_t would be
  // undefined, so such a time becomes the largest value instead.
  return samples < 1.8e19 ? static_cast<uint64_t>(samples) : UINT64_MAX;
}

}  // namespace sehost
