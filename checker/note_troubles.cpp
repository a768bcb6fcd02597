#include "checker/note_troubles.h"

#include <utility>

#include "checker/note_search.h"

namespace rulecheck::note_search {

std::vector<NoteFinding> TroubleFinder::Run() {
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
void TroubleFinder::TellTheRestOfEachClass() {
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
      CheckSteps() += 64;  // a finding and its sends copied
      f.example = moved(f.example);
      f.ending = moved(f.ending);
      f.other = moved(f.other);
      for (auto* sends : {&f.exampleSends, &f.endingSends, &f.otherSends})
        for (PackedMidi& m : *sends) m = moved(m);
    }
  }
}

// Channels that no rule names, neither in field 1 nor as the channel it
// sends to, are alike: their messages fire the same rules, which send the
// same to every other channel. m_channelClass[c] is the lowest of c's class.
void TroubleFinder::FindChannelClasses() {
  uint16_t named = 0;
  for (int k = 0; k < m_table.Tried(); ++k) {
    const mapper::MappingRule& r = m_table.Rule(k);
    if (r.inChannel >= 0 && r.inChannel < kChannels)
      named |= static_cast<uint16_t>(1u << r.inChannel);
    if (r.outChannel != kWildcard)
      named |= static_cast<uint16_t>(1u << (static_cast<uint32_t>(r.outChannel) & 0x0F));
  }
  uint16_t namedInField1 = 0;
  for (int k = 0; k < m_table.Tried(); ++k) {
    const int in = m_table.Rule(k).inChannel;
    if (in >= 0 && in < kChannels) namedInField1 = static_cast<uint16_t>(namedInField1 | 1u << in);
  }
  for (int to = 0; to < kChannels; ++to) {
    int lower = 0;  // the lowest channel besides `to` that no rule names in field 1
    while (lower < kChannels && (lower == to || (namedInField1 & (1u << lower)))) ++lower;
    for (int c = lower + 1; c < kChannels; ++c) {
      bool alike = c != to;
      for (int k = 0; k < m_table.Tried() && alike; ++k) {
        const mapper::MappingRule& r = m_table.Rule(k);
        if (r.inChannel != c) continue;
        // The channel a rule sends to is the low bits of its field 8, whatever carries.
        const bool sendsThere = r.outChannel != kWildcard && (static_cast<uint32_t>(r.outChannel) &
                                                              0x0F) == static_cast<uint32_t>(to);
        alike = !m_table.Stops(k) && !sendsThere;
      }
      if (alike) m_sentAsFromLower[c] = static_cast<uint16_t>(m_sentAsFromLower[c] | 1u << to);
    }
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

bool TroubleFinder::AnyFree(uint16_t channels) const {
  for (int c = 0; c < kChannels; ++c) {
    if ((channels & (1u << c)) && m_freeOnChannel[c] > 0) return true;
  }
  return false;
}

// The channels that Note Ons and Note Offs of `channel` can sound or end a
// note on: their own (passed on) and those of every rule's note status.
uint16_t TroubleFinder::ChannelsReached(int channel) const {
  auto reached = static_cast<uint16_t>(1u << channel);
  for (int k = 0; k < m_table.Tried(); ++k) {
    for (const int32_t type : {mapper::kTypeNoteOff, mapper::kTypeNoteOn}) {
      const uint32_t status = m_table.SentStatus(k, type, channel);
      if ((status & 0xE0) == 0x80) reached = static_cast<uint16_t>(reached | 1u << (status & 0x0F));
    }
  }
  return reached;
}

}  // namespace rulecheck::note_search

namespace rulecheck {

std::vector<NoteFinding> FindNoteTroubles(const RuleTable& table) {
  return note_search::TroubleFinder(table).Run();
}

}  // namespace rulecheck
