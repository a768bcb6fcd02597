// The messages of another type, sender by sender: a block's group of
// senders to one channel played without the product of both bytes' classes.
#include "checker/note_search.h"

namespace rulecheck::note_search {

// The same findings as playing every pair of classes (CheckTypeAndChannel),
// worked out per sender. A sender's note lands where its key byte (the byte
// its note number comes from) puts it, whatever the other byte; the other
// byte counts only by the sender's own classes along it. Its event at a place
// stands unless a later sender of the group lands there in the same message,
// which a later sender keyed on the same byte does for every value of the
// other byte, and one keyed on the other byte only for the few values that
// put it there. So each sender costs one message per value of its key byte
// and class of its own along the other, plus the values a later one takes.
void TroubleFinder::PlayBySender(const GroupPlay& play) {
  SummariseBySender({play.senders, play.along1, play.along2, play.r1, play.r2}, play.freeAt,
                    play.ended);
  ApplyGroup(play.senders.type, play.freeAt, play.started, play.ended, play.open);
}

// What the group leaves at each place it touches, in m_groupFindings: the
// first start in the order the pairs are played, and whether any ends a note.
// Places not free, or ended for every run it is applied to, are passed by.
void TroubleFinder::SummariseBySender(const GroupClasses& group, const std::vector<uint8_t>& freeAt,
                                      const std::vector<uint8_t>& endedAll) {
  const BlockSenders& senders = group.senders;
  const ValueClasses* along[2] = {&group.along1, &group.along2};
  const ValueRange ranges[2] = {group.r1, group.r2};
  // Per sender: the byte (0 or 1) its note comes from, and where each class
  // of that byte lands on the channel sent to (-1: no note there).
  struct Sender {
    int rule;
    int key;
    std::array<int16_t, kDataValues> placeOf;  // by class index along the key byte
  };
  std::array<Sender, mapper::kRuleCount> all{};
  for (int i = 0; i < senders.count; ++i) {
    Sender& s = all[i];
    s.rule = senders.sender[i];
    s.key = m_table.OutgoingOf(s.rule).data1FromSecond ? 1 : 0;
    const ValueClasses& keyClasses = *along[s.key];
    for (int c = 0; c < keyClasses.count; ++c) {
      ChannelMessage m{senders.type, senders.channel, ranges[0].low, ranges[1].low};
      (s.key == 0 ? m.data1 : m.data2) = keyClasses.lowest[c];
      const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(s.rule, m));
      s.placeOf[c] = static_cast<int16_t>(event ? event->place : -1);
    }
  }
  const int count2 = group.along2.count;
  const auto orderOf = [&](const std::array<int, 2>& c) { return c[0] * count2 + c[1]; };
  ++m_groupStamp;
  std::vector<int16_t>& touched = m_groupTouched;
  touched.clear();
  for (int i = 0; i < senders.count; ++i) {
    const Sender& s = all[i];
    const int other = 1 - s.key;
    const ValueClasses& keyClasses = *along[s.key];
    const ValueClasses& otherClasses = *along[other];
    // The sender's own classes along the other byte, each a list of the group's classes in order.
    BlockSenders alone{senders.type, senders.channel};
    alone.sender[alone.count++] = static_cast<int8_t>(s.rule);
    const ValueClasses own =
        ClassesAlong(m_table, alone, other + 1, ranges[other], ranges[s.key], false);
    std::array<int16_t, kDataValues> firstOf;
    std::array<int16_t, kDataValues> next;
    firstOf.fill(-1);
    for (int c = otherClasses.count - 1; c >= 0; --c) {
      const int mine = own.classOf[otherClasses.lowest[c]];
      next[c] = firstOf[mine];
      firstOf[mine] = static_cast<int16_t>(c);
    }
    for (int c = 0; c < keyClasses.count; ++c) {
      const int place = s.placeOf[c];
      // Where a note is already ended, or cannot be told, nothing played changes the finding.
      if (place < 0 || !freeAt[place] || endedAll[place]) continue;
      // A later sender keyed on the same byte that lands here hides this one for every pair.
      bool hidden = false;
      for (int j = i + 1; j < senders.count && !hidden; ++j)
        hidden = all[j].key == s.key && all[j].placeOf[c] == place;
      if (hidden) continue;
      CheckSteps() += 1 + static_cast<uint64_t>(own.count);
      for (int mine = 0; mine < own.count; ++mine) {
        // The first class of the other byte in this class of the sender's
        // that no later sender keyed on it lands here for.
        int o = firstOf[mine];
        for (; o >= 0; o = next[o]) {
          bool taken = false;
          for (int j = i + 1; j < senders.count && !taken; ++j)
            taken = all[j].key == other && all[j].placeOf[o] == place;
          if (!taken) break;
          ++CheckSteps();
        }
        if (o < 0) continue;
        std::array<int, 2> classes{};
        classes[s.key] = c;
        classes[other] = o;
        const ChannelMessage m{senders.type, senders.channel, group.along1.lowest[classes[0]],
                               group.along2.lowest[classes[1]]};
        const std::optional<SentNote> event = NoteEventOf(m_table.Rewrite(s.rule, m));
        if (!event) continue;
        GroupFinding& f = m_groupFindings[place];
        if (f.stamp != m_groupStamp) {
          f = {m_groupStamp, kNoOrder, {}, -1, false};
          touched.push_back(static_cast<int16_t>(place));
        }
        if (event->effect == Effect::Ends) {
          f.ended = true;
        } else if (orderOf(classes) < f.order) {
          f.order = orderOf(classes);
          f.first = m;
          f.sender = s.rule;
        }
      }
    }
  }
}

// The group's findings (m_groupFindings) taken into one run's: a run of
// another type that sends alike takes the same, its message of its own type.
void TroubleFinder::ApplyGroup(int32_t type, const std::vector<uint8_t>& freeAt,
                               std::vector<FirstStart>& started, std::vector<uint8_t>& ended,
                               std::array<int, kChannels>& open) {
  for (const int place : m_groupTouched) {
    const GroupFinding& f = m_groupFindings[place];
    if (f.ended) {
      if (!ended[place] && freeAt[place]) --open[place / kDataValues];
      ended[place] = true;
    }
    if (f.order != kNoOrder && started[place].sender < 0 && freeAt[place]) {
      ChannelMessage first = f.first;
      first.type = type;
      started[place] = {first, f.sender};
    }
  }
}

}  // namespace rulecheck::note_search
