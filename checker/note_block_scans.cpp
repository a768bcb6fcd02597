// The scans of a block of note messages, worked out once a block, and the
// senders in each that can leave a note event.
#include <algorithm>

#include "checker/note_search.h"

namespace rulecheck::note_search {

const TroubleFinder::CutScans& TroubleFinder::ScansOf(int32_t type, int channel, int cut1) {
  const int slot = BlockSlot(type, channel, cut1);
  if (!m_scans[slot]) {
    m_scans[slot] = std::make_unique<CutScans>();
    CutScans& scans = *m_scans[slot];
    const int data1 = m_cuts1.Range(cut1).low;
    for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
      CutScan& cut = scans.byCut2[c2];
      cut.scan = m_table.ScanOf({type, channel, data1, m_cuts2.Range(c2).low});
      cut.notes = NoteSendersOf(cut.scan, type, channel);
      for (int i = 0; i < cut.notes.count; ++i) {
        cut.sentChannel[i] = static_cast<int8_t>(SentChannel(cut.notes.sender[i], type, channel));
        scans.channelsSent |= static_cast<uint16_t>(1u << cut.sentChannel[i]);
        const int k = cut.notes.sender[i];
        const int to = cut.sentChannel[i];
        if (!IsKeyed(k)) {
          scans.keyFreeSent |= static_cast<uint16_t>(1u << to);
          continue;
        }
        auto& keyed = scans.keyedTo[to];
        int8_t& count = scans.keyedToCount[to];
        if (std::find(keyed.begin(), keyed.begin() + count, k) == keyed.begin() + count)
          keyed[count++] = static_cast<int8_t>(k);
        if ((m_table.FullStatus(k, type, channel) & 0xF0) != 0x80)
          scans.keyedMayStart[to] = static_cast<uint16_t>(scans.keyedMayStart[to] | 1u << k);
      }
    }
  }
  return *m_scans[slot];
}

int TroubleFinder::KeyedPlace(int k, int32_t type, int channel, int note) {
  auto& places = m_keyedPlace[NoteTypeIndex(type) * mapper::kRuleCount + k];
  if (!places) {
    places = std::make_unique<std::array<int16_t, kPlaces>>();
    places->fill(kPlaceUnknown);
  }
  int16_t& known = (*places)[PlaceOf(channel, note)];
  if (known == kPlaceUnknown) {
    const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(k, {type, channel, note, 0}));
    known = static_cast<int16_t>(event ? event->place : -1);
  }
  return known;
}

// Whether rules k and j send every message of this type and channel to one
// channel and one key: the same status channel, no carry out of the status
// byte, and the same first data byte.
bool TroubleFinder::AlwaysSamePlace(int k, int j, int32_t type, int channel) const {
  const int64_t a = m_table.FullStatus(k, type, channel);
  const int64_t b = m_table.FullStatus(j, type, channel);
  return a >= 0 && a < 256 && b >= 0 && b < 256 && (a & 0x0F) == (b & 0x0F) &&
         m_table.FirstBytesAlike(k, j);
}

// The senders of a scan that can leave a note event, in order. A sender
// whose note a later one always sends to the same place is left out: the
// later event at the same place is the one that stays.
BlockSenders TroubleFinder::NoteSendersOf(const Scan& scan, int32_t type, int channel) const {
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

}  // namespace rulecheck::note_search
