// The key search: every key of a channel, place by place, with every
// velocity and every Note Off form.
#include <algorithm>

#include "checker/note_search.h"

namespace rulecheck::note_search {

namespace {

// Velocities and Note Off forms in the order examples are wanted: usual ones first.
std::array<int, 127> VelocityOrder() {
  std::array<int, 127> order{};
  for (int step = 0; step < 127; ++step)
    order[step] = 1 + (99 + step) % 127;  // 100 to 127, then 1 to 99
  return order;
}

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

}  // namespace

const std::array<int, 127> kVelocities = VelocityOrder();
const std::array<NoteOffForm, 129> kNoteOffForms = NoteOffForms();

namespace {

std::array<uint8_t, 256> KeyMessageVelocities() {
  std::array<uint8_t, 256> velocities{};
  for (int i = 0; i < 256; ++i)
    velocities[i] =
        static_cast<uint8_t>(i < 127 ? kVelocities[i] : kNoteOffForms[i - 127].velocity);
  return velocities;
}

// The second byte of each key message, in the order of TroubleFinder::KeyMessage.
const std::array<uint8_t, 256> kKeyMessageVelocity = KeyMessageVelocities();

}  // namespace

// The places of a key on one channel that only it has: where its keyed
// senders land, and its own place, where it is passed on.
std::vector<int16_t>& TroubleFinder::PlacesOfKey(int channel, int note, int sentTo) {
  std::vector<int16_t>& places = m_keyPlaces;
  places.clear();
  if (sentTo == channel) places.push_back(static_cast<int16_t>(PlaceOf(channel, note)));
  const int cut1 = m_cuts1.CutOf(note);
  for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
    const CutScans& scans = ScansOf(type, channel, cut1);
    for (int j = 0; j < scans.keyedToCount[sentTo]; ++j) {
      // The note sent does not depend on the velocity: one place a sender.
      const int place = KeyedPlace(scans.keyedTo[sentTo][j], type, channel, note);
      if (place >= 0 && std::find(places.begin(), places.end(), place) == places.end())
        places.push_back(static_cast<int16_t>(place));
    }
  }
  return places;
}

void TroubleFinder::LandingsAt(int channel, int note, int place, LandingsByBlock& blocks) {
  const int cut1 = m_cuts1.CutOf(note);
  for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
    const CutScans& scans = ScansOf(type, channel, cut1);
    for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
      const CutScan& cut = scans.byCut2[c2];
      BlockAtPlace& block = blocks[NoteTypeIndex(type) * kMostCuts + c2];
      block.passes = cut.scan.passes;
      block.count = 0;
      CheckSteps() += 1 + static_cast<uint64_t>(cut.notes.count);  // each sender's place read
      for (int j = 0; j < cut.notes.count; ++j) {
        const int k = cut.notes.sender[j];
        if (cut.sentChannel[j] != place / kDataValues || !IsKeyed(k) ||
            KeyedPlace(k, type, channel, note) != place)
          continue;
        const RuleTable::Outgoing& out = m_table.OutgoingOf(k);
        const auto status = static_cast<uint32_t>(m_table.FullStatus(k, type, channel));
        // The packed message's third byte: the velocity sent plus what the
        // status and the note number carry into it (SePackMidi).
        const uint32_t carry = (status + (static_cast<uint32_t>(out.data1[note]) << 8)) >> 16;
        const auto forKey = static_cast<uint32_t>(out.data2[note]);
        block.landing[block.count++] = {static_cast<int8_t>(k), (status & 0xF0) == 0x80,
                                        out.data2FromSecond, ((carry + forKey) & 0xFF) != 0,
                                        static_cast<uint8_t>(carry & 0xFF)};
      }
    }
  }
}

// What each of a key's messages leaves at one place: the key-free sends,
// the keyed sends landing there, and last the key passed on; of several
// at the place, the rule tried last.
// Worked out once for the key and place being decided; the finding's
// advice reads it again.
const TroubleFinder::Timeline& TroubleFinder::TimelineAt(int channel, int note, int place) {
  const int64_t id = int64_t{PlaceOf(channel, note)} * kPlaces + place;
  if (m_timelineOf == id) return m_timeline;
  m_timelineOf = id;
  CheckSteps() += kKeyMessages;
  const SharedSends& shared = SharedSendsOf(channel, note, place / kDataValues);
  const bool own = place == PlaceOf(channel, note);
  LandingsByBlock& blocks = m_landings;
  LandingsAt(channel, note, place, blocks);
  Timeline& timeline = m_timeline;
  // What the key-free sends leave here, once a class of velocities.
  std::array<Slot, kKeyMessages> sharedSlot{};
  if (shared.touchedMask[place % kDataValues]) shared.SlotsAt(place, sharedSlot);
  // Block by block: most blocks pass the key on here, or have no keyed
  // sender landing here, and are filled without a test a message.
  for (int b = 0; b < 2 * kMostCuts; ++b) {
    const int16_t* first = m_messagesByBlock.data() + m_blockStart[b];
    const int16_t* last = m_messagesByBlock.data() + m_blockStart[b + 1];
    if (first == last) continue;  // a cut no key message lies in: never filled above
    const BlockAtPlace& at = blocks[b];
    if (own && at.passes) {
      // Only the Note Ons start a note passed on: every Note Off form ends it.
      for (const int16_t* i = first; i != last; ++i)
        timeline[*i] = {*i < 127 ? kStarts : kEnds, -1};
      continue;
    }
    const Landing* lastLanding = at.LastLanding();
    if (!lastLanding) {
      for (const int16_t* i = first; i != last; ++i) timeline[*i] = sharedSlot[shared.entryOf[*i]];
      continue;
    }
    // What is left at the place is what the rule tried last leaves there:
    // the last landing, or a key-free send of a later rule.
    const Landing& l = *lastLanding;
    const std::array<int32_t, 256>& data2 = m_table.OutgoingOf(l.rule).data2;
    for (const int16_t* i = first; i != last; ++i) {
      const Slot shared_ = sharedSlot[shared.entryOf[*i]];
      if (l.rule < shared_.sender) {
        timeline[*i] = shared_;
        continue;
      }
      bool starts = !l.endsAlways && l.startsForKey;
      if (!l.endsAlways && l.fromVelocity)
        starts = ((l.carry + static_cast<uint32_t>(data2[kKeyMessageVelocity[*i]])) & 0xFF) != 0;
      timeline[*i] = {starts ? kStarts : kEnds, l.rule};
    }
  }
  return timeline;
}

// Whether any of the key's messages can start a note at one of its own
// places: only there can a finding be, so a place that only Note Offs reach
// needs no timeline.
bool TroubleFinder::MayStartAt(int channel, int note, int place) {
  if (place == PlaceOf(channel, note)) return true;
  if (SharedSendsOf(channel, note, place / kDataValues).startsMask[place % kDataValues])
    return true;
  const int cut1 = m_cuts1.CutOf(note);
  for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
    const CutScans& scans = ScansOf(type, channel, cut1);
    const int to = place / kDataValues;
    for (int j = 0; j < scans.keyedToCount[to]; ++j) {
      const int k = scans.keyedTo[to][j];
      if ((scans.keyedMayStart[to] & (1u << k)) && KeyedPlace(k, type, channel, note) == place)
        return true;
    }
  }
  return false;
}

// The finding of one key at one free place: a Note Off form that sounds a
// note there, or one that leaves sounding what a Note On started, in the
// order of the forms; the Note On is the first velocity that starts it.
TroubleFinder::Decision TroubleFinder::DecisionOf(const Timeline& timeline, bool forAdvice) {
  Decision d;
  for (int i = 0; i < 127 && d.started < 0; ++i) {
    if (timeline[i].effect == kStarts) d.started = i;
  }
  for (int f = 0; f < 129 && d.form < 0; ++f) {
    const Slot slot = timeline[127 + f];
    if (slot.effect != kStarts && (d.started < 0 || slot.effect == kEnds)) continue;
    d.form = f;
    d.slot = slot;
  }
  // Only a Note Off form that leaves a note sounding has advice that reads the rest.
  if (!forAdvice && (d.form < 0 || d.slot.effect == kStarts)) return d;
  for (int i = 0; i < 127 && d.notStarting < 0; ++i) {
    if (timeline[i].effect != kStarts) d.notStarting = i;
  }
  int endings = 0;
  for (int f = 0; f < 129 && endings < 2; ++f) {
    if (timeline[127 + f].effect != kEnds) continue;
    d.endingForm[endings] = f;
    d.ender[endings++] = timeline[127 + f].sender;
  }
  return d;
}

void TroubleFinder::Record(int channel, int note, int place, const Decision& d) {
  if (d.form < 0) return;
  const ChannelMessage off = KeyMessage(127 + d.form, channel, note);
  if (d.slot.effect == kStarts) {
    RecordSounding(off, m_table.Play(off), place, d.slot.sender);
    return;
  }
  m_recordingOf = int64_t{PlaceOf(channel, note)} * kPlaces + place;
  m_recording = d;
  RecordMissing(channel, note, {place, kVelocities[d.started]}, off, m_table.Play(off));
  m_recordingOf = -1;
}

// The decision of a key at a place, for a finding's advice: the one being
// recorded, or worked out from the timeline.
const TroubleFinder::Decision& TroubleFinder::DecisionAt(int channel, int note, int place) {
  const int64_t id = int64_t{PlaceOf(channel, note)} * kPlaces + place;
  if (m_recordingOf != id) {
    m_recordingOf = id;
    m_recording = DecisionOf(TimelineAt(channel, note, place), true);
  }
  return m_recording;
}

void TroubleFinder::DecideOwnPlace(int channel, int note, int place) {
  if (SharedSendsOf(channel, note, place / kDataValues).touchedMask[place % kDataValues]) {
    Decide(channel, note, place, TimelineAt(channel, note, place));
    return;
  }
  // The timeline is what the blocks pass on here and what their landings
  // leave, message by message: written out, it names the decision.
  LandingsAt(channel, note, place, m_landings);
  const bool own = place == PlaceOf(channel, note);
  std::string& key = m_landingKey;
  key.clear();
  for (int b = 0; b < 2 * kMostCuts; ++b) {
    if (m_blockStart[b] == m_blockStart[b + 1]) continue;
    const BlockAtPlace& at = m_landings[b];
    if (own && at.passes) {
      key.push_back('\xFF');
      continue;
    }
    // Only the last landing leaves its event here (no key-free send does).
    const Landing* l = at.LastLanding();
    if (!l) {
      key.push_back('-');
      continue;
    }
    key.push_back(static_cast<char>(l->rule));
    // What decides its event: a Note Off status ends the note; else the
    // key's answer, or the carry added to the velocity's byte.
    if (l->endsAlways) {
      key.push_back('e');
    } else if (l->fromVelocity) {
      key.push_back('v');
      key.push_back(static_cast<char>(l->carry));
    } else {
      key.push_back(l->startsForKey ? 's' : 'e');
    }
  }
  CheckSteps() += 1 + key.size() / 8;  // the decision looked up by what it is made of
  const auto known = m_ownDecisions.find(key);
  if (known != m_ownDecisions.end()) {
    Record(channel, note, place, known->second);
    return;
  }
  const Decision d = DecisionOf(TimelineAt(channel, note, place));
  m_ownDecisions.emplace(key, d);
  Record(channel, note, place, d);
}

void TroubleFinder::CheckKey(int channel, int note) {
  const int cut1 = m_cuts1.CutOf(note);
  const uint16_t sent = ScansOf(mapper::kTypeNoteOn, channel, cut1).channelsSent |
                        ScansOf(mapper::kTypeNoteOff, channel, cut1).channelsSent;
  if (!(sent & (1u << channel))) CheckPlainKey(channel, note, cut1);
  // What reaches another channel as a lower channel's messages do was
  // decided there: the same timelines, so nothing new.
  for (int to = 0; to < kChannels; ++to) {
    if ((sent & (1u << to)) && m_freeOnChannel[to] > 0 && !SearchedFromLower(channel, to))
      CheckKeyOn(channel, note, to);
  }
}

// The findings of one key on one channel that its messages reach. The
// places that only the key-free sends touch are alike for every key of
// the class, so each is decided by the first key that has it as such.
void TroubleFinder::CheckKeyOn(int channel, int note, int sentTo) {
  const std::vector<int16_t>& own = PlacesOfKey(channel, note, sentTo);
  for (const int place : own) {
    if (Free(place) && MayStartAt(channel, note, place)) DecideOwnPlace(channel, note, place);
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
void TroubleFinder::CheckPlainKey(int channel, int note, int cut1) {
  const int own = PlaceOf(channel, note);
  if (!Free(own)) return;
  std::optional<PlainKey>& plain = m_plainKeys[channel * kMostCuts + cut1];
  if (!plain) {
    const CutScans& ons = ScansOf(mapper::kTypeNoteOn, channel, cut1);
    const CutScans& offs = ScansOf(mapper::kTypeNoteOff, channel, cut1);
    plain = PlainKey{-1, -1};
    for (const int v : kVelocities) {
      if (ons.byCut2[m_cuts2.CutOf(v)].scan.passes) {
        plain->velocity = v;
        break;
      }
    }
    for (int f = 0; f < static_cast<int>(kNoteOffForms.size()) && plain->velocity >= 0; ++f) {
      const NoteOffForm form = kNoteOffForms[f];
      const CutScans& scans = form.type == mapper::kTypeNoteOn ? ons : offs;
      if (scans.byCut2[m_cuts2.CutOf(form.velocity)].scan.passes) continue;
      plain->form = f;
      break;
    }
  }
  if (plain->velocity < 0 || plain->form < 0) return;
  const NoteOffForm form = kNoteOffForms[plain->form];
  const ChannelMessage off{form.type, channel, note, form.velocity};
  RecordMissing(channel, note, {own, plain->velocity}, off, m_table.Play(off));
}

}  // namespace rulecheck::note_search
