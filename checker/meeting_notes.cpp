// Notes of two sources meeting on one channel: two keyboards merged onto one
// channel share every key, so a key held on both ends at the first release.
// That is what a merge means, so it is told as a note, not as a trap.
#include <algorithm>
#include <string>

#include "checker/analysis_warnings.h"
#include "checker/midi_text.h"
#include "checker/rule_table.h"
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

bool Sounds(PackedMidi sent, int channel, int note) {
  return SeMidiByte(sent, 0) == (mapper::kTypeNoteOn | channel) && SeMidiByte(sent, 1) == note &&
         SeMidiByte(sent, 2) != 0 && SeMidiByte(sent, 3) == 0;
}

bool Ends(PackedMidi sent, int channel, int note) {
  const int status = SeMidiByte(sent, 0);
  return SeMidiByte(sent, 1) == note && SeMidiByte(sent, 3) == 0 &&
         (status == (mapper::kTypeNoteOff | channel) ||
          (status == (mapper::kTypeNoteOn | channel) && SeMidiByte(sent, 2) == 0));
}

// "1, 2 and 5", or "1 to 16": sorted numbers, runs of three or more as ranges.
std::string NumberList(const std::vector<int>& numbers) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < numbers.size();) {
    size_t end = i + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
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
        if (firstSent.empty() || !Sounds(firstSent.front(), out, SeMidiByte(firstSent.front(), 1)))
          continue;
        const int key = SeMidiByte(firstSent.front(), 1);
        if (!any(secondSent, [&](PackedMidi m) { return Sounds(m, out, key); }) ||
            !any(releaseSent, [&](PackedMidi m) { return Ends(m, out, key); }))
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
            Arrow(first, firstSent) + ", " + Arrow(second, secondSent) + ", then " +
            Arrow(release, releaseSent) + " while the key on channel " +
            std::to_string(b.channel + 1) +
            " is still held; that is what a merge does: to keep them apart, send each to a "
            "channel of its own";
        notes[static_cast<size_t>(std::max(a.rule, b.rule))].push_back(text);
        told = true;
      }
    }
  }
  return notes;
}

}  // namespace rulecheck
