// Where each key of one incoming channel sounds, played alone as a Note On:
// the places (channel sent to, note) where the module starts a note for it.
// Worked out by the rule table (rule_table.h), which the tests hold to the
// module; the notes built on it play their examples through the module itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "checker/rule_table.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

struct SoundingPlace {
  int channel;  // 0 to 15, sent to
  int note;
  int sender;  // rule index, or -1 for the incoming message passed on
};

// The places of every key, kept in one list by key: a check asks for them
// on many channels and velocities, and a list a key was a good part of it.
class KeyPlaces {
 public:
  // Where `key` (0 to 127) sounds, in the order sent.
  std::span<const SoundingPlace> operator[](int key) const {
    return {m_places.data() + m_start[key], m_places.data() + m_start[key + 1]};
  }

 private:
  friend KeyPlaces PlacesOfKeys(const RuleTable& table, int channel, int velocity);
  std::vector<SoundingPlace> m_places;
  std::array<uint16_t, kDataValues + 1> m_start{};  // key's places begin at m_places[m_start[key]]
};

// For each key 0 to 127 of `channel`, at `velocity`.
KeyPlaces PlacesOfKeys(const RuleTable& table, int channel, int velocity);

// The incoming channels the rules tell apart: each named in field 1, and the
// lowest that none names (it stands for all of those).
std::vector<int> ChannelsToTry(const std::vector<mapper::MappingRule>& rules);
// The channels that `channel`, one of ChannelsToTry, stands for.
std::vector<int> ChannelsAlike(const std::vector<mapper::MappingRule>& rules, int channel);

// Whether `sent` starts a note at (channel, note), or ends one there.
bool StartsNote(PackedMidi sent, int channel, int note);
bool EndsNote(PackedMidi sent, int channel, int note);

// "1, 2 and 5", or "1 to 16": sorted numbers, runs of three or more as ranges.
std::string NumberList(const std::vector<int>& numbers);

}  // namespace rulecheck
