/*
 * Finds hanging notes by playing them instead of reading the rules' fields. Each channel and note
 * is sent as a Note On and as both forms of its ending through a mapper holding all the rules; a
 * place where a note starts but does not end is a hang. Only then are single rules played alone,
 * to find the one to warn about. The search keeps one warning per rule, so the order in which
 * notes are tried decides which example is shown.
 */
#include "hanging_notes.h"

#include <memory>
#include <set>
#include <utility>

#include "loaded_mapper.h"
#include "mapping_rule.h"
#include "midi_text.h"

namespace rulecheck {
namespace {

struct Place {
  int channel;  // 0 to 15
  int note;
  // Gives std::set its order, by channel and then note; both fields must take part, or different
  // places would merge.
  bool operator<(const Place& other) const {
    return std::pair(channel, note) < std::pair(other.channel, other.note);
  }
  bool operator==(const Place&) const = default;
};

constexpr int kNoteOnVelocity = 100;
constexpr int kMiddleC = 60;

// Puts the status in the lowest byte: status 0x90, note 60 and velocity 100 give 0x643C90.
// PlaceOf, StartsNote and EndsNote unpack the same layout.
PackedMidi Message(int status, int data1, int data2) {
  return static_cast<PackedMidi>(status | data1 << 8 | data2 << 16);
}

Place PlaceOf(PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  return {static_cast<int>(bits & 0x0F), static_cast<int>((bits >> 8) & 0xFF)};
}

// Velocity 0 is excluded because such a Note On ends a note; EndsNote counts it instead.
bool StartsNote(PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  return (bits & 0xF0) == mapper::kTypeNoteOn && ((bits >> 16) & 0xFF) != 0;
}

bool EndsNote(PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  return (bits & 0xF0) == mapper::kTypeNoteOff ||
         ((bits & 0xF0) == mapper::kTypeNoteOn && ((bits >> 16) & 0xFF) == 0);
}

// The set drops duplicates, so a note sent twice to one place needs only one ending there.
std::set<Place> PlacesWhere(const std::vector<PackedMidi>& sent, bool (*kind)(PackedMidi)) {
  std::set<Place> places;
  for (const PackedMidi message : sent) {
    if (kind(message)) places.insert(PlaceOf(message));
  }
  return places;
}

std::string PlaceWords(const Place& place) {
  return "channel " + std::to_string(place.channel + 1) + ", note " + std::to_string(place.note);
}

class HangFinder {
 public:
  // Keeps a reference to the texts, so they must outlive the finder. The single-rule mappers start
  // out null and are loaded by Alone on first use.
  explicit HangFinder(const std::vector<std::string>& texts)
      : m_texts(texts), m_all(texts), m_alone(texts.size()), m_warnings(texts.size()) {}

  std::vector<std::vector<Warning>> Run() {
    for (int channel = 0; channel < 16; ++channel) {
      // From middle C up and round, so that the example a warning gives is a usual note.
      for (int step = 0; step < 128; ++step) CheckNote(channel, (kMiddleC + step) % 128);
    }
    // Moves the result out, so a finder can run only once.
    return std::move(m_warnings);
  }

 private:
  // Each place the Note On reaches must be reached by both forms of the ending. The first gap is
  // blamed and ends the check, so a note leads to one call of Blame at most.
  void CheckNote(int channel, int note) {
    const PackedMidi on = Message(mapper::kTypeNoteOn | channel, note, kNoteOnVelocity);
    const std::set<Place> started = PlacesWhere(m_all.Map(on), StartsNote);
    for (const int offStatus : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
      const PackedMidi off = Message(offStatus | channel, note, 0);
      const std::set<Place> ended = PlacesWhere(m_all.Map(off), EndsNote);
      for (const Place& place : started) {
        if (!ended.count(place)) {
          Blame({channel, note}, on, off, place);
          return;
        }
      }
    }
  }

  std::vector<PackedMidi> Alone(size_t rule, PackedMidi message) {
    if (!m_alone[rule]) m_alone[rule] = std::make_unique<LoadedMapper>(std::vector{m_texts[rule]});
    return m_alone[rule]->Map(message);
  }

  void Blame(const Place& source, PackedMidi on, PackedMidi off, const Place& target) {
    // A note that stays where it was hangs because a rule takes its Note Off
    // away; a note that moved hangs because its rule moves the Note On only.
    if (source == target && BlameNoteOffTaker(off, target)) return;
    const std::string offWords = "its Note Off (" + MessageBytes(off) + ")";
    const std::string moved = "a Note On on " + PlaceWords(source) + " goes out as a Note On on " +
                              PlaceWords(target) + ", but " + offWords;
    std::vector<size_t> producers;
    for (size_t rule = 0; rule < m_texts.size(); ++rule) {
      // A rule counts as a producer if, alone, it sends the Note On to the target. The first
      // producer that doesn't send the ending there too gets the warning.
      if (m_texts[rule].empty() || !PlacesWhere(Alone(rule, on), StartsNote).count(target)) continue;
      producers.push_back(rule);
      if (!PlacesWhere(Alone(rule, off), EndsNote).count(target)) {
        Warn(rule, 2, "notes would hang: " + moved +
                          " sends no Note Off there; add a rule that treats Note Off the same way "
                          "(NoteOff in field 2)");
        return;
      }
    }
    // Here every producer alone also ends the note, so the rules together are the cause. With no
    // producer, as when two rules move the note in turn, the warning goes to the first rule.
    const size_t rule = producers.empty() ? 0 : producers.front();
    Warn(rule, 0, "notes would hang: " + moved + " is stopped by another rule before it gets there");
  }

  // Blames the first rule that, played alone, keeps the Note Off from its own place, such as one
  // that discards it. False means no single rule does so, and Blame goes on to look for producers.
  bool BlameNoteOffTaker(PackedMidi off, const Place& target) {
    for (size_t rule = 0; rule < m_texts.size(); ++rule) {
      if (m_texts[rule].empty() || PlacesWhere(Alone(rule, off), EndsNote).count(target)) continue;
      Warn(rule, 2, "notes would hang: this rule takes the Note Off (" + MessageBytes(off) + ") away from " +
                        PlaceWords(target) + ", where the Note On still goes");
      return true;
    }
    return false;
  }

  // One warning per rule is enough to show the trap.
  void Warn(size_t rule, int field, const std::string& text) {
    if (m_warnings[rule].empty()) m_warnings[rule].push_back({Trap::HangingNotes, field, text});
  }

  const std::vector<std::string>& m_texts;
  LoadedMapper m_all;
  std::vector<std::unique_ptr<LoadedMapper>> m_alone;
  std::vector<std::vector<Warning>> m_warnings;
};

}  // namespace

std::vector<std::vector<Warning>> FindHangingNotes(const std::vector<std::string>& texts) {
  return HangFinder(texts).Run();
}

}  // namespace rulecheck
