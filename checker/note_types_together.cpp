// Runs of the other types on one channel played together: where the same
// rules fire on a block of each and send the same note statuses, the block's
// messages leave the same note events, so they are played once and taken
// into each run.
#include <algorithm>

#include "checker/note_search.h"

namespace rulecheck::note_search {

// Whether the block fires the same rules for both runs' types, and every
// sender of a note sends the same status for both (a sender of no note
// leaves no note event, whatever it sends).
bool TroubleFinder::BlocksAlike(const OtherRun& a, const OtherRun& b, int block,
                                int channel) const {
  const Scan& x = a.scans[static_cast<size_t>(block)];
  const Scan& y = b.scans[static_cast<size_t>(block)];
  if (x.fired != y.fired || x.senders != y.senders) return false;
  for (int i = 0; i < x.senders; ++i) {
    const int k = x.sender[i];
    if (k != y.sender[i]) return false;
    const bool noteA = SendsNote(k, a.type, channel);
    if (noteA != SendsNote(k, b.type, channel)) return false;
    if (noteA && m_table.FullStatus(k, a.type, channel) != m_table.FullStatus(k, b.type, channel))
      return false;
  }
  return true;
}

// Every pair of classes of a group, as CheckTypeAndChannel plays them, into
// m_groupFindings: the first start at each place and whether any ends it.
// A sender's note lands where its key byte puts it, whatever the other byte
// (see SummariseBySender), so its place is worked out once a class of that
// byte. Where that place is not free, or is ended for every run that takes
// the group (`taken`), nothing the sender leaves there changes a finding:
// the pair is not rewritten for it. Most places are so, once the key search
// and the earlier blocks have been played.
void TroubleFinder::SummarisePairs(const GroupClasses& group, const std::vector<uint8_t>& freeAt,
                                   const std::vector<const std::vector<uint8_t>*>& taken) {
  ++m_groupStamp;
  m_groupTouched.clear();
  const BlockSenders& senders = group.senders;
  const auto closed = [&](int place) {
    if (!freeAt[place]) return true;
    for (const std::vector<uint8_t>* ended : taken) {
      if (!(*ended)[place]) return false;
    }
    return true;
  };
  GroupPlaces places;
  FindGroupPlaces(group, closed, places);
  if (places.count == 0) return;
  const int count2 = group.along2.count;
  for (int a = 0; a < group.along1.count; ++a) {
    for (int b = 0; b < count2; ++b) {
      if (!places.AnyOpen(a, b)) continue;
      const int order = a * count2 + b;
      const ChannelMessage m{senders.type, senders.channel, group.along1.lowest[a],
                             group.along2.lowest[b]};
      // Walked from the last sender to the first: the first event met at a
      // place is the last the message leaves there.
      ++m_pairStamp;
      for (int i = places.count - 1; i >= 0; --i) {
        const int place = places.Of(i, a, b);
        if (place < 0 || m_pairSeen[place] == m_pairStamp) continue;
        m_pairSeen[place] = m_pairStamp;
        const int k = places.rule[i];
        const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(k, m));
        if (!event) continue;
        GroupFinding& f = m_groupFindings[place];
        if (f.stamp != m_groupStamp) {
          f = {m_groupStamp, kNoOrder, {}, -1, false};
          m_groupTouched.push_back(static_cast<int16_t>(place));
        }
        if (event->effect == Effect::Ends) {
          f.ended = true;
        } else if (f.order == kNoOrder) {
          f = {m_groupStamp, order, m, k, f.ended};
        }
      }
    }
  }
}

void TroubleFinder::PlayTypesTogether(int channel, const std::vector<int>& types) {
  // Whether a place is free is read once: a run taken later reads it again.
  std::vector<uint8_t> freeAt(kPlaces);
  for (int place = 0; place < kPlaces; ++place) freeAt[place] = Free(place);
  uint16_t lowerSearched = 0;
  for (int to = 0; to < kChannels; ++to) {
    if (SearchedFromLower(channel, to))
      lowerSearched = static_cast<uint16_t>(lowerSearched | 1u << to);
  }
  const int blockCount = m_cuts1.Count() * m_cuts2.Count();
  std::vector<std::unique_ptr<OtherRun>> runs;
  for (const int t : types) {
    auto& run = runs.emplace_back(std::make_unique<OtherRun>());
    run->type = kOtherTypes[static_cast<size_t>(t)];
    run->open = m_freeOnChannel;
    run->scans.resize(static_cast<size_t>(blockCount));
    run->notesTo.resize(static_cast<size_t>(blockCount));
    uint16_t startsOn = 0;
    for (int block = 0; block < blockCount; ++block) {
      const ValueRange r1 = m_cuts1.Range(block / m_cuts2.Count());
      const ValueRange r2 = m_cuts2.Range(block % m_cuts2.Count());
      const Scan& scan = run->scans[static_cast<size_t>(block)] =
          m_table.ScanOf({run->type, channel, r1.low, r2.low});
      for (int i = 0; i < scan.senders; ++i) {
        const uint32_t status = m_table.SentStatus(scan.sender[i], run->type, channel);
        if ((status & 0xE0) == 0x80)
          run->notesTo[static_cast<size_t>(block)] |= static_cast<uint16_t>(1u << (status & 0x0F));
        if ((status & 0xF0) == 0x90 && m_freeOnChannel[status & 0x0F] > 0)
          startsOn = static_cast<uint16_t>(startsOn | 1u << (status & 0x0F));
      }
    }
    run->played = static_cast<uint16_t>(startsOn & ~lowerSearched);
  }
  // A run that plays no channel finds nothing; with one run playing, nothing is shared.
  if (std::count_if(runs.begin(), runs.end(), [](const auto& run) { return run->played; }) < 2) {
    m_playedApart = static_cast<uint16_t>(m_playedApart | 1u << channel);
    CheckTypeAndChannel(runs[0]->type, channel);
    return;
  }
  for (auto& run : runs) {
    if (!run->played) continue;
    run->started.resize(kPlaces);
    run->ended.resize(kPlaces);
  }
  std::vector<uint8_t> endedAll(kPlaces);
  std::vector<size_t> members;
  std::vector<uint8_t> met(runs.size());
  std::vector<const std::vector<uint8_t>*> taken;  // made once, filled for each group
  for (int block = 0; block < blockCount; ++block) {
    const ValueRange r1 = m_cuts1.Range(block / m_cuts2.Count());
    const ValueRange r2 = m_cuts2.Range(block % m_cuts2.Count());
    std::fill(met.begin(), met.end(), 0);
    for (size_t lead = 0; lead < runs.size(); ++lead) {
      const OtherRun& leader = *runs[lead];
      if (met[lead] || (leader.notesTo[static_cast<size_t>(block)] & leader.played) == 0) continue;
      members.assign(1, lead);
      for (size_t j = lead + 1; j < runs.size(); ++j) {
        if (!met[j] && runs[j]->played && BlocksAlike(leader, *runs[j], block, channel)) {
          met[j] = 1;
          members.push_back(j);
        }
      }
      const BlockSenders notes =
          NoteSendersOf(leader.scans[static_cast<size_t>(block)], leader.type, channel);
      for (const ChannelGroup& group : ByChannelSent(notes)) {
        const int to = group.channelSent;
        bool any = false;
        for (const size_t i : members)
          any = any || ((runs[i]->played & (1u << to)) && runs[i]->open[to] > 0);
        if (!any) continue;
        const ValueClasses along1 = ClassesAlong(m_table, group.senders, 1, r1, r2, false);
        const ValueClasses along2 = ClassesAlong(m_table, group.senders, 2, r2, r1, false);
        const GroupClasses classes{group.senders, along1, along2, r1, r2};
        if (along1.count * along2.count > 256) {
          // A place ended for every run that takes the group changes nothing.
          for (int note = 0; note < kDataValues; ++note) {
            const int place = PlaceOf(to, note);
            endedAll[place] = 1;
            for (const size_t i : members) endedAll[place] &= runs[i]->ended[place];
          }
          SummariseBySender(classes, freeAt, endedAll);
        } else {
          taken.clear();
          for (const size_t i : members) {
            const OtherRun& run = *runs[i];
            if ((run.played & (1u << to)) && run.open[to] > 0) taken.push_back(&run.ended);
          }
          SummarisePairs(classes, freeAt, taken);
        }
        for (const size_t i : members) {
          OtherRun& run = *runs[i];
          if ((run.played & (1u << to)) && run.open[to] > 0)
            ApplyGroup(run.type, freeAt, run.started, run.ended, run.open);
        }
      }
    }
  }
  RecordRun(*runs[0]);
  for (size_t i = 1; i < runs.size(); ++i)
    m_pendingRuns[static_cast<size_t>(types[i] * kChannels + channel)] = std::move(runs[i]);
}

// A run's findings, in its turn: a place taken since it was played is passed by.
void TroubleFinder::RecordRun(const OtherRun& run) {
  if (!run.played) return;
  for (int place = 0; place < kPlaces; ++place) {
    if (run.started[place].sender >= 0 && !run.ended[place] && Free(place))
      RecordNeverEnded(run.started[place], place);
  }
}

}  // namespace rulecheck::note_search
