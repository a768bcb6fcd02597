/*
 * Finds where the keys of a channel sound by playing single Note Ons through the rule table, and
 * narrows down which channels need such a search. ChannelsToTry picks the representatives to pass
 * to PlacesOfKeys, and ChannelsAlike widens a finding back to the channels it holds for.
 * StartsNote and EndsNote judge single sent messages.
 */
#include "checker/key_places.h"

#include <algorithm>

#include "se_sdk/se_midi.h"

namespace rulecheck {

KeyPlaces PlacesOfKeys(const RuleTable& table, int channel, int velocity) {
  KeyPlaces places;
  places.m_places.reserve(kDataValues);
  for (int key = 0; key < kDataValues; ++key) {
    // If key 0 sounds in two places and key 1 in none, the starts are 0, 2, 2: equal neighbours
    // mean a silent key.
    places.m_start[key] = static_cast<uint16_t>(places.m_places.size());
    const Outcome outcome = table.Play({mapper::kTypeNoteOn, channel, key, velocity});
    for (int i = 0; i < outcome.sentCount; ++i) {
      const PackedMidi sent = outcome.sent[i];
      const int status = SeMidiByte(sent, 0);
      if ((status & 0xF0) != mapper::kTypeNoteOn) continue;
      const int note = SeMidiByte(sent, 1);
      if (StartsNote(sent, status & 0x0F, note))
        places.m_places.push_back({status & 0x0F, note, outcome.sender[i]});
    }
  }
  // The closing entry gives key 127 an end, since a lookup reads the start of the key after it.
  places.m_start[kDataValues] = static_cast<uint16_t>(places.m_places.size());
  return places;
}

std::vector<int> ChannelsToTry(const std::vector<mapper::MappingRule>& rules) {
  std::vector<int> channels;
  for (int channel = 0; channel < kChannels; ++channel) {
    const auto names = [&](const mapper::MappingRule& r) { return r.inChannel == channel; };
    const bool named = std::any_of(rules.begin(), rules.end(), names);
    // If the rules name only channel 2 (counted from 0), channels 0 and 2 are tried, and 0 stands
    // for the other fifteen.
    if (named || ChannelsAlike(rules, channel).front() == channel) channels.push_back(channel);
  }
  return channels;
}

std::vector<int> ChannelsAlike(const std::vector<mapper::MappingRule>& rules, int channel) {
  const auto named = [&](int c) {
    return std::any_of(rules.begin(), rules.end(),
                       [c](const mapper::MappingRule& r) { return r.inChannel == c; });
  };
  if (named(channel)) return {channel};
  std::vector<int> alike;
  for (int c = 0; c < kChannels; ++c) {
    if (!named(c)) alike.push_back(c);
  }
  return alike;
}

bool StartsNote(PackedMidi sent, int channel, int note) {
  return SeMidiByte(sent, 0) == (mapper::kTypeNoteOn | channel) && SeMidiByte(sent, 1) == note &&
         SeMidiByte(sent, 2) != 0 && SeMidiByte(sent, 3) == 0;
}

bool EndsNote(PackedMidi sent, int channel, int note) {
  const int status = SeMidiByte(sent, 0);
  return SeMidiByte(sent, 1) == note && SeMidiByte(sent, 3) == 0 &&
         (status == (mapper::kTypeNoteOff | channel) ||
          (status == (mapper::kTypeNoteOn | channel) && SeMidiByte(sent, 2) == 0));
}

std::string NumberList(const std::vector<int>& numbers) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < numbers.size();) {
    size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    // Shorter runs stay single numbers: 1, 2, 5, 6, 7 reads "1, 2 and 5 to 7".
    if (end - i >= 3) {
      parts.push_back(std::to_string(numbers[i]) + " to " + std::to_string(numbers[end - 1]));
    } else {
      for (size_t k = i; k < end; ++k) parts.push_back(std::to_string(numbers[k]));
    }
    i = end;
  }
  std::string list;
  for (size_t i = 0; i < parts.size(); ++i) {
    list += i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ";
    list += parts[i];
  }
  return list;
}

}  // namespace rulecheck
