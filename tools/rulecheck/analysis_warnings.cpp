/*
 * Turns the findings of a finished rule analysis into warnings in words, one list per rule and in
 * rule order. ReachWarnings tells which rules get none or only some of the messages they catch,
 * and names the rule that takes them first. NoteWarnings tells which rule leaves notes hanging,
 * and plays the analysis's example messages through the module to show what is sent. The module
 * must therefore be loaded with the same rules that were analysed, or the examples would
 * contradict the advice. Rule and channel indexes count from 0 inside and from 1 in the words.
 */
#include "analysis_warnings.h"

#include <algorithm>
#include <set>
#include <utility>

#include "message_blocks.h"
#include "midi_text.h"
#include "rule_words.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

std::string RuleName(int index) { return "rule " + std::to_string(index + 1); }

// Says why a rule ends the chain. Discard is tested first, so a rule with both Discard and n is
// explained by field 9. Call it only for a rule that does stop messages, as any rule without
// Discard is said to have n in field 7.
std::string StopWords(const MappingRule& r) {
  return r.outType == mapper::kTypeDiscard ? "its field 9 is Discard" : "its field 7 is n";
}

// Resolves a rule's bounds to the values it can really meet, so that they compare with the edges
// of a box. A wildcard opens its own side only: low 1 with a wildcard high and most 127 gives 1 to
// 127. Bounds outside 0 to most are pulled to the nearer end.
ValueRange Caught(int32_t low, int32_t high, int most) {
  return {low == kWildcard ? 0 : std::clamp<int32_t>(low, 0, most),
          high == kWildcard ? most : std::clamp<int32_t>(high, 0, most)};
}

// Channels come in counted from 0, so 0 to 2 reads "on channels 1 to 3".
std::string ChannelRangeWords(int low, int high) {
  if (low == high) return "on channel " + std::to_string(low + 1);
  return "on channels " + std::to_string(low + 1) + " to " + std::to_string(high + 1);
}

// A box of messages in the words of the rule that catches them: only what
// narrows the rule's own catch is named.
std::string BoxWords(const MappingRule& r, const MessageBox& b) {
  std::vector<std::string> data;
  // These are the ranges the rule catches on its own. A box with the same edges adds nothing the
  // reader doesn't know from the rule, so its data range is left out.
  const ValueRange d1 = Caught(r.inData1Low, r.inData1High, kDataValues - 1);
  const ValueRange d2 = Caught(r.inData2Low, r.inData2High, kDataValues - 1);
  if (b.data1Low != d1.low || b.data1High != d1.high)
    data.push_back(DataRangeWords(b.type, 1, b.data1Low, b.data1High));
  if (b.data2Low != d2.low || b.data2High != d2.high)
    data.push_back(DataRangeWords(b.type, 2, b.data2Low, b.data2High));
  std::string words;
  for (const std::string& d : data) words += (words.empty() ? "" : ", ") + d;
  // A rule for any type can lose messages of one type only, so the type has to be named here. With
  // a fixed type the data ranges stand alone.
  if (r.inType == kWildcard) {
    words = TypeName(b.type) + " messages" + (words.empty() ? "" : " with " + words);
  } else if (words.empty()) {
    // Gives the phrase a noun when no data range narrows it, so that a channel can follow: "the
    // messages on channel 1".
    words = "the messages";
  }
  const ValueRange channels = r.inChannel == kWildcard ? ValueRange{0, kChannels - 1}
                                                       : ValueRange{r.inChannel, r.inChannel};
  if (b.channelLow != channels.low || b.channelHigh != channels.high) {
    words += " " + ChannelRangeWords(b.channelLow, b.channelHigh);
  }
  return words;
}

// Names at most three boxes to keep a warning readable. Two read "A and B", three "A; B and C",
// and five "A; B; C and more", since the " and " before a last box is used only when that box is
// itself named.
std::string PartWords(const MappingRule& r, const std::vector<MessageBox>& boxes) {
  constexpr size_t kMostNamed = 3;
  std::string words;
  for (size_t i = 0; i < boxes.size() && i < kMostNamed; ++i) {
    words += (i == 0 ? "" : i + 1 == boxes.size() ? " and " : "; ") + BoxWords(r, boxes[i]);
  }
  if (boxes.size() > kMostNamed) words += " and more";
  return words;
}

// Whether a rule's own traps already say that it never fires.
bool SaysNeverFires(const std::vector<Warning>& own) {
  // The match is on the words, so a trap that already says this must keep the phrase "never
  // fires"; reworded, the rule would be warned of twice for the same thing.
  for (const Warning& w : own) {
    if (w.text.find("never fires") != std::string::npos) return true;
  }
  return false;
}

// The cases run from worst to mildest: nothing passes the rule's tests, earlier rules take
// everything, earlier rules take a part. The first two give at most one warning, the last one for
// each taker that is no exception.
std::vector<Warning> ReachOfRule(const RuleReach& reach, const std::vector<MappingRule>& rules,
                                 size_t k, const std::vector<Warning>& own) {
  const MappingRule& r = rules[k];
  if (!reach.catchesAny) {
    if (SaysNeverFires(own)) return {};
    return {{Trap::NeverReached, 0,
             "never fires: no channel message (channels 1 to 16, data bytes 0 to 127) passes its "
             "tests; "
             "write channels 1 to 16 and data ranges within 0 to 127 in fields 1 to 6"}};
  }
  // Nothing is taken, so there is nothing to tell; this must come before front(), which needs a
  // non-empty list.
  if (reach.taken.empty()) return {};
  // The advice names only this taker. Moving the rule above it gets the rule ahead of the others
  // too only as long as the list starts with the lowest rule.
  const int first = reach.taken.front().byRule;
  if (!reach.Fires()) {
    if (reach.taken.size() == 1) {
      return {{Trap::NeverReached, 0,
               "never fires: " + RuleName(first) +
                   " takes every message this rule catches and stops there (" +
                   StopWords(rules[first]) + "); move this rule above " + RuleName(first)}};
    }
    std::string names;
    std::string parts;
    // Builds two lists in step: the bare numbers, such as "1, 3 and 5" for takers 0, 2 and 4, and
    // what each of them takes.
    for (size_t i = 0; i < reach.taken.size(); ++i) {
      const TakenPart& t = reach.taken[i];
      const std::string sep = i == 0 ? "" : i + 1 == reach.taken.size() ? " and " : ", ";
      names += sep + std::to_string(t.byRule + 1);
      parts += (i == 0 ? "" : ", ") + RuleName(t.byRule) + " takes " + PartWords(r, t.boxes);
    }
    return {{Trap::NeverReached, 0,
             "never fires: rules " + names +
                 " together take every message this rule catches and stop there (" + parts +
                 "); move this rule above " + RuleName(first)}};
  }
  std::vector<Warning> warnings;
  for (const TakenPart& t : reach.taken) {
    // Parts marked as an exception are left out only here, where the rule still fires. When it
    // never fires, they are listed with the rest, as they help to explain why.
    if (t.exception) continue;
    warnings.push_back({Trap::PartlyTaken, 0,
                        "partly taken: " + RuleName(t.byRule) + " takes " + PartWords(r, t.boxes) +
                            " of the ones this rule catches and stops there (" +
                            StopWords(rules[t.byRule]) + "); move this rule above " +
                            RuleName(t.byRule) + " if it should get them"});
  }
  return warnings;
}

}  // namespace

// Both inert and own need an entry for each rule, as they are indexed without a check. If the
// analysis covers fewer rules, the remaining lists stay empty.
std::vector<std::vector<Warning>> ReachWarnings(const RuleAnalysis& analysis,
                                                const std::vector<MappingRule>& rules,
                                                const std::vector<bool>& inert,
                                                const std::vector<std::vector<Warning>>& own) {
  std::vector<std::vector<Warning>> warnings(rules.size());
  for (size_t k = 0; k < rules.size() && k < analysis.rules.size(); ++k) {
    if (inert[k]) continue;
    warnings[k] = ReachOfRule(analysis.rules[k], rules, k, own[k]);
  }
  return warnings;
}

namespace {

std::string Arrow(PackedMidi message, const std::vector<PackedMidi>& sent) {
  std::string words = MessageBytes(message) + " ->";
  if (sent.empty()) return words + " nothing";
  for (size_t i = 0; i < sent.size(); ++i) words += (i == 0 ? " " : ", ") + MessageBytes(sent[i]);
  return words;
}

// A place packs channel and note into one number, channel * kDataValues + note. With 128 data
// values, place 188 is channel 2, note 60.
std::string PlaceWords(int place) {
  return "channel " + std::to_string(place / kDataValues + 1) + ", note " +
         std::to_string(place % kDataValues);
}

// The mask drops the channel. A Note On with velocity 0 is not counted here, which lets
// MissingWords give separate advice for the two ways of ending a note.
bool IsNoteOff(PackedMidi message) {
  return (static_cast<uint32_t>(message) & 0xF0) == mapper::kTypeNoteOff;
}

// Words a note whose ending goes astray. The field in the finding picks the advice; example,
// ending and other are messages already written out with what the module sends for them.
std::string MissingWords(const NoteFinding& f, const MappingRule& r, int place,
                         const std::string& example, const std::string& ending,
                         const std::string& other) {
  const std::string start =
      "notes would hang: " + example + " starts a note on " + PlaceWords(place) + ", but ";
  // Tested before the fields below: when velocity decides where the Note On goes, sending the Note
  // Off after it field by field cannot help, so the advice is to stop choosing by velocity.
  if (f.other != 0) {
    std::string words = start + "Note Ons of this key at other velocities go elsewhere (" + other +
                        "), and a Note Off carries no velocity to follow them: " + ending +
                        " does not end it";
    if (f.field == 14 || f.field == 15) {
      return words + "; the < makes the note sent from the velocity: write no < in field " +
             std::to_string(f.field);
    }
    return words +
           "; choose by note or channel instead of velocity: write * in fields 5 and 6, and send "
           "the "
           "Note Offs the same way";
  }
  const std::string words = start + "its Note Off " + ending + " does not end it";
  switch (f.field) {
    // Field 2 fails in two ways, and the ending tells which: a rule for Note Ons misses a real
    // Note Off, while another type misses a Note On with velocity 0.
    case 2:
      if (IsNoteOff(f.ending)) {
        return words +
               ": this rule catches Note Ons only; add a rule that treats Note Off the same way "
               "(write NoteOff in field 2 of a copy of this rule)";
      }
      return words +
             ": a Note On with velocity 0 ends a note too, and this rule does not catch it; add a "
             "rule "
             "that treats it the same way (NoteOn in field 2, 0 in fields 5 and 6)";
    case 5:
    case 6:
      if (!IsNoteOff(f.ending)) {
        return words +
               ": a Note On with velocity 0 ends a note, and this rule does not catch velocity 0; "
               "write * in field 5";
      }
      return words +
             ": Note Offs come with any release velocity, and this rule catches only some: write * "
             "in "
             "fields 5 and 6";
    case 1:
    case 3:
    case 4:
      return words + ": it lies outside what this rule catches (field " + std::to_string(f.field) +
             "); catch the same channels and notes as the rule that sends the Note On";
    case 8:
      return words +
             ": this rule sends it to another channel first; send it where the Note On goes (field "
             "8)";
    case 10:
      return words +
             ": this rule sends it to another note first; send it where the Note On goes (fields "
             "10 "
             "and 11)";
    case 9:
      return words +
             ": this rule drops it, while the Note On still goes there; drop only Note Offs of "
             "notes "
             "that do not sound, or drop the Note Ons too (write * in field 2)";
    case 14:
    case 15:
      return words + ": the < makes the note sent from the velocity; write no < in field " +
             std::to_string(f.field);
    // No field explains it. If the rule stops messages, its place in the order is the cause, so
    // the advice is to move the other rule up; otherwise only the fact is told.
    default:
      return f.rule != -1 && r.passThrough == mapper::kPassNo
                 ? words +
                       ": this rule takes it first and stops there; move the rule that should end "
                       "the note "
                       "above it"
                 : words;
  }
}

std::string NeverEndedWords(const NoteFinding& f, const MappingRule& r, int place,
                            const std::string& example) {
  std::string words = "notes would hang: " + example + " starts a note on " + PlaceWords(place) +
                      " that nothing ends, as a " +
                      TypeName(static_cast<int32_t>(f.example & 0xF0)) + " has no Note Off";
  if (f.field == 8) {
    // Widened before adding 1, so that even the largest 32-bit channel number cannot overflow.
    return words + "; channel " + std::to_string(static_cast<int64_t>(r.outChannel) + 1) +
           " added to the type gives a Note On status: write a channel 1 to 16 in field 8";
  }
  // The order matters in this advice: y lets the message go on after the Note On is sent, and the
  // later rule then turns that same message into the Note Off.
  return words +
         "; write y in field 7 and add a rule after this one with the same fields 1 to 6, n in "
         "field 7 "
         "and NoteOff in field 9, to end the note at once";
}

std::string SoundingWords(const NoteFinding& f, const MappingRule& r, int place,
                          const std::string& example) {
  const std::string words = "notes would hang: a Note Off, " + example +
                            ", goes out as a sounding Note On on " + PlaceWords(place) +
                            ", which nothing ends";
  // A wildcard or a low bound of 0 or less lets velocity 0 in, and only then does the advice spell
  // out the change to field 5.
  const bool catchesZero = r.inData2Low == kWildcard || r.inData2Low <= 0;
  const std::string onlySounding =
      catchesZero ? "catch velocities 1 to 127 only (write 1 in field 5), so that "
                    "Note Ons with velocity 0 pass as they are"
                  : "catch velocities 1 to 127 only";
  switch (f.field) {
    case 14:
    case 15:
      return words + "; the > makes the velocity sent from the note: " + onlySounding;
    case 12:
      return words +
             "; the velocity range sent (fields 12 and 13) lifts velocity 0: " + onlySounding;
    case 9:
      return words + "; this rule sends Note Offs as Note Ons: write NoteOff or * in field 9";
    case 8:
      return words +
             "; the channel sent turns the Note Off status into a Note On one: write a channel 1 "
             "to 16 in "
             "field 8";
    default:
      return words;
  }
}

}  // namespace

// Goes through all places and adds each warning to the rule the finding blames. Findings without a
// valid rule index are skipped, as there is no list to put them in.
std::vector<std::vector<Warning>> NoteWarnings(const RuleAnalysis& analysis,
                                               const std::vector<MappingRule>& rules,
                                               LoadedMapper& module) {
  std::vector<std::vector<Warning>> warnings(rules.size());
  std::set<std::pair<int, int>> told;  // (rule, field): one example is enough
  const auto arrow = [&module](PackedMidi message) { return Arrow(message, module.Map(message)); };
  for (int channel = 0; channel < kChannels; ++channel) {
    for (int step = 0; step < kDataValues; ++step) {
      // Starts each channel at middle C and wraps round: step 0 is note 60, step 67 note 127, step
      // 68 note 0. As the first finding for a rule and field is the one told, its example is a
      // usual note where possible.
      const int place = channel * kDataValues + (60 + step) % kDataValues;
      const NoteFinding& f = analysis.notes[place];
      if (!f.Hangs() || f.rule < 0 || static_cast<size_t>(f.rule) >= rules.size()) continue;
      // Comes after the test for a hang, so that a sound place does not use up the pair, and
      // before the words, so that the module plays only examples that are shown.
      if (!told.insert({f.rule, f.field}).second) continue;
      const MappingRule& r = rules[f.rule];
      std::string text;
      switch (f.trouble) {
        case NoteTrouble::NoteOffMissing:
          // A zero in other means there is no such message, so nothing is played for it.
          text = MissingWords(f, r, place, arrow(f.example), arrow(f.ending),
                              f.other ? arrow(f.other) : "");
          break;
        case NoteTrouble::NeverEnded:
          text = NeverEndedWords(f, r, place, arrow(f.example));
          break;
        case NoteTrouble::NoteOffSounds:
          text = SoundingWords(f, r, place, arrow(f.example));
          break;
        case NoteTrouble::None:
          break;
      }
      warnings[f.rule].push_back({Trap::HangingNotes, f.field, text});
    }
  }
  return warnings;
}

}  // namespace rulecheck
