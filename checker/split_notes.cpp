// A split: the rules send the keys of one channel to two or more channels by
// their number: each key played alone, at velocity 100, and two keys sound on
// channels apart, sharing none (keys that share a channel are layered there,
// not split). The sustain pedal,
// the bend and the modulation wheel are no keys: the rules decide apart where
// they go, so one side can play on without them. That may be what was meant
// (a bend for the lead only), so it is told as a note, not as a trap.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "checker/analysis_warnings.h"
#include "checker/key_places.h"
#include "checker/midi_text.h"
#include "checker/rule_table.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::MappingRule;

// A control of the channel that a split should carry to each side.
struct Control {
  const char* name;       // "the sustain pedal"
  int32_t type;           // as sent: 0xB0 or 0xE0
  int controller;         // its first data byte, for a controller; -1 for the bend
  int value;              // its second data byte
  const char* catchWith;  // fields 2 to 4 of the rule that copies it
};

constexpr Control kPedal{"the sustain pedal", mapper::kTypeControlChange, 64, 127, "Ctrl,64,64"};
constexpr Control kBend{"the bend", mapper::kTypePitchBend, -1, 96, "PitchB,*,*"};
constexpr Control kWheel{"the wheel", mapper::kTypeControlChange, 1, 64, "Ctrl,1,1"};

PackedMidi Played(const Control& control, int channel) {
  return SePackMidi(static_cast<uint32_t>(control.type | channel),
                    control.controller < 0 ? 0 : control.controller, control.value);
}

// The channels where the module sends the control on, for its message.
std::set<int> Reached(const Control& control, const std::vector<PackedMidi>& sent) {
  std::set<int> channels;
  for (const PackedMidi m : sent) {
    const int status = SeMidiByte(m, 0);
    if ((status & 0xF0) != control.type || SeMidiByte(m, 3) != 0) continue;
    if (control.controller >= 0 && SeMidiByte(m, 1) != control.controller) continue;
    channels.insert(status & 0x0F);
  }
  return channels;
}

// "channel 2", "channels 2 and 3"
std::string Channels(const std::set<int>& channels) {
  std::vector<int> numbers;
  for (const int c : channels) numbers.push_back(c + 1);
  return (numbers.size() == 1 ? "channel " : "channels ") + NumberList(numbers);
}

struct Split {
  int channel;
  std::array<uint16_t, kDataValues> sidesOfKey{};  // per key, bit c: it sounds on channel c
  std::set<int> sides;
  std::vector<int> rules;  // numbers of the rules that send its keys
};

// The split of `channel`, if the rules make one.
std::optional<Split> SplitOf(const RuleTable& table, int channel) {
  const KeyPlaces places = PlacesOfKeys(table, channel, 100);
  Split split{channel, {}, {}, {}};
  std::set<int> rules;
  for (int key = 0; key < kDataValues; ++key) {
    for (const SoundingPlace& place : places[key]) {
      split.sidesOfKey[key] = static_cast<uint16_t>(split.sidesOfKey[key] | 1u << place.channel);
      split.sides.insert(place.channel);
      if (place.sender >= 0) rules.insert(place.sender + 1);
    }
  }
  // Two keys that share no channel: keys that share a channel are layered
  // there, not split. Compared as the few sets of channels the keys make.
  std::vector<uint16_t> kinds;
  for (const uint16_t sides : split.sidesOfKey) {
    if (sides != 0 && std::find(kinds.begin(), kinds.end(), sides) == kinds.end())
      kinds.push_back(sides);
  }
  bool divided = false;
  for (size_t a = 0; a < kinds.size() && !divided; ++a) {
    for (size_t b = a + 1; b < kinds.size() && !divided; ++b) divided = (kinds[a] & kinds[b]) == 0;
  }
  if (!divided) return std::nullopt;
  split.rules.assign(rules.begin(), rules.end());
  return split;
}

std::string KeysOn(const Split& split, int side) {
  std::vector<int> keys;
  for (int key = 0; key < kDataValues; ++key) {
    if (split.sidesOfKey[key] & 1u << side) keys.push_back(key);
  }
  return (keys.size() == 1 ? "key " : "keys ") + NumberList(keys) + " on channel " +
         std::to_string(side + 1);
}

std::string CopyRule(const Control& control, const std::string& channel, int side) {
  return channel + "," + control.catchWith + ",*,*,y," + std::to_string(side + 1) + ",*,*,*,*,*";
}

// Whether `texts` send the control to every side and every key where it went.
bool Carries(const std::vector<std::string>& texts, const Split& split, const Control& control) {
  LoadedMapper module(texts);
  std::vector<MappingRule> rules;
  for (size_t k = 0; k < texts.size(); ++k) rules.push_back(module.Rule(static_cast<int32_t>(k)));
  const std::optional<Split> after = SplitOf(RuleTable(rules, module.HighestRule()), split.channel);
  if (!after || after->sidesOfKey != split.sidesOfKey) return false;
  const std::set<int> reached = Reached(control, module.Map(Played(control, split.channel)));
  return std::includes(reached.begin(), reached.end(), split.sides.begin(), split.sides.end());
}

}  // namespace

std::vector<std::vector<std::string>> SplitNotes(const std::vector<std::string>& texts,
                                                 const std::vector<MappingRule>& rules,
                                                 LoadedMapper& module) {
  std::vector<std::vector<std::string>> notes(rules.size());
  const RuleTable table(rules, module.HighestRule());
  const bool noChannelNamed = std::none_of(rules.begin(), rules.end(), [](const MappingRule& r) {
    return r.inChannel >= 0 && r.inChannel < kChannels;
  });
  for (const int channel : ChannelsToTry(rules)) {
    const std::optional<Split> split = SplitOf(table, channel);
    if (!split || split->rules.empty()) continue;
    struct Missed {
      const Control* control;
      PackedMidi played;
      std::vector<PackedMidi> sent;
      std::set<int> reached;  // of the sides
      std::set<int> missed;
    };
    std::vector<Missed> missed;
    for (const Control* control : {&kPedal, &kBend, &kWheel}) {
      Missed m{control, Played(*control, channel), {}, {}, {}};
      m.sent = module.Map(m.played);
      for (const int side : split->sides) {
        (Reached(*control, m.sent).count(side) ? m.reached : m.missed).insert(side);
      }
      if (!m.missed.empty()) missed.push_back(m);
    }
    if (missed.empty()) continue;
    const std::string field1 = noChannelNamed ? "*" : std::to_string(channel + 1);
    std::string text = "channel " + std::to_string(channel + 1) + " is split (" +
                       (split->rules.size() == 1 ? "rule " : "rules ") + NumberList(split->rules) +
                       "): ";
    bool firstSide = true;
    for (const int side : split->sides) {
      text += (firstSide ? "" : ", ") + KeysOn(*split, side);
      firstSide = false;
    }
    // The bend and the wheel told together where they go alike.
    const bool bendAndWheelAlike = missed.size() >= 2 &&
                                   missed[missed.size() - 2].control == &kBend &&
                                   missed.back().control == &kWheel &&
                                   missed[missed.size() - 2].reached == missed.back().reached &&
                                   missed[missed.size() - 2].missed == missed.back().missed;
    for (size_t i = 0; i < missed.size(); ++i) {
      const Missed& m = missed[i];
      const bool together = bendAndWheelAlike && m.control == &kBend;
      const bool pedal = m.control == &kPedal;
      std::vector<const Missed*> told = {&m};
      if (together) told.push_back(&missed[++i]);
      text += "; ";
      for (size_t t = 0; t < told.size(); ++t) {
        text += std::string(t == 0 ? "" : " and ") + told[t]->control->name + " (" +
                Arrow(told[t]->played, told[t]->sent) + ")";
      }
      text += std::string(together ? " reach " : " reaches ") +
              (m.reached.empty() ? "neither side" : Channels(m.reached) + " only");
      if (pedal) text += ", so keys on " + Channels(m.missed) + " do not hold";
      std::vector<std::string> copies;
      bool carried = true;
      for (const Missed* one : told) {
        std::vector<std::string> own;
        for (const int side : one->missed) own.push_back(CopyRule(*one->control, field1, side));
        std::vector<std::string> withCopies = own;
        withCopies.insert(withCopies.end(), texts.begin(), texts.end());
        while (!withCopies.empty() && withCopies.back().empty()) withCopies.pop_back();
        carried = carried && withCopies.size() <= static_cast<size_t>(mapper::kRuleCount) &&
                  Carries(withCopies, *split, *one->control);
        copies.insert(copies.end(), own.begin(), own.end());
      }
      if (!carried) continue;
      std::string rulesText;
      for (size_t c = 0; c < copies.size(); ++c)
        rulesText += (c == 0 ? "" : c + 1 == copies.size() ? " and " : ", ") + copies[c];
      const std::string them = together ? "them" : "it";
      text += (pedal ? ": add " : ": where a side should follow " + them + ", add ") + rulesText +
              " before rule 1 to copy " + them + " to " + Channels(m.missed);
    }
    notes[static_cast<size_t>(split->rules.back() - 1)].push_back(text);
  }
  return notes;
}

}  // namespace rulecheck
