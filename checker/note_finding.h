// What the note search finds at one place (a channel and a note): whether a
// sounding note the module sends would hang there, why, and its example.
#pragma once

#include <vector>

#include "se_sdk/se_abi.h"

namespace rulecheck {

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

}  // namespace rulecheck
