#include "checker/note_troubles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "checker/message_blocks.h"
#include "checker/value_classes.h"
#include "mapper/data_range.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;

constexpr int kPlaces = kChannels * kDataValues;

enum class Effect : int8_t { Starts, Ends };

// What one message leaves at each place: the last note event the module sends there.
struct NoteEvents {
  int count = 0;
  std::array<int16_t, Outcome::kMostSent> place{};
  std::array<Effect, Outcome::kMostSent> effect{};
  std::array<int8_t, Outcome::kMostSent> sender{};

  int Find(int at) const {
    for (int i = 0; i < count; ++i) {
      if (place[i] == at) return i;
    }
    return -1;
  }
};

int PlaceOf(int channel, int note) { return channel * kDataValues + note; }

// The note event a sent message leaves: its place and whether it starts or
// ends a note there (a Note Off, or a Note On with velocity 0); none for a
// message that is no note or names a key beyond 127.
struct SentNote {
  int place;
  Effect effect;
};

std::optional<SentNote> NoteEventOf(PackedMidi sent) {
  const auto bits = static_cast<uint32_t>(sent);
  const uint32_t type = bits & 0xF0;
  const auto key = static_cast<uint32_t>(SeMidiByte(sent, 1));
  if ((type != 0x80 && type != 0x90) || key >= kDataValues) return std::nullopt;
  const Effect effect = type == 0x90 && SeMidiByte(sent, 2) != 0 ? Effect::Starts : Effect::Ends;
  return SentNote{PlaceOf(static_cast<int>(bits & 0x0F), static_cast<int>(key)), effect};
}

// Adds what `sent` leaves at its place, if it is a note: the last event at a place stays.
void AddNoteEvent(NoteEvents& events, PackedMidi sent, int sender) {
  const std::optional<SentNote> note = NoteEventOf(sent);
  if (!note) return;
  int slot = events.Find(note->place);
  if (slot < 0) {
    slot = events.count++;
    events.place[slot] = static_cast<int16_t>(note->place);
  }
  events.effect[slot] = note->effect;
  events.sender[slot] = static_cast<int8_t>(sender);
}

// What one message leaves at each place, from what the module sends for it.
NoteEvents EventsOf(const Outcome& out) {
  NoteEvents events;
  for (int i = 0; i < out.sentCount; ++i) AddNoteEvent(events, out.sent[i], out.sender[i]);
  return events;
}

std::vector<PackedMidi> SentList(const Outcome& out) {
  return std::vector<PackedMidi>(out.sent.begin(), out.sent.begin() + out.sentCount);
}

int MarkField(const mapper::MappingRule& rule, char mark) {
  return rule.routeMark1 == mark ? 14 : rule.routeMark2 == mark ? 15 : 0;
}

// The first of the rule's four tests that the message fails, as its field; 0 when it passes them
// all.
int FailingField(const mapper::MappingRule& r, const ChannelMessage& m) {
  if (r.inType != m.type && r.inType != kWildcard) return 2;
  if (r.inChannel != m.channel && r.inChannel != kWildcard) return 1;
  if (!mapper::InDataRange(m.data1, r.inData1Low, r.inData1High))
    return r.inData1Low != kWildcard && m.data1 < r.inData1Low ? 3 : 4;
  if (!mapper::InDataRange(m.data2, r.inData2Low, r.inData2High))
    return r.inData2Low != kWildcard && m.data2 < r.inData2Low ? 5 : 6;
  return 0;
}

// Velocities and Note Off forms in the order examples are wanted: usual ones first.
std::array<int, 127> VelocityOrder() {
  std::array<int, 127> order{};
  for (int step = 0; step < 127; ++step)
    order[step] = 1 + (99 + step) % 127;  // 100 to 127, then 1 to 99
  return order;
}

struct NoteOffForm {
  int32_t type;
  int32_t velocity;
};

std::array<NoteOffForm, 129> NoteOffForms() {
  std::array<NoteOffForm, 129> forms{};
  int n = 0;
  forms[n++] = {0x80, 0};
  forms[n++] = {0x90, 0};
  forms[n++] = {0x80, 64};  // what many keyboards send
  for (int velocity = 1; velocity < kDataValues; ++velocity) {
    if (velocity != 64) forms[n++] = {0x80, velocity};
  }
  return forms;
}

const std::array<int, 127> kVelocities = VelocityOrder();
const std::array<NoteOffForm, 129> kNoteOffForms = NoteOffForms();

class TroubleFinder {
 public:
  explicit TroubleFinder(const RuleTable& table)
      : m_table(table), m_cuts1(table, 1), m_cuts2(table, 2), m_found(kPlaces) {
    m_freeOnChannel.fill(kDataValues);
    FindChannelClasses();
  }

  std::vector<NoteFinding> Run() {
    for (int channel = 0; channel < kChannels; ++channel) {
      if (m_channelClass[channel] != channel) continue;  // told by the lowest of its class
      const uint16_t reached = ChannelsReached(channel);
      // From middle C up and round, so that the first example found is a usual note.
      for (int step = 0; step < kDataValues; ++step) {
        // A key can only tell of places on the channels its messages reach;
        // once all of them have a finding, the rest of the keys are skipped.
        if (!AnyFree(reached)) break;
        CheckKey(channel, (60 + step) % kDataValues);
      }
    }
    CheckOtherMessages();
    TellTheRestOfEachClass();
    return std::move(m_found);
  }

  // A channel of a class is the lowest one moved: only its own messages
  // reach its places (no rule names it), and they do there what the lowest
  // channel's do on its own, so each finding is the lowest's with every
  // message of that channel moved to this one.
  void TellTheRestOfEachClass() {
    for (int channel = 0; channel < kChannels; ++channel) {
      const int lowest = m_channelClass[channel];
      if (lowest == channel) continue;
      const auto moved = [&](PackedMidi m) {
        const auto bits = static_cast<uint32_t>(m);
        // Only a status byte on the lowest channel; a message left unset (0) stays so.
        return (bits & 0x80) && (bits & 0x0F) == static_cast<uint32_t>(lowest)
                   ? static_cast<PackedMidi>((bits & ~0x0Fu) | static_cast<uint32_t>(channel))
                   : m;
      };
      for (int note = 0; note < kDataValues; ++note) {
        const NoteFinding& told = m_found[PlaceOf(lowest, note)];
        if (!told.Hangs()) continue;
        NoteFinding& f = Take(PlaceOf(channel, note));
        f = told;
        f.example = moved(f.example);
        f.ending = moved(f.ending);
        f.other = moved(f.other);
        for (auto* sends : {&f.exampleSends, &f.endingSends, &f.otherSends})
          for (PackedMidi& m : *sends) m = moved(m);
      }
    }
  }

 private:
  struct Started {
    int place;
    int velocity;
  };

  bool Free(int place) const { return !m_found[place].Hangs(); }

  // Channels that no rule names, neither in field 1 nor as the channel it
  // sends to, are alike: their messages fire the same rules, which send the
  // same to every other channel. m_channelClass[c] is the lowest of c's class.
  void FindChannelClasses() {
    uint16_t named = 0;
    for (int k = 0; k < m_table.Tried(); ++k) {
      const mapper::MappingRule& r = m_table.Rule(k);
      if (r.inChannel >= 0 && r.inChannel < kChannels)
        named |= static_cast<uint16_t>(1u << r.inChannel);
      if (r.outChannel != kWildcard)
        named |= static_cast<uint16_t>(1u << (static_cast<uint32_t>(r.outChannel) & 0x0F));
    }
    int first = -1;
    for (int c = 0; c < kChannels; ++c) {
      if (named & (1u << c)) {
        m_channelClass[c] = c;
      } else {
        if (first < 0) first = c;
        m_channelClass[c] = first;
      }
    }
  }

  bool AnyFree(uint16_t channels) const {
    for (int c = 0; c < kChannels; ++c) {
      if ((channels & (1u << c)) && m_freeOnChannel[c] > 0) return true;
    }
    return false;
  }

  // The channels that Note Ons and Note Offs of `channel` can sound or end a
  // note on: their own (passed on) and those of every rule's note status.
  uint16_t ChannelsReached(int channel) const {
    auto reached = static_cast<uint16_t>(1u << channel);
    for (int k = 0; k < m_table.Tried(); ++k) {
      for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
        const uint32_t status = m_table.SentStatus(k, type, channel);
        if ((status & 0xE0) == 0x80)
          reached = static_cast<uint16_t>(reached | 1u << (status & 0x0F));
      }
    }
    return reached;
  }

  // The scans of one type's messages on one channel whose first byte lies in
  // one cut: the same for every key of the cut, so they are worked out once a
  // cut, each with the senders in it that send a note status.
  // Each rule's range on a byte cuts it at most twice.
  static constexpr int kMostCuts = 2 * mapper::kRuleCount + 1;
  struct CutScan {
    Scan scan;
    BlockSenders notes;
    std::array<int8_t, mapper::kRuleCount> sentChannel{};  // of each of `notes`
  };
  struct CutScans {
    std::array<CutScan, kMostCuts> byCut2{};  // indexed by the second byte's cut
    uint16_t channelsSent = 0;                // the channels of the note statuses its senders send
    uint16_t keyFreeSent = 0;                 // the same, of its key-free senders
  };

  static int NoteTypeIndex(int32_t type) { return type == mapper::kTypeNoteOn ? 1 : 0; }

  int BlockSlot(int32_t type, int channel, int cut1) const {
    return (NoteTypeIndex(type) * kChannels + channel) * kMostCuts + cut1;
  }

  const CutScans& ScansOf(int32_t type, int channel, int cut1) {
    const int slot = BlockSlot(type, channel, cut1);
    if (!m_scanKnown[slot]) {
      CutScans& scans = m_scans[slot];
      const int data1 = m_cuts1.Range(cut1).low;
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        CutScan& cut = scans.byCut2[c2];
        cut.scan = m_table.ScanOf({type, channel, data1, m_cuts2.Range(c2).low});
        cut.notes = NoteSendersOf(cut.scan, type, channel);
        for (int i = 0; i < cut.notes.count; ++i) {
          cut.sentChannel[i] = static_cast<int8_t>(SentChannel(cut.notes.sender[i], type, channel));
          scans.channelsSent |= static_cast<uint16_t>(1u << cut.sentChannel[i]);
          if (!IsKeyed(cut.notes.sender[i]))
            scans.keyFreeSent |= static_cast<uint16_t>(1u << cut.sentChannel[i]);
        }
      }
      m_scanKnown[slot] = true;
    }
    return m_scans[slot];
  }

  int SentChannel(int k, int32_t type, int channel) const {
    return static_cast<int>(m_table.SentStatus(k, type, channel) & 0x0F);
  }

  // Senders whose note lands on a key that the incoming key decides (their
  // first data byte is made from the first byte: "keyed") and the others,
  // whose note lands where the velocity decides or on one key ("key-free").
  // A key-free sender sends alike for every key of a class; a keyed one
  // lands on one key a block, so each key has only a few places of its own.
  enum class Kind { kKeyed, kKeyFree };

  bool IsKeyed(int k) const { return !m_table.OutgoingOf(k).data1FromSecond; }

  // The senders of a block of one kind that send to one channel. Senders to
  // different channels never meet at a place, so each channel's are followed
  // on their own.
  BlockSenders SendersTo(const CutScan& cut, int sentChannel, Kind kind) const {
    BlockSenders group{cut.notes.type, cut.notes.channel};
    for (int i = 0; i < cut.notes.count; ++i) {
      const int k = cut.notes.sender[i];
      if (cut.sentChannel[i] == sentChannel && IsKeyed(k) == (kind == Kind::kKeyed))
        group.sender[group.count++] = static_cast<int8_t>(k);
    }
    return group;
  }

  // The velocities of a block of one key's messages for which the key-free
  // senders to one channel leave the same events there.
  const ValueClasses& VelocityClasses(int32_t type, int channel, int cut1, int cut2, int sentTo) {
    int32_t& index =
        m_velocityClassIndex[(BlockSlot(type, channel, cut1) * kMostCuts + cut2) * kChannels +
                             sentTo];
    if (index < 0) {
      const CutScan& cut = ScansOf(type, channel, cut1).byCut2[cut2];
      index = static_cast<int32_t>(m_velocityClasses.size());
      m_velocityClasses.push_back(ClassesAlong(m_table, SendersTo(cut, sentTo, Kind::kKeyFree), 2,
                                               m_cuts2.Range(cut2), m_cuts1.Range(cut1), false));
    }
    return m_velocityClasses[index];
  }

  bool SendsNote(int k, int32_t type, int channel) const {
    return (m_table.SentStatus(k, type, channel) & 0xE0) == 0x80;
  }

  // Whether rules k and j send every message of this type and channel to one
  // channel and one key: the same status channel, no carry out of the status
  // byte, and the same first data byte.
  bool AlwaysSamePlace(int k, int j, int32_t type, int channel) const {
    const int64_t a = m_table.FullStatus(k, type, channel);
    const int64_t b = m_table.FullStatus(j, type, channel);
    return a >= 0 && a < 256 && b >= 0 && b < 256 && (a & 0x0F) == (b & 0x0F) &&
           m_table.FirstBytesAlike(k, j);
  }

  // The senders of a scan that can leave a note event, in order. A sender
  // whose note a later one always sends to the same place is left out: the
  // later event at the same place is the one that stays.
  BlockSenders NoteSendersOf(const Scan& scan, int32_t type, int channel) const {
    BlockSenders notes{type, channel};
    for (int i = 0; i < scan.senders; ++i) {
      const int k = scan.sender[i];
      if (!SendsNote(k, type, channel)) continue;
      bool shadowed = false;
      for (int j = i + 1; j < scan.senders && !shadowed; ++j) {
        const int later = scan.sender[j];
        shadowed = SendsNote(later, type, channel) && AlwaysSamePlace(k, later, type, channel);
      }
      if (!shadowed) notes.sender[notes.count++] = static_cast<int8_t>(k);
    }
    return notes;
  }

  // A key's 256 note messages: its Note Ons in the order of kVelocities, then
  // its Note Off forms in the order of kNoteOffForms.
  static constexpr int kKeyMessages = 127 + 129;

  static ChannelMessage KeyMessage(int i, int channel, int note) {
    if (i < 127) return {mapper::kTypeNoteOn, channel, note, kVelocities[i]};
    const NoteOffForm form = kNoteOffForms[i - 127];
    return {form.type, channel, note, form.velocity};
  }

  // The keys of a cut that the key-free senders to one channel cannot tell
  // apart in any block of the cut, of either note type: those sends leave
  // the same note events there for every velocity.
  struct KeyClasses {
    std::array<uint8_t, kDataValues> classOf{};
  };

  const KeyClasses& KeyClassesOf(int channel, int cut1, int sentTo) {
    std::unique_ptr<KeyClasses>& classes =
        m_keyClasses[(channel * kMostCuts + cut1) * kChannels + sentTo];
    if (classes) return *classes;
    classes = std::make_unique<KeyClasses>();
    const ValueRange keys = m_cuts1.Range(cut1);
    std::array<int, kDataValues> id{};  // the refined class of each key, 0 for all at first
    for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
      const CutScans& scans = ScansOf(type, channel, cut1);
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        const ValueClasses along =
            ClassesAlong(m_table, SendersTo(scans.byCut2[c2], sentTo, Kind::kKeyFree), 1, keys,
                         m_cuts2.Range(c2), false);
        if (along.count == 1) continue;
        // Two keys stay in one class only while every block puts them in one.
        std::vector<std::pair<int, int>> pairs;
        for (int n = keys.low; n <= keys.high; ++n) {
          const std::pair<int, int> pair{id[n], along.classOf[n]};
          int found = -1;
          for (size_t p = 0; p < pairs.size() && found < 0; ++p) {
            if (pairs[p] == pair) found = static_cast<int>(p);
          }
          if (found < 0) {
            found = static_cast<int>(pairs.size());
            pairs.push_back(pair);
          }
          id[n] = found;
        }
      }
    }
    for (int n = keys.low; n <= keys.high; ++n) classes->classOf[n] = static_cast<uint8_t>(id[n]);
    return *classes;
  }

  // What the key-free senders to one channel leave there for a class of
  // keys: one entry a class of velocities, each of the key's messages
  // pointing to its entry, and every place they touch.
  struct SharedSends {
    int id = -1;  // channel, cut and class of the keys, and the channel sent to
    std::array<int16_t, kKeyMessages> entryOf{};
    std::vector<NoteEvents> entries;
    std::vector<int16_t> touched;
    std::array<uint8_t, kDataValues> touchedMask{};  // by key on the channel sent to
    std::array<uint8_t, kDataValues> startsMask{};   // where some message starts a note
  };

  const SharedSends& SharedSendsOf(int channel, int note, int sentTo) {
    const int cut1 = m_cuts1.CutOf(note);
    // What reaches another channel is the same from every channel of the class.
    const int alike = sentTo == channel ? channel : m_channelClass[channel];
    const int id = ((alike * kMostCuts + cut1) * kDataValues +
                    KeyClassesOf(alike, cut1, sentTo).classOf[note]) *
                       kChannels +
                   sentTo;
    SharedSends& shared = m_shared[sentTo];
    if (shared.id == id) return shared;
    shared.id = id;
    shared.entries.clear();
    shared.touched.clear();
    shared.touchedMask.fill(0);
    shared.startsMask.fill(0);
    const std::array<const CutScans*, 2> scans = {&ScansOf(mapper::kTypeNoteOff, channel, cut1),
                                                  &ScansOf(mapper::kTypeNoteOn, channel, cut1)};
    if (!((scans[0]->keyFreeSent | scans[1]->keyFreeSent) & (1u << sentTo))) {
      // Only keyed senders reach the channel: nothing here is shared.
      shared.entries.emplace_back();
      shared.entryOf.fill(0);
      return shared;
    }
    ++m_classStamp;
    ++m_touchStamp;
    std::array<std::array<const ValueClasses*, kMostCuts>, 2> classes{};
    for (int i = 0; i < kKeyMessages; ++i) {
      const ChannelMessage m = KeyMessage(i, channel, note);
      const int type = NoteTypeIndex(m.type);
      const int cut2 = m_cuts2.CutOf(m.data2);
      const ValueClasses*& known = classes[type][cut2];
      if (!known) known = &VelocityClasses(m.type, channel, cut1, cut2, sentTo);
      const int classId = (type * kMostCuts + cut2) * kDataValues + known->classOf[m.data2];
      if (m_classSeen[classId] != m_classStamp) {
        m_classSeen[classId] = m_classStamp;
        m_classEntry[classId] = static_cast<int16_t>(shared.entries.size());
        NoteEvents& events = shared.entries.emplace_back();
        const CutScan& cut = scans[type]->byCut2[cut2];
        for (int j = 0; j < cut.notes.count; ++j) {
          const int k = cut.notes.sender[j];
          if (cut.sentChannel[j] == sentTo && !IsKeyed(k))
            AddNoteEvent(events, m_table.Rewrite(k, m), k);
        }
        for (int e = 0; e < events.count; ++e) {
          if (events.effect[e] == Effect::Starts)
            shared.startsMask[events.place[e] % kDataValues] = 1;
          if (m_touchedAt[events.place[e]] == m_touchStamp) continue;
          m_touchedAt[events.place[e]] = m_touchStamp;
          shared.touched.push_back(events.place[e]);
          shared.touchedMask[events.place[e] % kDataValues] = 1;
        }
      }
      shared.entryOf[i] = m_classEntry[classId];
    }
    return shared;
  }

  // What each of a key's messages leaves at one place, last event first met.
  struct Slot {
    int8_t effect = 0;  // 0 none, else 1 + Effect
    int8_t sender = -1;
  };
  using Timeline = std::array<Slot, kKeyMessages>;
  static constexpr int8_t kStarts = 1 + static_cast<int>(Effect::Starts);
  static constexpr int8_t kEnds = 1 + static_cast<int>(Effect::Ends);

  static Slot SlotOf(const NoteEvents& events, int place) {
    const int i = events.Find(place);
    if (i < 0) return {};
    return {static_cast<int8_t>(1 + static_cast<int>(events.effect[i])), events.sender[i]};
  }

  // The places of a key on one channel that only it has: where its keyed
  // senders land, and its own place, where it is passed on.
  std::vector<int16_t>& PlacesOfKey(int channel, int note, int sentTo) {
    std::vector<int16_t>& places = m_keyPlaces;
    places.clear();
    if (sentTo == channel) places.push_back(static_cast<int16_t>(PlaceOf(channel, note)));
    const int cut1 = m_cuts1.CutOf(note);
    for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
      const CutScans& scans = ScansOf(type, channel, cut1);
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        const CutScan& cut = scans.byCut2[c2];
        for (int j = 0; j < cut.notes.count; ++j) {
          const int k = cut.notes.sender[j];
          if (cut.sentChannel[j] != sentTo || !IsKeyed(k)) continue;
          // The note sent does not depend on the velocity: one message tells it.
          NoteEvents events;
          AddNoteEvent(events, m_table.Rewrite(k, {type, channel, note, m_cuts2.Range(c2).low}), k);
          if (events.count == 1 &&
              std::find(places.begin(), places.end(), events.place[0]) == places.end())
            places.push_back(events.place[0]);
        }
      }
    }
    return places;
  }

  // What each of a key's messages leaves at one place: the key-free sends,
  // the keyed sends landing there, and last the key passed on; of several
  // at the place, the rule tried last.
  // Worked out once for the key and place being decided; the finding's
  // advice reads it again.
  const Timeline& TimelineAt(int channel, int note, int place) {
    const int64_t id = int64_t{PlaceOf(channel, note)} * kPlaces + place;
    if (m_timelineOf == id) return m_timeline;
    m_timelineOf = id;
    const SharedSends& shared = SharedSendsOf(channel, note, place / kDataValues);
    const int cut1 = m_cuts1.CutOf(note);
    const bool own = place == PlaceOf(channel, note);
    // Per block, the keyed senders that land here: where a keyed sender
    // lands does not depend on the velocity, so one message tells it.
    struct Landing {
      int8_t rule;
      bool endsAlways;    // a Note Off status
      bool fromVelocity;  // its velocity byte made from the velocity, else from the key
      uint32_t base;      // status and note number as SePackMidi adds them
      const std::array<int32_t, 256>* data2;
    };
    struct BlockAtPlace {
      bool passes;
      int count = 0;
      std::array<Landing, mapper::kRuleCount> landing;
    };
    std::array<std::array<BlockAtPlace, kMostCuts>, 2> blocks;
    for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
      const CutScans& scans = ScansOf(type, channel, cut1);
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        const CutScan& cut = scans.byCut2[c2];
        BlockAtPlace& block = blocks[NoteTypeIndex(type)][c2];
        block.passes = cut.scan.passes;
        for (int j = 0; j < cut.notes.count; ++j) {
          const int k = cut.notes.sender[j];
          if (cut.sentChannel[j] != place / kDataValues || !IsKeyed(k)) continue;
          NoteEvents events;
          AddNoteEvent(events, m_table.Rewrite(k, {type, channel, note, m_cuts2.Range(c2).low}), k);
          if (events.count != 1 || events.place[0] != place) continue;
          const RuleTable::Outgoing& out = m_table.OutgoingOf(k);
          const auto status = static_cast<uint32_t>(m_table.FullStatus(k, type, channel));
          block.landing[block.count++] = {
              static_cast<int8_t>(k), (status & 0xF0) == 0x80, out.data2FromSecond,
              status + (static_cast<uint32_t>(out.data1[note]) << 8), &out.data2};
        }
      }
    }
    Timeline& timeline = m_timeline;
    const bool touched = shared.touchedMask[place % kDataValues];
    for (int i = 0; i < kKeyMessages; ++i) {
      const ChannelMessage m = KeyMessage(i, channel, note);
      Slot slot = touched ? SlotOf(shared.entries[shared.entryOf[i]], place) : Slot{};
      const BlockAtPlace& block = blocks[NoteTypeIndex(m.type)][m_cuts2.CutOf(m.data2)];
      for (int j = 0; j < block.count; ++j) {
        const Landing& l = block.landing[j];
        if (l.rule < slot.sender) continue;  // an earlier rule: the key-free send after it stays
        const auto data2 = static_cast<uint32_t>((*l.data2)[l.fromVelocity ? m.data2 : note]);
        const bool starts = !l.endsAlways && ((l.base + (data2 << 16)) >> 16 & 0xFF) != 0;
        slot = {starts ? kStarts : kEnds, l.rule};
      }
      if (own && block.passes) {
        const bool starts = m.type == mapper::kTypeNoteOn && m.data2 != 0;
        slot = {starts ? kStarts : kEnds, -1};
      }
      timeline[i] = slot;
    }
    return timeline;
  }

  // The same where only the key-free sends land: alike for every key of the class.
  const Timeline& SharedTimelineAt(const SharedSends& shared, int channel, int note, int place) {
    m_timelineOf = int64_t{PlaceOf(channel, note)} * kPlaces + place;
    for (int i = 0; i < kKeyMessages; ++i)
      m_timeline[i] = SlotOf(shared.entries[shared.entryOf[i]], place);
    return m_timeline;
  }

  // The finding of one key at one free place: a Note Off form that sounds a
  // note there, or one that leaves sounding what a Note On started, in the
  // order of the forms; the Note On is the first velocity that starts it.
  void Decide(int channel, int note, int place, const Timeline& timeline) {
    int started = -1;
    for (int i = 0; i < 127 && started < 0; ++i) {
      if (timeline[i].effect == kStarts) started = i;
    }
    for (int f = 0; f < 129; ++f) {
      const Slot slot = timeline[127 + f];
      if (slot.effect != kStarts && (started < 0 || slot.effect == kEnds)) continue;
      const ChannelMessage off = KeyMessage(127 + f, channel, note);
      if (slot.effect == kStarts) {
        RecordSounding(off, m_table.Play(off), place, slot.sender);
      } else {
        RecordMissing(channel, note, {place, kVelocities[started]}, off, m_table.Play(off));
      }
      return;
    }
  }

  void CheckKey(int channel, int note) {
    const int cut1 = m_cuts1.CutOf(note);
    const uint16_t sent = ScansOf(mapper::kTypeNoteOn, channel, cut1).channelsSent |
                          ScansOf(mapper::kTypeNoteOff, channel, cut1).channelsSent;
    if (!(sent & (1u << channel))) CheckPlainKey(channel, note, cut1);
    for (int to = 0; to < kChannels; ++to) {
      if ((sent & (1u << to)) && m_freeOnChannel[to] > 0) CheckKeyOn(channel, note, to);
    }
  }

  // The findings of one key on one channel that its messages reach. The
  // places that only the key-free sends touch are alike for every key of
  // the class, so each is decided by the first key that has it as such.
  void CheckKeyOn(int channel, int note, int sentTo) {
    const std::vector<int16_t>& own = PlacesOfKey(channel, note, sentTo);
    for (const int place : own) {
      if (Free(place)) Decide(channel, note, place, TimelineAt(channel, note, place));
    }
    const SharedSends& shared = SharedSendsOf(channel, note, sentTo);
    std::vector<uint8_t>& decided = m_decided[shared.id];
    if (decided.empty()) decided.resize(kDataValues);
    for (const int place : shared.touched) {
      if (decided[place % kDataValues] || std::find(own.begin(), own.end(), place) != own.end())
        continue;
      decided[place % kDataValues] = 1;
      // Where no message starts a note, nothing can hang.
      if (Free(place) && shared.startsMask[place % kDataValues])
        Decide(channel, note, place, SharedTimelineAt(shared, channel, note, place));
    }
  }

  // A key whose messages no rule answers with a note on its own channel: a
  // Note On can only sound its own place there, passed on, and a Note Off
  // form ends it when it is passed on. The first velocity that passes and the
  // first form that does not are the same for every key of the cut.
  void CheckPlainKey(int channel, int note, int cut1) {
    const int own = PlaceOf(channel, note);
    if (!Free(own)) return;
    const CutScans& ons = ScansOf(mapper::kTypeNoteOn, channel, cut1);
    const CutScans& offs = ScansOf(mapper::kTypeNoteOff, channel, cut1);
    int velocity = -1;
    for (const int v : kVelocities) {
      if (ons.byCut2[m_cuts2.CutOf(v)].scan.passes) {
        velocity = v;
        break;
      }
    }
    if (velocity < 0) return;
    for (const NoteOffForm form : kNoteOffForms) {
      const CutScans& scans = form.type == mapper::kTypeNoteOn ? ons : offs;
      if (scans.byCut2[m_cuts2.CutOf(form.velocity)].scan.passes) continue;
      const ChannelMessage off{form.type, channel, note, form.velocity};
      RecordMissing(channel, note, {own, velocity}, off, m_table.Play(off));
      return;
    }
  }

  // Messages of the other types, by type and channel: a note that one of them
  // starts is ended when some message of the same type and channel (itself,
  // later in what it sends, or another: a pedal let go) ends it. Only blocks
  // in which a rule sends a note status are played message by message, and
  // only types and channels that can start a note where none was found yet.
  void CheckOtherMessages() {
    for (const int32_t type : {0xB0, 0xC0, 0xE0, 0xA0, 0xD0}) {
      for (int channel = 0; channel < kChannels; ++channel) CheckTypeAndChannel(type, channel);
    }
  }

  struct FirstStart {
    ChannelMessage message;
    int sender = -1;
  };

  struct ChannelGroup {
    int channelSent;
    BlockSenders senders;
  };

  // The senders by the channel of the note status they send, in order within each.
  std::vector<ChannelGroup> ByChannelSent(const BlockSenders& notes) const {
    std::vector<ChannelGroup> groups;
    for (int i = 0; i < notes.count; ++i) {
      const int k = notes.sender[i];
      const int sent = static_cast<int>(m_table.SentStatus(k, notes.type, notes.channel) & 0x0F);
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const ChannelGroup& g) { return g.channelSent == sent; });
      if (group == groups.end())
        group = groups.insert(groups.end(), {sent, {notes.type, notes.channel}});
      group->senders.sender[group->senders.count++] = static_cast<int8_t>(k);
    }
    return groups;
  }

  void CheckTypeAndChannel(int32_t type, int channel) {
    if (m_channelClass[channel] != channel) return;  // told by the lowest of its class
    std::vector<Scan> scans;
    std::vector<std::pair<ValueRange, ValueRange>> blocks;
    bool mayStart = false;
    for (int c1 = 0; c1 < m_cuts1.Count(); ++c1) {
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        const ValueRange r1 = m_cuts1.Range(c1);
        const ValueRange r2 = m_cuts2.Range(c2);
        const Scan scan = m_table.ScanOf({type, channel, r1.low, r2.low});
        bool sendsNotes = false;
        for (int i = 0; i < scan.senders; ++i) {
          const uint32_t status = m_table.SentStatus(scan.sender[i], type, channel);
          sendsNotes = sendsNotes || (status & 0xE0) == 0x80;  // 8n or 9n
          mayStart = mayStart || ((status & 0xF0) == 0x90 && m_freeOnChannel[status & 0x0F] > 0);
        }
        if (!sendsNotes) continue;
        scans.push_back(scan);
        blocks.push_back({r1, r2});
      }
    }
    if (!mayStart) return;
    std::vector<FirstStart> started(kPlaces);
    std::vector<uint8_t> ended(kPlaces);
    // No finding is taken while the blocks are played: whether a place is free is read once.
    std::vector<uint8_t> freeAt(kPlaces);
    for (int place = 0; place < kPlaces; ++place) freeAt[place] = Free(place);
    std::vector<uint32_t> seen(kPlaces);  // the message that last left a note event at a place
    uint32_t stamp = 0;
    // Places still open on each channel: free, and not ended by a message of this
    // type and channel. A row of a block whose channels have none left changes nothing.
    std::array<int, kChannels> open = m_freeOnChannel;
    for (size_t b = 0; b < blocks.size(); ++b) {
      const auto [r1, r2] = blocks[b];
      const BlockSenders notes = NoteSendersOf(scans[b], type, channel);
      // Senders of different channels never meet at a place, so each
      // channel's senders are played on their own, with their own classes.
      for (const ChannelGroup& group : ByChannelSent(notes)) {
        if (open[group.channelSent] == 0) continue;
        // One message a class of each byte, the class's lowest value: the first
        // of its messages in the order they are played, and all leave the same.
        const ValueClasses along1 = ClassesAlong(m_table, group.senders, 1, r1, r2, false);
        const ValueClasses along2 = ClassesAlong(m_table, group.senders, 2, r2, r1, false);
        for (int a = 0; a < along1.count && open[group.channelSent] > 0; ++a) {
          const int data1 = along1.lowest[a];
          for (int b2 = 0; b2 < along2.count; ++b2) {
            const ChannelMessage m{type, channel, data1, along2.lowest[b2]};
            // What is sent, walked from last to first: the first event met at a
            // place is the last the message leaves there (EventsOf, without the
            // outcome built for each of the block's messages).
            ++stamp;
            const auto note = [&](PackedMidi sent, int sender) {
              const std::optional<SentNote> event = NoteEventOf(sent);
              if (!event) return;
              const int place = event->place;
              if (seen[place] == stamp) return;
              seen[place] = stamp;
              if (event->effect == Effect::Ends) {
                if (!ended[place] && freeAt[place]) --open[place / kDataValues];
                ended[place] = true;
              } else if (started[place].sender < 0 && freeAt[place]) {
                started[place] = {m, sender};
              }
            };
            for (int i = group.senders.count - 1; i >= 0; --i)
              note(m_table.Rewrite(group.senders.sender[i], m), group.senders.sender[i]);
          }
        }
      }
    }
    for (int place = 0; place < kPlaces; ++place) {
      if (started[place].sender >= 0 && !ended[place]) RecordNeverEnded(started[place], place);
    }
  }

  NoteFinding& Take(int place) {
    --m_freeOnChannel[place / kDataValues];
    return m_found[place];
  }

  void RecordNeverEnded(const FirstStart& start, int place) {
    NoteFinding& f = Take(place);
    f.trouble = NoteTrouble::NeverEnded;
    f.rule = start.sender;
    // A Note On status comes from the type sent, or from a channel beyond 16 added to another type.
    f.field = m_table.Rule(start.sender).outType == mapper::kTypeNoteOn ? 9 : 8;
    f.example = Packed(start.message);
    f.exampleSends = SentList(m_table.Play(start.message));
  }

  void RecordSounding(const ChannelMessage& off, const Outcome& out, int place, int sender) {
    NoteFinding& f = Take(place);
    f.trouble = NoteTrouble::NoteOffSounds;
    f.rule = sender;
    f.example = Packed(off);
    f.exampleSends = SentList(out);
    const mapper::MappingRule& r = m_table.Rule(sender);
    if (off.type == mapper::kTypeNoteOff) {
      f.field = r.outType == mapper::kTypeNoteOn ? 9 : 8;
    } else if (mapper::HasMark(r, mapper::kRouteFirstToSecond)) {
      f.field = MarkField(r, mapper::kRouteFirstToSecond);  // the velocity sent is the note
    } else if (r.outData2Low != kWildcard && r.outData2High != kWildcard) {
      f.field = 12;  // the output velocity range lifts 0
    } else {
      f.field = 0;
    }
  }

  void RecordMissing(int channel, int note, const Started& s, const ChannelMessage& off,
                     const Outcome& offOut) {
    NoteFinding& f = Take(s.place);
    const ChannelMessage on{0x90, channel, note, s.velocity};
    const Outcome onOut = m_table.Play(on);
    const NoteEvents onEvents = EventsOf(onOut);
    const int sender = onEvents.sender[onEvents.Find(s.place)];
    f.trouble = NoteTrouble::NoteOffMissing;
    f.example = Packed(on);
    f.exampleSends = SentList(onOut);
    f.ending = Packed(off);
    f.endingSends = SentList(offOut);
    Blame(f, on, sender, off, offOut, s.place);
  }

  // Why an incoming Note Off form does not end the note, in the order a user
  // would look: a choice by velocity, which no Note Off can follow; a rule that
  // stops the Note Off first; a Note Off rule that misses this form; a Note On
  // rule with no Note Off rule at all.
  void Blame(NoteFinding& f, const ChannelMessage& on, int sender, const ChannelMessage& off,
             const Outcome& offOut, int place) {
    const Timeline& timeline = TimelineAt(on.channel, on.data1, place);
    for (int i = 0; i < 127; ++i) {
      if (timeline[i].effect == kStarts) continue;
      const ChannelMessage other{on.type, on.channel, on.data1, kVelocities[i]};
      f.other = Packed(other);
      f.otherSends = SentList(m_table.Play(other));
      for (int k = 0; k < m_table.Tried(); ++k) {
        if (m_table.Catches(k, on) == m_table.Catches(k, other)) continue;
        f.rule = k;
        f.field = FailingField(m_table.Rule(k), m_table.Catches(k, on) ? other : on);
        return;
      }
      // The same rules fire on both: the note sent is made from the velocity.
      f.rule = sender;
      f.field = MarkField(m_table.Rule(sender), mapper::kRouteSecondToFirst);
      return;
    }
    const int stopper = offOut.passes ? -1 : 15 - std::countl_zero(offOut.fired);
    // A Note On with velocity 0 missed by the rule that moves the Note On: that rule's velocity
    // range.
    if (sender >= 0 && off.type == mapper::kTypeNoteOn && stopper < 0) {
      const int field = FailingField(m_table.Rule(sender), off);
      if (field == 5 || field == 6) {
        f.rule = sender;
        f.field = field;
        return;
      }
    }
    const int ender = EnderOfOtherForm(off, place);
    const mapper::MappingRule* stopping = stopper >= 0 ? &m_table.Rule(stopper) : nullptr;
    // A stopping rule is to blame when it drops or changes the Note Off, or
    // hides the rule that would end the note; one that sends the Note Off on
    // as it came is no worse than passing it.
    const bool changes = stopping && (stopping->outType == mapper::kTypeDiscard ||
                                      m_table.Rewrite(stopper, off) != Packed(off));
    const bool hides = ender >= 0 && ender > stopper && m_table.Catches(ender, off);
    // A stopping rule that tests for the Note Off's own type was written to
    // follow the Note On, even when what it sends is the Note Off unchanged.
    const bool meant = stopping && stopping->inType == off.type;
    const int hidden = stopping ? HiddenEnder(stopper, off, place) : -1;
    if (stopping && stopper != sender && (changes || hides || meant || hidden >= 0)) {
      const mapper::MappingRule& r = *stopping;
      f.rule = stopper;
      if (hidden >= 0) {
        f.hiddenEnder = hidden;
        f.field = 0;  // what it catches, or its place among the rules
        return;
      }
      const auto sent = static_cast<uint32_t>(m_table.Rewrite(stopper, off));
      if (r.outType == mapper::kTypeDiscard) {
        f.field = 9;
      } else if (sender < 0 && changes) {
        // The note is the incoming Note On passed on. After a rule with y it
        // went on beside its copy, so the Note Off must go on as well; with no
        // rule fired, this rule catches Note Offs whose Note Ons no rule moves.
        const bool copied = m_table.Play(on).fired != 0;
        f.field = copied ? 7 : r.inChannel == kWildcard ? 1 : 3;
      } else if (static_cast<int>(sent & 0x0F) != place / kDataValues) {
        f.field = 8;
      } else if (mapper::HasMark(r, mapper::kRouteSecondToFirst)) {
        f.field = MarkField(r, mapper::kRouteSecondToFirst);
      } else if (r.outData1Low != kWildcard && r.outData1High != kWildcard) {
        f.field = 10;
      } else {
        f.field = 0;
      }
      return;
    }
    // A rule meant for this kind of Note Off (its type test holds) that misses
    // it by channel, note or velocity is the one to widen.
    for (int k = 0; k < m_table.Tried(); ++k) {
      const int field = FailingField(m_table.Rule(k), off);
      if (k == sender || field == 0 || field == 2) continue;
      // Only a rule that, widened, would send the Note Off where the note sounds.
      if (m_table.Rule(k).outType == mapper::kTypeDiscard ||
          !EndsAt(m_table.Rewrite(k, off), place))
        continue;
      f.rule = k;
      f.field = field;
      return;
    }
    if (ender >= 0 && !m_table.Catches(ender, off)) {
      f.rule = ender;
      f.field = FailingField(m_table.Rule(ender), off);
      return;
    }
    if (sender >= 0) {
      const mapper::MappingRule& r = m_table.Rule(sender);
      f.rule = sender;
      f.field = FailingField(r, off);
      if (f.field == 0) f.field = MarkField(r, mapper::kRouteSecondToFirst);
      return;
    }
    f.rule = stopper >= 0 ? stopper : 0;
    f.field = 0;
  }

  // Whether `sent` ends a note at `place`: a Note Off, or a Note On with velocity 0.
  static bool EndsAt(PackedMidi sent, int place) {
    const std::optional<SentNote> note = NoteEventOf(sent);
    return note && note->effect == Effect::Ends && note->place == place;
  }

  // A rule after `stopper` that catches `off` and would end the note at
  // `place` with what it sends, had `stopper` not stopped it first; -1 for none.
  int HiddenEnder(int stopper, const ChannelMessage& off, int place) const {
    for (int k = stopper + 1; k < m_table.Tried(); ++k) {
      if (m_table.Rule(k).outType == mapper::kTypeDiscard || !m_table.Catches(k, off)) continue;
      if (EndsAt(m_table.Rewrite(k, off), place)) return k;
    }
    return -1;
  }

  static constexpr int kNobody = -2;  // -1 is the incoming message, passed on

  // The rule that ends the note at `place` for another Note Off form of the
  // same key (-1 for the incoming message passed on), or kNobody.
  int EnderOfOtherForm(const ChannelMessage& off, int place) {
    const Timeline& timeline = TimelineAt(off.channel, off.data1, place);
    for (int f = 0; f < 129; ++f) {
      const NoteOffForm form = kNoteOffForms[f];
      if (form.type == off.type && form.velocity == off.data2) continue;
      if (timeline[127 + f].effect == kEnds) return timeline[127 + f].sender;
    }
    return kNobody;
  }

  const RuleTable& m_table;
  const DataCuts m_cuts1;
  const DataCuts m_cuts2;
  std::vector<NoteFinding> m_found;
  std::array<int, kChannels> m_freeOnChannel;  // places without a finding yet
  std::array<int, kChannels> m_channelClass{};
  std::vector<CutScans> m_scans = std::vector<CutScans>(2 * kChannels * kMostCuts);
  std::vector<uint8_t> m_scanKnown = std::vector<uint8_t>(2 * kChannels * kMostCuts);
  // Worked out as blocks are first met: most rule sets meet few of them.
  std::vector<int32_t> m_velocityClassIndex =
      std::vector<int32_t>(2 * kChannels * kMostCuts * kMostCuts * kChannels, -1);
  std::deque<ValueClasses> m_velocityClasses;
  std::vector<uint32_t> m_classSeen = std::vector<uint32_t>(2 * kMostCuts * kDataValues);
  std::vector<int16_t> m_classEntry = std::vector<int16_t>(2 * kMostCuts * kDataValues);
  uint32_t m_classStamp = 0;
  std::vector<uint32_t> m_touchedAt = std::vector<uint32_t>(kPlaces);
  uint32_t m_touchStamp = 0;
  std::vector<std::unique_ptr<KeyClasses>> m_keyClasses =
      std::vector<std::unique_ptr<KeyClasses>>(kChannels * kMostCuts * kChannels);
  std::array<SharedSends, kChannels> m_shared;  // per channel sent to, the last class met
  std::unordered_map<int, std::vector<uint8_t>> m_decided;  // per class, its places decided
  std::vector<int16_t> m_keyPlaces;
  Timeline m_timeline;
  int64_t m_timelineOf = -1;  // the key and place m_timeline is of
};

}  // namespace

std::vector<NoteFinding> FindNoteTroubles(const RuleTable& table) {
  return TroubleFinder(table).Run();
}

}  // namespace rulecheck
