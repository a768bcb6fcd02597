// Notes of two sources meeting on one place: two keyboards merged onto one
// channel share every key, and keys of one channel sent to one note share that
// note, so a key held on both ends at the first release. That is what a merge
// means, so it is told as a note, not as a trap.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "checker/analysis_warnings.h"
#include "checker/key_places.h"
#include "checker/midi_text.h"
#include "checker/rule_table.h"
#include "mapper/data_range.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// Sounding Note Ons of one incoming channel that a rule sends to a fixed channel.
struct Source {
  int channel;  // 0 to 15, as caught
  int rule;     // index
  int noteLow;  // incoming notes and velocities caught
  int noteHigh;
  int velocity;  // one sounding velocity caught
};

// The sources of every output channel, from the blocks of Note Ons that reach
// and fire each rule: bounded by the rules' blocks, not by the messages.
std::vector<std::vector<Source>> SourcesByChannel(const RuleAnalysis& analysis,
                                                  const std::vector<MappingRule>& rules) {
  std::vector<std::vector<Source>> sources(kChannels);
  for (size_t k = 0; k < rules.size() && k < analysis.rules.size(); ++k) {
    const MappingRule& r = rules[k];
    if (r.outType == mapper::kTypeDiscard ||
        mapper::SentType(r, mapper::kTypeNoteOn) != mapper::kTypeNoteOn || r.outChannel < 0 ||
        r.outChannel >= kChannels || r.inChannel == kWildcard) {
      // A rule that keeps the channel merges nothing; one that catches every
      // channel is written for whatever comes, not for two sources.
      continue;
    }
    for (const MessageBox& box : analysis.rules[k].fires) {
      if (box.type != mapper::kTypeNoteOn || box.data2High < 1) continue;
      for (int channel = box.channelLow; channel <= box.channelHigh; ++channel) {
        sources[r.outChannel].push_back(
            {channel, static_cast<int>(k), box.data1Low, box.data1High,
             std::clamp(100, std::max(1, box.data2Low), box.data2High)});
      }
    }
  }
  return sources;
}

// The velocities that the rules tell apart for Note Ons: 100, and the low end
// of each Note On range of velocities that leaves 100 out.
std::vector<int> VelocitiesToTry(const std::vector<MappingRule>& rules) {
  std::vector<int> velocities = {100};
  for (const MappingRule& r : rules) {
    if (!mapper::TypeFits(r, mapper::kTypeNoteOn) ||
        mapper::InDataRange(100, r.inData2Low, r.inData2High) || r.inData2Low == kWildcard)
      continue;
    const int low = std::clamp(r.inData2Low, 1, 127);
    if (std::find(velocities.begin(), velocities.end(), low) == velocities.end())
      velocities.push_back(low);
  }
  return velocities;
}

// Keys from the middle of the keyboard out, so that an example is a chord one plays.
constexpr std::array<int, kDataValues> kKeysFromTheMiddle = [] {
  std::array<int, kDataValues> keys{};
  int i = 0;
  for (int key = 60; key < kDataValues; ++key) keys[i++] = key;
  for (int key = 59; key >= 0; --key) keys[i++] = key;
  return keys;
}();

// Two keys of one channel that sound one note, played through the module:
// both start it, and the first one's release ends it.
struct KeyMeeting {
  PackedMidi first, second, release;
  std::vector<PackedMidi> firstSent, secondSent, releaseSent;
  SoundingPlace place;
  std::vector<int> rules;  // numbers, 1 first, of the rules that send the note
  std::vector<int> channels;
};

std::optional<KeyMeeting> PlayedMeeting(LoadedMapper& module, int channel, int velocity, int first,
                                        int second, const SoundingPlace& place) {
  KeyMeeting m;
  m.first = SePackMidi(mapper::kTypeNoteOn | channel, first, velocity);
  m.second = SePackMidi(mapper::kTypeNoteOn | channel, second, velocity);
  m.release = SePackMidi(mapper::kTypeNoteOff | channel, first, 0);
  m.firstSent = module.Map(m.first);
  m.secondSent = module.Map(m.second);
  m.releaseSent = module.Map(m.release);
  const auto starts = [&](const std::vector<PackedMidi>& sent) {
    return std::any_of(sent.begin(), sent.end(),
                       [&](PackedMidi s) { return StartsNote(s, place.channel, place.note); });
  };
  // What counts at a place is the last message the module sends there.
  std::optional<bool> ended;
  for (const PackedMidi s : m.releaseSent) {
    if (EndsNote(s, place.channel, place.note)) ended = true;
    if (StartsNote(s, place.channel, place.note)) ended = false;
  }
  if (!starts(m.firstSent) || !starts(m.secondSent) || !ended.value_or(false)) return std::nullopt;
  m.place = place;
  return m;
}

// Keys of one channel that the rules send to one note: a chord on them is one
// note, and its first release ends it while the other keys are held. Searched
// by the rule table (at most 11 channels, 11 velocities and 128 keys, each
// one scan), each finding played through the module before it is told.
void KeyMeetingNotes(const std::vector<MappingRule>& rules, LoadedMapper& module,
                     std::vector<std::vector<std::string>>& notes) {
  const RuleTable table(rules, module.HighestRule());
  std::vector<std::optional<KeyMeeting>> byRule(rules.size());
  // Per place (channel sent to, note): the first key that sounds there, and its sender.
  // A rule may send a note byte beyond 127 (up to 255, nothing masked), so
  // each channel has a row for every byte value. A place is met in a search
  // when its stamp is the search's: nothing is cleared between searches.
  constexpr int kNoteBytes = 256;
  struct FirstAt {
    int stamp = 0;
    int key;
    int sender;
  };
  std::vector<FirstAt> firstAt(kChannels * kNoteBytes);
  int stamp = 0;
  const std::vector<int> velocities = VelocitiesToTry(rules);
  for (const int channel : ChannelsToTry(rules)) {
    for (const int velocity : velocities) {
      const KeyPlaces places = PlacesOfKeys(table, channel, velocity);
      ++stamp;
      std::optional<KeyMeeting> found;
      int tries = 0;
      for (const int key : kKeysFromTheMiddle) {
        for (const SoundingPlace& place : places[key]) {
          FirstAt& first = firstAt[static_cast<size_t>(place.channel * kNoteBytes + place.note)];
          if (first.stamp != stamp) {
            first = {stamp, key, place.sender};
            continue;
          }
          const std::pair<int, int> earlier = {first.key, first.sender};
          if (earlier.first == key || tries >= 8) continue;
          ++tries;
          // The lower key played first and released: a chord from the bottom up.
          found = PlayedMeeting(module, channel, velocity, std::min(earlier.first, key),
                                std::max(earlier.first, key), place);
          if (!found) continue;
          for (const int sender : {earlier.second, place.sender}) {
            if (sender >= 0) found->rules.push_back(sender + 1);
          }
          break;
        }
        if (found) break;
      }
      if (!found || found->rules.empty()) continue;
      std::sort(found->rules.begin(), found->rules.end());
      found->rules.erase(std::unique(found->rules.begin(), found->rules.end()), found->rules.end());
      std::optional<KeyMeeting>& told = byRule[static_cast<size_t>(found->rules.back() - 1)];
      if (!told) told = found;
      for (const int c : ChannelsAlike(rules, channel)) told->channels.push_back(c + 1);
      break;  // one velocity is enough for a channel
    }
  }
  for (size_t k = 0; k < byRule.size(); ++k) {
    if (!byRule[k]) continue;
    KeyMeeting& m = *byRule[k];
    std::sort(m.channels.begin(), m.channels.end());
    m.channels.erase(std::unique(m.channels.begin(), m.channels.end()), m.channels.end());
    const int channel = SeMidiByte(m.first, 0) & 0x0F;
    const std::string first = std::to_string(SeMidiByte(m.first, 1));
    const std::string second = std::to_string(SeMidiByte(m.second, 1));
    const std::string where =
        m.channels.size() == 1 ? "of channel " + std::to_string(channel + 1)
                               : "of one channel (on each of channels " + NumberList(m.channels) +
                                     "; here channel " + std::to_string(channel + 1) + ")";
    notes[k].push_back(
        "keys " + first + " and " + second + " " + where + " both sound note " +
        std::to_string(m.place.note) + " on channel " + std::to_string(m.place.channel + 1) + " (" +
        (m.rules.size() == 1 ? "rule " : "rules ") + NumberList(m.rules) +
        "), so a chord on them is one note and its first release ends it: " +
        Arrow(m.first, m.firstSent) + " and " + Arrow(m.second, m.secondSent) + ", then " +
        Arrow(m.release, m.releaseSent) + " while key " + second +
        " is still held; that is what sending several keys to one note does: to give each key "
        "a note of its own, send each to a note that no other key sounds");
  }
}

}  // namespace

std::vector<std::vector<std::string>> MeetingNotes(const RuleAnalysis& analysis,
                                                   const std::vector<MappingRule>& rules,
                                                   LoadedMapper& module) {
  std::vector<std::vector<std::string>> notes(rules.size());
  const std::vector<std::vector<Source>> sources = SourcesByChannel(analysis, rules);
  for (int out = 0; out < kChannels; ++out) {
    std::vector<Source> all = sources[out];
    std::stable_sort(all.begin(), all.end(),
                     [](const Source& a, const Source& b) { return a.channel < b.channel; });
    std::vector<int> channels;
    for (const Source& s : all) channels.push_back(s.channel + 1);
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    if (channels.size() < 2) continue;
    // The first two sources of different channels that share a key, played.
    bool told = false;
    for (size_t i = 0; i < all.size() && !told; ++i) {
      for (size_t j = i + 1; j < all.size() && !told; ++j) {
        const Source& a = all[i];
        const Source& b = all[j];
        const int note = std::max(a.noteLow, b.noteLow);
        if (a.channel == b.channel || note > std::min(a.noteHigh, b.noteHigh)) continue;
        const int shown = std::clamp(60, note, std::min(a.noteHigh, b.noteHigh));
        const PackedMidi first = SePackMidi(mapper::kTypeNoteOn | a.channel, shown, a.velocity);
        const PackedMidi second = SePackMidi(mapper::kTypeNoteOn | b.channel, shown, b.velocity);
        const PackedMidi release = SePackMidi(mapper::kTypeNoteOff | a.channel, shown, 0);
        const std::vector<PackedMidi> firstSent = module.Map(first);
        const std::vector<PackedMidi> secondSent = module.Map(second);
        const std::vector<PackedMidi> releaseSent = module.Map(release);
        const auto any = [](const std::vector<PackedMidi>& sent, auto test) {
          return std::any_of(sent.begin(), sent.end(), test);
        };
        if (firstSent.empty() ||
            !StartsNote(firstSent.front(), out, SeMidiByte(firstSent.front(), 1)))
          continue;
        const int key = SeMidiByte(firstSent.front(), 1);
        if (!any(secondSent, [&](PackedMidi m) { return StartsNote(m, out, key); }) ||
            !any(releaseSent, [&](PackedMidi m) { return EndsNote(m, out, key); }))
          continue;  // no shared key, or a release that ends nothing: told as hanging notes
        std::vector<int> ruleNumbers;
        for (const Source& s : all) ruleNumbers.push_back(s.rule + 1);
        std::sort(ruleNumbers.begin(), ruleNumbers.end());
        ruleNumbers.erase(std::unique(ruleNumbers.begin(), ruleNumbers.end()), ruleNumbers.end());
        const std::string text =
            "notes of channels " + NumberList(channels) + " meet on channel " +
            std::to_string(out + 1) + " (" + (ruleNumbers.size() == 1 ? "rule " : "rules ") +
            NumberList(ruleNumbers) +
            "), so a key held on two of them ends at the first release: " +
            Arrow(first, firstSent) + " and " + Arrow(second, secondSent) + ", then " +
            Arrow(release, releaseSent) + " while the key on channel " +
            std::to_string(b.channel + 1) +
            " is still held; that is what a merge does: to keep them apart, send each to a "
            "channel of its own";
        notes[static_cast<size_t>(std::max(a.rule, b.rule))].push_back(text);
        told = true;
      }
    }
  }
  KeyMeetingNotes(rules, module, notes);
  return notes;
}

}  // namespace rulecheck
