#include "checker/note_troubles.h"

#include <array>
#include <bit>

#include "checker/message_blocks.h"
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
  bool Ends(int at) const {
    const int i = Find(at);
    return i >= 0 && effect[i] == Effect::Ends;
  }
  bool Starts(int at) const {
    const int i = Find(at);
    return i >= 0 && effect[i] == Effect::Starts;
  }
};

int PlaceOf(int channel, int note) { return channel * kDataValues + note; }

NoteEvents EventsOf(const Outcome& out) {
  NoteEvents events;
  for (int i = 0; i < out.sentCount; ++i) {
    const auto bits = static_cast<uint32_t>(out.sent[i]);
    const uint32_t type = bits & 0xF0;
    const auto note = static_cast<uint32_t>(SeMidiByte(out.sent[i], 1));
    const auto velocity = static_cast<uint32_t>(SeMidiByte(out.sent[i], 2));
    if ((type != 0x80 && type != 0x90) || note >= kDataValues) continue;
    const Effect effect = type == 0x90 && velocity != 0 ? Effect::Starts : Effect::Ends;
    const int at = PlaceOf(static_cast<int>(bits & 0x0F), static_cast<int>(note));
    int slot = events.Find(at);
    if (slot < 0) {
      slot = events.count++;
      events.place[slot] = static_cast<int16_t>(at);
    }
    events.effect[slot] = effect;
    events.sender[slot] = out.sender[i];
  }
  return events;
}

std::vector<PackedMidi> SentList(const Outcome& out) {
  return std::vector<PackedMidi>(out.sent.begin(), out.sent.begin() + out.sentCount);
}

bool HasMark(const mapper::MappingRule& rule, char mark) {
  return rule.routeMark1 == mark || rule.routeMark2 == mark;
}

int MarkField(const mapper::MappingRule& rule, char mark) {
  return rule.routeMark1 == mark ? 14 : rule.routeMark2 == mark ? 15 : 0;
}

bool InRange(int32_t x, int32_t low, int32_t high) {
  return (low == kWildcard || x >= low) && (high == kWildcard || x <= high);
}

// The first of the rule's four tests that the message fails, as its field; 0 when it passes them
// all.
int FailingField(const mapper::MappingRule& r, const ChannelMessage& m) {
  if (r.inType != m.type && r.inType != kWildcard) return 2;
  if (r.inChannel != m.channel && r.inChannel != kWildcard) return 1;
  if (!InRange(m.data1, r.inData1Low, r.inData1High))
    return r.inData1Low != kWildcard && m.data1 < r.inData1Low ? 3 : 4;
  if (!InRange(m.data2, r.inData2Low, r.inData2High))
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
  }

  std::vector<NoteFinding> Run() {
    for (int channel = 0; channel < kChannels; ++channel) {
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
    return std::move(m_found);
  }

 private:
  struct Started {
    int place;
    int velocity;
  };

  bool Free(int place) const { return !m_found[place].Hangs(); }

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
    int noteSenders = 0;
  };
  struct CutScans {
    std::array<CutScan, kMostCuts> byCut2{};  // indexed by the second byte's cut
    bool anyNoteSender = false;
  };

  const CutScans& ScansOf(int32_t type, int channel, int cut1) {
    const int slot =
        ((type == mapper::kTypeNoteOn ? 1 : 0) * kChannels + channel) * kMostCuts + cut1;
    if (!m_scanKnown[slot]) {
      CutScans& scans = m_scans[slot];
      const int data1 = m_cuts1.Range(cut1).low;
      for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
        CutScan& cut = scans.byCut2[c2];
        cut.scan = m_table.ScanOf({type, channel, data1, m_cuts2.Range(c2).low});
        for (int i = 0; i < cut.scan.senders; ++i) {
          if ((m_table.SentStatus(cut.scan.sender[i], type, channel) & 0xE0) == 0x80)
            ++cut.noteSenders;
        }
        scans.anyNoteSender = scans.anyNoteSender || cut.noteSenders > 0;
      }
      m_scanKnown[slot] = true;
    }
    return m_scans[slot];
  }

  const CutScan& CutScanOf(const ChannelMessage& m) {
    return ScansOf(m.type, m.channel, m_cuts1.CutOf(m.data1)).byCut2[m_cuts2.CutOf(m.data2)];
  }

  // The note events of one note message: EventsOf(Play(m)) without the
  // outcome built; only the senders of a note status are rewritten.
  NoteEvents NoteEventsOf(const ChannelMessage& m) {
    const CutScan& cut = CutScanOf(m);
    NoteEvents events;
    const auto note = [&](PackedMidi sent, int sender) {
      const auto bits = static_cast<uint32_t>(sent);
      const uint32_t type = bits & 0xF0;
      const auto key = static_cast<uint32_t>(SeMidiByte(sent, 1));
      if ((type != 0x80 && type != 0x90) || key >= kDataValues) return;
      const Effect effect =
          type == 0x90 && SeMidiByte(sent, 2) != 0 ? Effect::Starts : Effect::Ends;
      const int at = PlaceOf(static_cast<int>(bits & 0x0F), static_cast<int>(key));
      int slot = events.Find(at);
      if (slot < 0) {
        slot = events.count++;
        events.place[slot] = static_cast<int16_t>(at);
      }
      events.effect[slot] = effect;
      events.sender[slot] = static_cast<int8_t>(sender);
    };
    if (cut.noteSenders > 0) {
      for (int i = 0; i < cut.scan.senders; ++i) {
        const int k = cut.scan.sender[i];
        if ((m_table.SentStatus(k, m.type, m.channel) & 0xE0) == 0x80)
          note(m_table.Rewrite(k, m), k);
      }
    }
    if (cut.scan.passes) note(Packed(m), -1);
    return events;
  }

  // What one key's Note Ons (in the order of kVelocities) and Note Off forms
  // (in the order of kNoteOffForms) leave at each place, worked out when a
  // finding needs them.
  struct KeyEvents {
    std::array<NoteEvents, 127> ons;
    std::array<NoteEvents, 129> offs;
  };

  const KeyEvents& EventsOfKey(int channel, int note) {
    if (m_keyEventsOf != PlaceOf(channel, note)) {
      for (int i = 0; i < 127; ++i)
        m_keyEvents.ons[i] = NoteEventsOf({mapper::kTypeNoteOn, channel, note, kVelocities[i]});
      for (int i = 0; i < 129; ++i)
        m_keyEvents.offs[i] =
            NoteEventsOf({kNoteOffForms[i].type, channel, note, kNoteOffForms[i].velocity});
      m_keyEventsOf = PlaceOf(channel, note);
    }
    return m_keyEvents;
  }

  void CheckKey(int channel, int note) {
    const int cut1 = m_cuts1.CutOf(note);
    if (!ScansOf(mapper::kTypeNoteOn, channel, cut1).anyNoteSender &&
        !ScansOf(mapper::kTypeNoteOff, channel, cut1).anyNoteSender) {
      CheckPlainKey(channel, note, cut1);
      return;
    }
    const KeyEvents& key = EventsOfKey(channel, note);
    // The places the key's Note Ons start, each with the first velocity that
    // starts it, in the order they were first started.
    std::vector<Started> pending;
    m_startStamp++;
    for (int i = 0; i < 127; ++i) {
      const NoteEvents& events = key.ons[i];
      for (int e = 0; e < events.count; ++e) {
        if (events.effect[e] != Effect::Starts || m_startedAt[events.place[e]] == m_startStamp)
          continue;
        m_startedAt[events.place[e]] = m_startStamp;
        pending.push_back({events.place[e], kVelocities[i]});
      }
    }
    // Past the last form that sounds a note, only the pending places can still be told.
    int lastSounding = -1;
    for (int f = 0; f < 129; ++f) {
      for (int i = 0; i < key.offs[f].count; ++i)
        if (key.offs[f].effect[i] == Effect::Starts) lastSounding = f;
    }
    // Each Note Off form in turn: a place it sounds is told at once; a started
    // place that it leaves sounding is told with it, and the places that every
    // form so far has ended wait for the next form.
    for (int f = 0; f < 129; ++f) {
      const ChannelMessage off{kNoteOffForms[f].type, channel, note, kNoteOffForms[f].velocity};
      const NoteEvents& events = key.offs[f];
      for (int i = 0; i < events.count; ++i) {
        if (events.effect[i] == Effect::Starts && Free(events.place[i]))
          RecordSounding(off, m_table.Play(off), events.place[i], events.sender[i]);
      }
      size_t kept = 0;
      for (const Started& s : pending) {
        if (!Free(s.place)) continue;
        if (events.Ends(s.place)) {
          pending[kept++] = s;
        } else {
          RecordMissing(channel, note, s, off, m_table.Play(off));
        }
      }
      pending.resize(kept);
      if (pending.empty() && f >= lastSounding) break;
    }
  }

  // A key whose messages no rule answers with a note: a Note On can only
  // sound its own place, passed on, and a Note Off form ends it when it is
  // passed on. The first velocity that passes and the first form that does
  // not are the same for every key of the cut.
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

  // The senders of a scan that can leave a note event, in order, for messages
  // of a type that is not a note's own (the message passed on never is one).
  // A rule that sends what a later one of them sends is left out: the later
  // event at the same place is the one that stays.
  struct NoteSenders {
    int count = 0;
    std::array<int8_t, mapper::kRuleCount> sender{};
  };

  NoteSenders NoteSendersOf(const Scan& scan, int32_t type, int channel) const {
    NoteSenders notes;
    for (int i = 0; i < scan.senders; ++i) {
      const int k = scan.sender[i];
      if ((m_table.SentStatus(k, type, channel) & 0xE0) != 0x80) continue;
      bool shadowed = false;
      for (int j = i + 1; j < scan.senders && !shadowed; ++j)
        shadowed = m_table.RewritesAlike(k, scan.sender[j]);
      if (!shadowed) notes.sender[notes.count++] = static_cast<int8_t>(k);
    }
    return notes;
  }

  void CheckTypeAndChannel(int32_t type, int channel) {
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
      uint16_t reached = 0;
      for (int i = 0; i < scans[b].senders; ++i) {
        const uint32_t status = m_table.SentStatus(scans[b].sender[i], type, channel);
        if ((status & 0xE0) == 0x80)
          reached = static_cast<uint16_t>(reached | 1u << (status & 0x0F));
      }
      const NoteSenders notes = NoteSendersOf(scans[b], type, channel);
      for (int data1 = r1.low; data1 <= r1.high; ++data1) {
        bool anyOpen = false;
        for (int c = 0; c < kChannels; ++c)
          anyOpen = anyOpen || ((reached & (1u << c)) && open[c] > 0);
        if (!anyOpen) break;
        for (int data2 = r2.low; data2 <= r2.high; ++data2) {
          const ChannelMessage m{type, channel, data1, data2};
          // What is sent, walked from last to first: the first event met at a
          // place is the last the message leaves there (EventsOf, without the
          // outcome built for each of the block's messages).
          ++stamp;
          const auto note = [&](PackedMidi sent, int sender) {
            const auto bits = static_cast<uint32_t>(sent);
            const uint32_t sentType = bits & 0xF0;
            const auto key = static_cast<uint32_t>(SeMidiByte(sent, 1));
            if ((sentType != 0x80 && sentType != 0x90) || key >= kDataValues) return;
            const int place = PlaceOf(static_cast<int>(bits & 0x0F), static_cast<int>(key));
            if (seen[place] == stamp) return;
            seen[place] = stamp;
            if (sentType == 0x80 || SeMidiByte(sent, 2) == 0) {
              if (!ended[place] && freeAt[place]) --open[place / kDataValues];
              ended[place] = true;
            } else if (started[place].sender < 0 && freeAt[place]) {
              started[place] = {m, sender};
            }
          };
          for (int i = notes.count - 1; i >= 0; --i)
            note(m_table.Rewrite(notes.sender[i], m), notes.sender[i]);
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
    } else if (HasMark(r, mapper::kRouteFirstToSecond)) {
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
    const KeyEvents& key = EventsOfKey(on.channel, on.data1);
    for (int i = 0; i < 127; ++i) {
      if (key.ons[i].Starts(place)) continue;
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
      } else if (HasMark(r, mapper::kRouteSecondToFirst)) {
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
    const auto bits = static_cast<uint32_t>(sent);
    const uint32_t type = bits & 0xF0;
    const int note = SeMidiByte(sent, 1);
    const bool ends =
        type == mapper::kTypeNoteOff || (type == mapper::kTypeNoteOn && SeMidiByte(sent, 2) == 0);
    return ends && note >= 0 && note < kDataValues &&
           PlaceOf(static_cast<int>(bits & 0x0F), note) == place;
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
    const KeyEvents& key = EventsOfKey(off.channel, off.data1);
    for (int f = 0; f < 129; ++f) {
      const NoteOffForm form = kNoteOffForms[f];
      if (form.type == off.type && form.velocity == off.data2) continue;
      const NoteEvents& events = key.offs[f];
      const int i = events.Find(place);
      if (i >= 0 && events.effect[i] == Effect::Ends) return events.sender[i];
    }
    return kNobody;
  }

  const RuleTable& m_table;
  const DataCuts m_cuts1;
  const DataCuts m_cuts2;
  std::vector<NoteFinding> m_found;
  std::array<int, kChannels> m_freeOnChannel;  // places without a finding yet
  std::vector<CutScans> m_scans = std::vector<CutScans>(2 * kChannels * kMostCuts);
  std::vector<bool> m_scanKnown = std::vector<bool>(2 * kChannels * kMostCuts);
  std::vector<uint32_t> m_startedAt = std::vector<uint32_t>(kPlaces);  // stamp of the last key
  uint32_t m_startStamp = 0;
  KeyEvents m_keyEvents;
  int m_keyEventsOf = -1;  // the key whose events m_keyEvents holds, as a place
};

}  // namespace

std::vector<NoteFinding> FindNoteTroubles(const RuleTable& table) {
  return TroubleFinder(table).Run();
}

}  // namespace rulecheck
