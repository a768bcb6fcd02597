// What a rule set does with every channel message, worked out exactly: which
// messages reach and fire each rule, which of a rule's messages earlier rules
// take, and where a sounding note the module sends would hang. This is what
// rulecheck's verdicts and the workbench page's maps are made of.
//
// Every channel message counts (7 types, 16 channels, data bytes 0 to 127,
// about 1.8 million). The rules test ranges, so the messages fall into blocks
// that every rule treats alike; the analysis works block by block, and plays
// single messages only where what is sent depends on the data bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// A block of channel messages: one type and a range of channels and of each
// data byte, both ends included.
struct MessageBox {
  int32_t type;    // 0x80, 0x90, ... 0xE0
  int channelLow;  // 0 to 15 (MIDI channels 1 to 16)
  int channelHigh;
  int data1Low;  // 0 to 127
  int data1High;
  int data2Low;
  int data2High;
  bool operator==(const MessageBox&) const = default;
};

// Messages a rule catches that an earlier rule stops first ("n" or Discard).
struct TakenPart {
  int byRule;  // rule index, 0-based
  std::vector<MessageBox> boxes;
  // The earlier rule catches nothing that this one does not: an exception
  // placed before the general case, as it should be.
  bool exception = false;
};

struct RuleReach {
  bool catchesAny = false;        // some channel message passes the rule's four tests
  std::vector<MessageBox> fires;  // the messages that reach the rule and fire it
  std::vector<TakenPart> taken;   // the rest of what it catches, by the rule that takes it
  bool Fires() const { return !fires.empty(); }
};

enum class NoteTrouble {
  None,
  // A Note On sent here for an incoming Note On is not ended by every Note Off
  // form of its key (8n with any release velocity, 9n with velocity 0).
  NoteOffMissing,
  // A message that is not a Note On makes the module send a sounding Note On
  // here, and no message of its type and channel ends the note (neither what
  // the module sends after it, nor what it sends for another such message).
  NeverEnded,
  // A Note Off form makes the module send a sounding Note On here.
  NoteOffSounds,
};

// A sent message starts a note at (channel, note) when its status is 9n, its
// first data byte below 128 and its second not 0; it ends one when its status
// is 8n, or 9n with a second data byte 0. What counts for a message is the last
// that the module sends at each place.
struct NoteFinding {
  NoteTrouble trouble = NoteTrouble::None;
  int rule = -1;                         // rule index of the cause, 0-based
  int field = 0;                         // its field 1 to 15, 0 for the rule as a whole
  PackedMidi example = 0;                // the message that leaves the note sounding
  std::vector<PackedMidi> exampleSends;  // what the module sends for it, in order
  PackedMidi ending = 0;                 // NoteOffMissing: the Note Off form that does not end it
  std::vector<PackedMidi> endingSends;
  // NoteOffMissing caused by a choice by velocity: a Note On of the same key
  // that goes elsewhere, and what is sent for it.
  PackedMidi other = 0;
  std::vector<PackedMidi> otherSends;
  // NoteOffMissing: a later rule that would end the note, had `rule` not
  // stopped the Note Off before it; -1 for none.
  int hiddenEnder = -1;
  bool Hangs() const { return trouble != NoteTrouble::None; }
};

struct RuleAnalysis {
  std::vector<RuleReach> rules;    // one per rule given, index k for rule k+1
  std::vector<NoteFinding> notes;  // 16 x 128, channel * 128 + note
  const NoteFinding& Note(int channel, int note) const { return notes[channel * 128 + note]; }
};

// rules[k] is rule k as the module holds it (LoadedMapper::Rule); rules above
// highestRule are not tried.
RuleAnalysis AnalyseRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule);
// The same for rule texts, "Rule k+1" being texts[k], read by the module itself.
RuleAnalysis AnalyseRuleTexts(const std::vector<std::string>& texts);

// The rules that fire on `message`: bit k for rule k. Nothing for a system message,
// nor for a first byte below 80, which is no status byte and no channel message.
uint16_t FiringRules(const std::vector<mapper::MappingRule>& rules, int32_t highestRule,
                     PackedMidi message);

}  // namespace rulecheck
