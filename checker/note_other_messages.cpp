// The messages of the other types: a note that one of them starts and that
// no message of its type and channel ends.
#include <algorithm>
#include <array>

#include "checker/note_search.h"
#include "mapper/data_range.h"

namespace rulecheck::note_search {

// Messages of the other types, by type and channel: a note that one of them
// starts is ended when some message of the same type and channel (itself,
// later in what it sends, or another: a pedal let go) ends it. Only blocks
// in which a rule sends a note status are played message by message, and
// only types and channels that can start a note where none was found yet.
//
// A type whose messages on a channel fire the same rules as an earlier
// type's, and leave the same note events, finds nothing the earlier one has
// not: every note they start and never end was taken by the earlier type's
// message, and every other is ended by it. So it is not played at all.
//
// Where several types are played on one channel, they are played together
// (note_types_together.cpp), each taking its findings in its turn.
void TroubleFinder::CheckOtherMessages() {
  const auto alikeEarlier = [&](size_t t, int channel) {
    for (size_t earlier = 0; earlier < t; ++earlier) {
      if (SendsAlike(kOtherTypes[earlier], kOtherTypes[t], channel)) return true;
    }
    return false;
  };
  for (size_t t = 0; t < kOtherTypes.size(); ++t) {
    for (int channel = 0; channel < kChannels; ++channel) {
      if (alikeEarlier(t, channel)) continue;
      std::unique_ptr<OtherRun>& pending = m_pendingRuns[t * kChannels + channel];
      if (pending) {
        RecordRun(*pending);
        pending.reset();
        continue;
      }
      if (m_channelClass[channel] != channel) continue;  // told by the lowest of its class
      std::vector<int> runs = {static_cast<int>(t)};
      for (size_t later = t + 1; later < kOtherTypes.size(); ++later) {
        if (!alikeEarlier(later, channel)) runs.push_back(static_cast<int>(later));
      }
      if (runs.size() == 1 || (m_playedApart & (1u << channel))) {
        CheckTypeAndChannel(kOtherTypes[t], channel);
      } else {
        PlayTypesTogether(channel, runs);
      }
    }
  }
}

// Whether every message of type `a` on the channel fires the same rules as
// the message of type `b` with the same data bytes, and each rule's sends
// leave the same note events: the same status, or a status that is no note
// for both (what such a send carries into its data bytes is never a note).
bool TroubleFinder::SendsAlike(int32_t a, int32_t b, int channel) const {
  for (int k = 0; k < m_table.Tried(); ++k) {
    const mapper::MappingRule& r = m_table.Rule(k);
    if (r.inChannel != channel && r.inChannel != kWildcard) continue;  // never fires here
    const bool fitsA = mapper::TypeFits(r, a);
    if (fitsA != mapper::TypeFits(r, b)) return false;
    if (!fitsA || r.outType == mapper::kTypeDiscard) continue;
    if (m_table.FullStatus(k, a, channel) == m_table.FullStatus(k, b, channel)) continue;
    const bool noteA = (m_table.SentStatus(k, a, channel) & 0xE0) == 0x80;
    const bool noteB = (m_table.SentStatus(k, b, channel) & 0xE0) == 0x80;
    if (noteA || noteB) return false;
  }
  return true;
}

// The senders by the channel of the note status they send, in order within each.
TroubleFinder::ChannelGroups TroubleFinder::ByChannelSent(const BlockSenders& notes) const {
  ChannelGroups groups;
  for (int i = 0; i < notes.count; ++i) {
    const int k = notes.sender[i];
    const int sent = static_cast<int>(m_table.SentStatus(k, notes.type, notes.channel) & 0x0F);
    ChannelGroup* group =
        std::find_if(groups.group.data(), groups.group.data() + groups.count,
                     [&](const ChannelGroup& g) { return g.channelSent == sent; });
    if (group == groups.group.data() + groups.count) {
      *group = {sent, {notes.type, notes.channel}};
      ++groups.count;
    }
    group->senders.sender[group->senders.count++] = static_cast<int8_t>(k);
  }
  return groups;
}

void TroubleFinder::CheckTypeAndChannel(int32_t type, int channel) {
  if (m_channelClass[channel] != channel) return;  // told by the lowest of its class
  std::vector<Scan> scans;
  std::vector<std::pair<ValueRange, ValueRange>> blocks;
  std::vector<uint16_t> sentTo;  // per block, the channels of the note statuses it sends
  // The channels some block starts a note on: a message that only ends
  // notes elsewhere can leave nothing sounding.
  uint16_t startsOn = 0;
  for (int c1 = 0; c1 < m_cuts1.Count(); ++c1) {
    for (int c2 = 0; c2 < m_cuts2.Count(); ++c2) {
      const ValueRange r1 = m_cuts1.Range(c1);
      const ValueRange r2 = m_cuts2.Range(c2);
      const Scan scan = m_table.ScanOf({type, channel, r1.low, r2.low});
      uint16_t notesTo = 0;
      for (int i = 0; i < scan.senders; ++i) {
        const uint32_t status = m_table.SentStatus(scan.sender[i], type, channel);
        if ((status & 0xE0) == 0x80)  // 8n or 9n
          notesTo = static_cast<uint16_t>(notesTo | 1u << (status & 0x0F));
        if ((status & 0xF0) == 0x90 && m_freeOnChannel[status & 0x0F] > 0)
          startsOn = static_cast<uint16_t>(startsOn | 1u << (status & 0x0F));
      }
      if (notesTo == 0) continue;
      scans.push_back(scan);
      blocks.push_back({r1, r2});
      sentTo.push_back(notesTo);
    }
  }
  // Only the channels where a note can start, and that no lower channel's
  // messages of this type reach alike, are played.
  uint16_t played = startsOn;
  for (int to = 0; to < kChannels; ++to) {
    if (SearchedFromLower(channel, to)) played = static_cast<uint16_t>(played & ~(1u << to));
  }
  if (played == 0) return;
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
    bool anyOpen = false;
    for (int to = 0; to < kChannels && !anyOpen; ++to)
      anyOpen = (sentTo[b] & played & (1u << to)) && open[to] > 0;
    if (!anyOpen) continue;  // none of its groups would be played
    const BlockSenders notes = NoteSendersOf(scans[b], type, channel);
    // Senders of different channels never meet at a place, so each
    // channel's senders are played on their own, with their own classes.
    for (const ChannelGroup& group : ByChannelSent(notes)) {
      // Not played where a lower channel's messages of this type send the same: nothing new.
      if (open[group.channelSent] == 0 || !(played & (1u << group.channelSent))) continue;
      // One message a class of each byte, the class's lowest value: the first
      // of its messages in the order they are played, and all leave the same.
      const ValueClasses along1 = ClassesAlong(m_table, group.senders, 1, r1, r2, false);
      const ValueClasses along2 = ClassesAlong(m_table, group.senders, 2, r2, r1, false);
      // Senders keyed on different bytes make the pairs of classes many: then
      // each sender is played on its own (note_other_senders.cpp).
      if (along1.count * along2.count > 256) {
        PlayBySender({group.senders, along1, along2, r1, r2, freeAt, started, ended, open});
        continue;
      }
      // A sender is rewritten only where it lands on a place free and not yet
      // ended: a place ended stays ended, so what it leaves there changes nothing.
      GroupPlaces places;
      FindGroupPlaces(
          {group.senders, along1, along2, r1, r2},
          [&](int place) { return !freeAt[place] || ended[place]; }, places);
      for (int a = 0; a < along1.count && places.count > 0 && open[group.channelSent] > 0; ++a) {
        const int data1 = along1.lowest[a];
        // Once every free place on the channel is ended, no start counts.
        for (int b2 = 0; b2 < along2.count && open[group.channelSent] > 0; ++b2) {
          if (!places.AnyOpen(a, b2)) continue;
          const ChannelMessage m{type, channel, data1, along2.lowest[b2]};
          // What is sent, walked from last to first: the first event met at a
          // place is the last the message leaves there (EventsOf, without the
          // outcome built for each of the block's messages).
          ++stamp;
          for (int i = places.count - 1; i >= 0; --i) {
            const int place = places.Of(i, a, b2);
            if (place < 0 || seen[place] == stamp) continue;
            seen[place] = stamp;
            const int sender = places.rule[i];
            const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(sender, m));
            if (!event) continue;
            if (event->effect == Effect::Ends) {
              if (!ended[place] && freeAt[place]) --open[place / kDataValues];
              ended[place] = true;
            } else if (started[place].sender < 0 && freeAt[place]) {
              started[place] = {m, sender};
            }
          }
        }
      }
    }
  }
  for (int place = 0; place < kPlaces; ++place) {
    if (started[place].sender >= 0 && !ended[place]) RecordNeverEnded(started[place], place);
  }
}

}  // namespace rulecheck::note_search
