// What the key-free senders of a key's blocks send: alike for every key of a
// class and every velocity of a class, so worked out once a class.
#include <memory>

#include "checker/note_search.h"

namespace rulecheck::note_search {

// The senders of a block of one kind that send to one channel. Senders to
// different channels never meet at a place, so each channel's are followed
// on their own.
BlockSenders TroubleFinder::SendersTo(const CutScan& cut, int sentChannel, Kind kind) const {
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
const ValueClasses& TroubleFinder::VelocityClasses(int32_t type, int channel, int cut1, int cut2,
                                                   int sentTo) {
  ScansOf(type, channel, cut1);  // made here if first met
  CutScans& scans = *m_scans[BlockSlot(type, channel, cut1)];
  int32_t& index = scans.velocityClassIndex[cut2][sentTo];
  if (index < 0) {
    const CutScan& cut = scans.byCut2[cut2];
    index = static_cast<int32_t>(m_velocityClasses.size());
    m_velocityClasses.push_back(ClassesAlong(m_table, SendersTo(cut, sentTo, Kind::kKeyFree), 2,
                                             m_cuts2.Range(cut2), m_cuts1.Range(cut1), false));
  }
  return m_velocityClasses[index];
}

const TroubleFinder::KeyClasses& TroubleFinder::KeyClassesOf(int channel, int cut1, int sentTo) {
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

const TroubleFinder::SharedSends& TroubleFinder::SharedSendsOf(int channel, int note, int sentTo) {
  const int cut1 = m_cuts1.CutOf(note);
  // What reaches another channel is the same from every channel of the class.
  const int alike = sentTo == channel ? channel : m_channelClass[channel];
  const int id =
      ((alike * kMostCuts + cut1) * kDataValues + KeyClassesOf(alike, cut1, sentTo).classOf[note]) *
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
    shared.slotsIndexed = false;
    return shared;
  }
  ++m_classStamp;
  ++m_touchStamp;
  CheckSteps() += 3 * kKeyMessages;
  std::array<std::array<const ValueClasses*, kMostCuts>, 2> classes{};
  // Per block, its key-free senders to the channel, picked out when the block is first met.
  std::array<std::array<BlockSenders, kMostCuts>, 2> senders;
  for (int i = 0; i < kKeyMessages; ++i) {
    const ChannelMessage m = KeyMessage(i, channel, note);
    const int type = NoteTypeIndex(m.type);
    const int cut2 = m_cuts2.CutOf(m.data2);
    const ValueClasses*& known = classes[type][cut2];
    if (!known) {
      known = &VelocityClasses(m.type, channel, cut1, cut2, sentTo);
      senders[type][cut2] = SendersTo(scans[type]->byCut2[cut2], sentTo, Kind::kKeyFree);
    }
    const int classId = (type * kMostCuts + cut2) * kDataValues + known->classOf[m.data2];
    if (m_classSeen[classId] != m_classStamp) {
      m_classSeen[classId] = m_classStamp;
      m_classEntry[classId] = static_cast<int16_t>(shared.entries.size());
      NoteEvents& events = shared.entries.emplace_back();
      const BlockSenders& keyFree = senders[type][cut2];
      for (int j = 0; j < keyFree.count; ++j) {
        const int k = keyFree.sender[j];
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
  shared.slotsIndexed = false;
  return shared;
}

// The entries by the key they leave an event at, made when a place first
// asks: most builds are read at no place of their own.
void TroubleFinder::SharedSends::IndexSlots() const {
  slotsIndexed = true;
  slotsStart.fill(0);
  for (const NoteEvents& events : entries) {
    for (int e = 0; e < events.count; ++e) ++slotsStart[events.place[e] % kDataValues + 1];
  }
  for (int n = 0; n < kDataValues; ++n) slotsStart[n + 1] += slotsStart[n];
  slots.resize(static_cast<size_t>(slotsStart[kDataValues]));
  CheckSteps() += entries.size() + slots.size();
  std::array<int16_t, kDataValues> filled = {};
  for (size_t entry = 0; entry < entries.size(); ++entry) {
    const NoteEvents& events = entries[entry];
    for (int e = 0; e < events.count; ++e) {
      const int note = events.place[e] % kDataValues;
      slots[static_cast<size_t>(slotsStart[note] + filled[note]++)] = {
          static_cast<int16_t>(entry),
          {static_cast<int8_t>(1 + static_cast<int>(events.effect[e])), events.sender[e]}};
    }
  }
}

// The same where only the key-free sends land: alike for every key of the class.
const TroubleFinder::Timeline& TroubleFinder::SharedTimelineAt(const SharedSends& shared,
                                                               int channel, int note, int place) {
  m_timelineOf = int64_t{PlaceOf(channel, note)} * kPlaces + place;
  CheckSteps() += kKeyMessages;
  std::array<Slot, kKeyMessages> byEntry{};
  shared.SlotsAt(place, byEntry);
  for (int i = 0; i < kKeyMessages; ++i) m_timeline[i] = byEntry[shared.entryOf[i]];
  return m_timeline;
}

}  // namespace rulecheck::note_search
