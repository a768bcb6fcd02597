/*
 * Turns the findings of the note search into warnings, each with a text and the rule changes that
 * the text advises. NoteWarnings walks the places, keeps the first finding of each rule and field,
 * and plays its messages through the loaded module to show what they send. The trouble then picks
 * one of three wordings, while NoteRemedies builds the matching changes as rule text. Words and
 * remedies branch separately on the same fields of the finding, so a change to one branch needs
 * the same change in the other. Fields are numbered from 1, as the user types them, while rules
 * and channels are stored from 0.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "checker/advice.h"
#include "checker/analysis_warnings.h"
#include "checker/channel_messages.h"
#include "checker/midi_text.h"
#include "checker/rule_fields.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// Undoes channel * 128 + note. Place 188 gives 188 / 128 = 1, so channel 2, and 188 % 128 = 60, so
// note 60. The channel is counted from 1 for the reader, the note from 0.
std::string PlaceWords(int place) {
  std::string words = "channel ";
  words += std::to_string(place / kDataValues + 1);
  words += ", note ";
  words += std::to_string(place % kDataValues);
  return words;
}

// Looks at the type bits of the status and not at the velocity, so a Note On with velocity 0 gives
// false. The callers use that to tell the two forms of ending apart.
bool IsNoteOff(PackedMidi message) {
  return (static_cast<uint32_t>(message) & 0xF0) == mapper::kTypeNoteOff;
}

// The examples of a finding, each with what the module sends for it.
struct Examples {
  std::string start;   // the message that starts the note
  std::string ending;  // the Note Off form that does not end it
  std::string other;   // a Note On of the key that goes elsewhere
};

// The wildcard is tested before the offset is added, or it would print as a number. Channels pass
// offset 1, so a stored 9 prints as 10. The sum is made in 64 bits, so a stored value at the top
// of its range does not overflow.
std::string Stored(int32_t value, int32_t offset = 0) {
  return value == kWildcard ? "*" : std::to_string(static_cast<int64_t>(value) + offset);
}

// The copies that let Note Offs follow a choice by velocity: every Note Off and
// every Note On with velocity 0 of the keys the rule catches go where its Note
// Ons go, and on as they came (y), since they cannot tell which way the note went.
std::string FollowingNoteOffs(const MappingRule& r) {
  // The % holds the place of field 2, the one catch field besides the velocities that differs
  // between the two rules. The numbers and stars around it contain no %, so the first one found is
  // the right one.
  const std::string keys = Stored(r.inChannel, 1) + "," + "%," + Stored(r.inData1Low) + "," +
                           Stored(r.inData1High) + ",";
  // The stars in fields 9, 12 and 13 leave type and velocity as they came, so a Note On with
  // velocity 0 still ends a note. For channel 1, notes 60 to 72, sent to channel 10 with the notes
  // unchanged, the first rule reads 1,NoteOff,60,72,*,*,y,10,*,*,*,*,*.
  const std::string sent = ",y," + Stored(r.outChannel, 1) + ",*," + Stored(r.outData1Low) + "," +
                           Stored(r.outData1High) + ",*,*";
  std::string noteOff = keys + "*,*" + sent;
  std::string zero = keys + "0,0" + sent;
  noteOff.replace(noteOff.find('%'), 1, "NoteOff");
  zero.replace(zero.find('%'), 1, "NoteOn");
  // NoteRemedies cuts this string at " and " to get the two rules back, so the joining word must
  // stay the same in both places.
  return noteOff + " and " + zero;
}

std::string ChoiceByVelocityWords(const NoteFinding& f, const MappingRule& r,
                                  const std::string& start, const Examples& e) {
  const std::string words =
      start + "Note Ons of this key at other velocities go elsewhere (" + e.other +
      "), and a Note Off carries no velocity to follow them: " + e.ending + " does not end it";
  // Where the note itself comes from the velocity, following rules cannot help, as a Note Off does
  // not tell which note was sent. NoteRemedies tests these two fields first for the same reason.
  if (f.field == 14 || f.field == 15) {
    return words + "; the < makes the note sent from the velocity: write no < in field " +
           std::to_string(f.field);
  }
  return words + "; to keep the choice by velocity, send every end of these keys both ways: add " +
         FollowingNoteOffs(r) +
         " after this rule (as in the recipe \"Soft notes to another channel\" in the guide), " +
         "at the cost of one extra Note Off a note, where the note did not sound; or choose by " +
         "note or channel instead of velocity: write * in fields 5 and 6, and send the Note Offs " +
         "the same way";
}

// Whether `r` catches `message` by channel and first data byte, the tests of fields 1, 3 and 4.
bool CatchesChannelAndNote(const MappingRule& r, PackedMidi message) {
  // The status is the lowest byte and the first data byte the next. For 0x643C91 the channel is 1,
  // shown to the user as 2, and the note is 0x3C = 60. Type and velocity are left out on purpose:
  // callers ask whether the rule handles this key's Note Off or misses it by channel or note.
  const auto bits = static_cast<uint32_t>(message);
  const auto channel = static_cast<int32_t>(bits & 0x0F);
  const auto note = static_cast<int32_t>((bits >> 8) & 0x7F);
  return (r.inChannel == kWildcard || r.inChannel == channel) &&
         (r.inData1Low == kWildcard || note >= r.inData1Low) &&
         (r.inData1High == kWildcard || note <= r.inData1High);
}

// The more specific causes come first: a choice by velocity, then an ending rule hidden behind
// this one, and then the field alone. A finding with either of the first two also carries a field,
// so testing the field earlier would give the wrong advice.
std::string MissingWords(const NoteFinding& f, const MappingRule& r, int place, const Examples& e) {
  const std::string start =
      "notes would hang: " + e.start + " starts a note on " + PlaceWords(place) + ", but ";
  if (f.other != 0) return ChoiceByVelocityWords(f, r, start, e);
  const std::string words = start + "its Note Off " + e.ending + " does not end it";
  // The index counts from 0 and a negative value means none, so 0 is a real rule here and is told
  // as rule 1.
  if (f.hiddenEnder >= 0) {
    const std::string later = "rule " + std::to_string(f.hiddenEnder + 1);
    return words + ": this rule takes the Note Off first and stops there, so " + later +
           ", which would end the note, never gets it; move " + later + " above this rule, " +
           "or write narrower channels and notes in fields 1, 3 and 4 of this rule";
  }
  switch (f.field) {
    case 2:
      // The form that fails to end the note decides the advice: a Note Off needs a rule for
      // another type, a Note On with velocity 0 needs one for another velocity.
      if (IsNoteOff(f.ending)) {
        return words + ": this rule catches Note Ons only; add a rule that treats Note Off the " +
               "same way (write NoteOff in field 2 of a copy of this rule)";
      }
      return words + ": a Note On with velocity 0 ends a note too, and this rule does not " +
             "catch it; add a rule that treats it the same way (write NoteOn in field 2 and 0 in " +
             "fields 5 and 6)";
    case 5:
    case 6:
      if (!IsNoteOff(f.ending)) {
        return words + ": a Note On with velocity 0 ends a note, and this rule does not catch " +
               "velocity 0; write * in field 5";
      }
      return words + ": Note Offs come with any release velocity, and this rule catches only " +
             "some: write * in fields 5 and 6";
    case 1:
    case 3:
    case 4:
      // The same three fields cover two opposite cases. If the rule catches the Note Off, it
      // carries it away from a note that went on unmoved; if not, its range is too narrow for the
      // key.
      if (CatchesChannelAndNote(r, f.ending)) {
        return words + ": this rule moves it, while its Note On goes on unmoved (no rule " +
               "changes it); catch only the Note Offs whose Note Ons a rule moves: write their " +
               "channel in field 1 and their notes in fields 3 and 4";
      }
      return words + ": it lies outside what this rule catches (field " + std::to_string(f.field) +
             "); write the channels and notes of the rule that sends " + "the Note On";
    case 7:
      return words + ": the Note On also goes on as it came (the rule that copies it has y in " +
             "field 7), and this rule stops the Note Off; write y in field 7, so that the Note " +
             "Off goes on as well";
    case 8:
      return words + ": this rule sends it to another channel than the Note On's; write the " +
             "channel the Note On goes to in field 8";
    case 9:
      return words + ": this rule drops it, while the Note On still goes there; write * in " +
             "field 2 to drop the Note Ons too, or let the Note Offs pass";
    case 10:
      return words + ": this rule sends it to another note than the Note On's; write the note " +
             "range the Note On goes to in fields 10 and 11";
    case 14:
    case 15:
      return words + ": the < makes the note sent from the velocity; write no < in field " +
             std::to_string(f.field);
    // Also takes the fields without a case of their own. NoteRemedies offers a change for field 0
    // and an empty list for the others, so their warning has words alone.
    default:
      return words + "; send the Note Offs of the key where its Note Ons go: write * in field " +
             "2 so that both go the same way, or add a rule for them";
  }
}

// The rule that ends at once each note `text` starts: the same catch, n, the
// same channel and notes, Note Off with velocity 0.
std::string EndingAtOnce(const std::string& text) {
  // Fields 1 to 6 and the sent channel and notes stay, so this copy fires on the same messages and
  // aims at the same places. It must follow the first rule, and that rule needs y in field 7, or
  // the message would stop before reaching it.
  return WithFields(text, {{7, "n"}, {9, "NoteOff"}, {12, "0"}, {13, "0"}});
}

// `ended` is what the module sends for the example once the rule that ends
// the note at once follows this one; empty where the ten pins leave no room.
std::string NeverEndedWords(const NoteFinding& f, const MappingRule& r, int place,
                            const Examples& e, const std::string& text, const std::string& ended) {
  const std::string type = TypeName(static_cast<int32_t>(f.example & 0xF0));
  const std::string words = "notes would hang: " + e.start + " starts a note on " +
                            PlaceWords(place) + " that nothing ends: no " + type + " on channel " +
                            std::to_string((f.example & 0x0F) + 1) + " makes the module end it";
  // The stored channel is added to the type, so 17 typed is 16 stored, and 0x80 + 16 = 0x90 makes
  // a Note Off type a Note On status. Ending the note at once would not cure that, so this returns
  // before the advice below.
  if (f.field == 8) {
    return words + "; channel " + std::to_string(static_cast<int64_t>(r.outChannel) + 1) +
           " added to the type gives a Note On status: write a channel 1 to 16 in field 8";
  }
  // A note ended at once is a hit: a drum sound plays out, a held sound stops.
  const std::string what =
      ended.empty() ? std::string(" (the ten rule pins hold no room for it)") : ": then " + ended;
  return words + "; to end each note at once, write y in field 7 and add " + EndingAtOnce(text) +
         " after this rule" + what + ", a hit that a drum sound plays out (a sound that lasts " +
         "while its note is held stops at once), and the " + type + " itself goes no further; " +
         "or add a rule that ends it for another " + type;
}

std::string SoundingWords(const NoteFinding& f, const MappingRule& r, int place,
                          const Examples& e) {
  const std::string words = "notes would hang: a Note Off, " + e.start +
                            ", goes out as a sounding Note On on " + PlaceWords(place) +
                            ", which nothing ends";
  // If the rule already takes velocity 0, raising the low bound in field 5 is enough and field 6
  // keeps its limit. NoteRemedies repeats this test, and the two must agree.
  const bool catchesZero = r.inData2Low == kWildcard || r.inData2Low <= 0;
  const std::string onlySounding =
      catchesZero ? "catch velocities 1 to 127 only (write 1 in field 5), so that Note Ons " +
                        std::string("with velocity 0 pass as they are")
                  : "catch velocities 1 to 127 only (write 1 to 127 in fields 5 and 6)";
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
      return words + "; the channel sent turns the Note Off status into a Note On one: write " +
             "a channel 1 to 16 in field 8";
    default:
      return words + "; " + onlySounding;
  }
}

// The changes that a finding's words advise, as whole rules; the report runs
// each through the module and the checker.
std::vector<Remedy> NoteRemedies(const NoteFinding& f, const std::vector<MappingRule>& rules,
                                 int place, const std::vector<std::string>& texts) {
  // The same index reads both the parsed rule and its text, so both lists must be in the same
  // order. NoteWarnings checks the range before calling.
  const int k = f.rule;
  const MappingRule& r = rules[static_cast<size_t>(k)];
  const std::string& text = texts[static_cast<size_t>(k)];
  // A remedy pairs a rule's index with the rules that take its place: one for an edit, several for
  // additions, and an empty list to remove it.
  const auto writing = [&](const std::vector<std::pair<int, std::string>>& fields) {
    return Remedy{{k, {WithFields(text, fields)}}};
  };
  // The rule's own text goes in front, so the added rules come after it and get what it lets pass.
  const auto addingAfter = [&](std::vector<std::string> added) {
    added.insert(added.begin(), text);
    return Remedy{{k, added}};
  };
  const auto markTaken = [&] { return Remedy{{k, {WithoutField(text, f.field)}}}; };
  const std::string channelSent = std::to_string(place / kDataValues + 1);
  // A channel beyond 16 in field 8 spills into the status byte: the nearest channel, or *.
  const auto channelWritten = [&] {
    // Typed 17 becomes 16, and anything below 1 becomes 1. The sum is made in 64 bits because the
    // stored channel can be far out of range.
    const int64_t typed = static_cast<int64_t>(r.outChannel) + 1;
    return std::vector<Remedy>{writing({{8, std::to_string(std::clamp<int64_t>(typed, 1, 16))}}),
                               writing({{8, "*"}})};
  };
  switch (f.trouble) {
    case NoteTrouble::NoteOffMissing:
      if (f.field == 14 || f.field == 15) return {markTaken()};
      if (f.other != 0) {
        const std::string both = FollowingNoteOffs(r);
        // The 5 is the length of " and ". The rules themselves hold no spaces, so the first match
        // is the joint between them.
        const size_t cut = both.find(" and ");
        return {addingAfter({both.substr(0, cut), both.substr(cut + 5)}),
                writing({{5, "*"}, {6, "*"}})};
      }
      // Moves the ending rule in front of this one, so that it gets the Note Off before this rule
      // stops it.
      if (f.hiddenEnder >= 0) return {MoveAbove(texts, f.hiddenEnder, k)};
      switch (f.field) {
        case 2:
          // Two tries: a plain copy, and one that sends NoteOff outright. The second is for a rule
          // whose field 9 names NoteOn, where a plain copy would turn the Note Off into a Note On.
          if (IsNoteOff(f.ending)) {
            return {addingAfter({WithFields(text, {{2, "NoteOff"}})}),
                    addingAfter({WithFields(text, {{2, "NoteOff"}, {9, "NoteOff"}})})};
          }
          // The second try also sends velocity 0, since a range in fields 12 and 13 could lift the
          // velocity and make the ending sound.
          return {addingAfter({WithFields(text, {{2, "NoteOn"}, {5, "0"}, {6, "0"}})}),
                  addingAfter({WithFields(
                      text, {{2, "NoteOn"}, {5, "0"}, {6, "0"}, {12, "0"}, {13, "0"}})})};
        case 5:
        case 6:
          // Velocity 0 lies below any low bound, so opening field 5 is enough for it. A Note Off
          // may have any release velocity and needs the upper bound opened too.
          if (!IsNoteOff(f.ending)) return {writing({{5, "*"}})};
          return {writing({{5, "*"}, {6, "*"}})};
        case 1:
        case 3:
        case 4:
        case 10: {
          // The channel and notes caught (fields 1, 3 and 4) or the notes sent
          // (10 and 11) of the rules that move Note Ons; then, where this rule
          // moves Note Offs whose Note Ons go on unmoved, no such rule.
          const std::vector<int> copied =
              f.field == 10 ? std::vector<int>{10, 11} : std::vector<int>{1, 3, 4};
          std::vector<Remedy> remedies;
          // Stops one short of the limit, which keeps a slot for the removal added after the loop.
          for (size_t j = 0; j < rules.size() && remedies.size() + 1 < kMostRemedies; ++j) {
            const MappingRule& on = rules[j];
            // Takes any rule that can catch Note Ons and does not drop them, without asking
            // whether it reaches this place. These are candidates to be tried, not known cures.
            const bool movesNoteOns =
                (on.inType == kWildcard || on.inType == mapper::kTypeNoteOn) &&
                on.outType != mapper::kTypeDiscard;
            const std::vector<std::string> fields = ModuleFields(texts[j]);
            // Copying from the rule itself would change nothing. Field 11 is the highest one read,
            // at index 10, so a shorter rule is passed over.
            if (static_cast<int>(j) == k || !movesNoteOns || fields.size() < 11) continue;
            std::vector<std::pair<int, std::string>> written;
            for (const int field : copied) written.emplace_back(field, fields[field - 1]);
            remedies.push_back(writing(written));
          }
          // Removal makes sense only where the rule really carries the Note Off away. For field 10
          // the rule is needed and just its target is wrong.
          if (f.field != 10 && CatchesChannelAndNote(r, f.ending))
            remedies.push_back(Remedy{{k, {}}});
          return remedies;
        }
        case 7:
          return {writing({{7, "y"}})};
        case 8:
          // The channel comes from the place, where the Note On was found to sound, and not from
          // this rule.
          return {writing({{8, channelSent}})};
        case 9:
          return {writing({{2, "*"}}), Remedy{{k, {}}}};
        case 0:
          return {writing({{2, "*"}})};
        default:
          return {};
      }
    case NoteTrouble::NeverEnded:
      if (f.field == 8) return channelWritten();
      // One remedy of two rules, not two choices: the y lets the message go on to the rule that
      // ends the note. NoteWarnings plays the first remedy for its text, so this one must stay
      // first.
      return {Remedy{{k, {WithFields(text, {{7, "y"}}), EndingAtOnce(text)}}}};
    case NoteTrouble::NoteOffSounds: {
      if (f.field == 9) return {writing({{9, "NoteOff"}}), writing({{9, "*"}})};
      if (f.field == 8) return channelWritten();
      const bool catchesZero = r.inData2Low == kWildcard || r.inData2Low <= 0;
      return {catchesZero ? writing({{5, "1"}}) : writing({{5, "1"}, {6, "127"}})};
    }
    case NoteTrouble::None:
      break;
  }
  return {};
}

}  // namespace

std::vector<std::vector<Warning>> NoteWarnings(const RuleAnalysis& analysis,
                                               const std::vector<MappingRule>& rules,
                                               LoadedMapper& module,
                                               const std::vector<std::string>& texts) {
  // One list for each rule, at the rule's own index; a rule without trouble keeps an empty list.
  std::vector<std::vector<Warning>> warnings(rules.size());
  std::set<std::pair<int, int>> told;  // (rule, field): one example is enough
  const auto arrow = [&module](PackedMidi message) { return Arrow(message, module.Map(message)); };
  for (int channel = 0; channel < kChannels; ++channel) {
    // From middle C up and round, the order in which the places were searched.
    for (int step = 0; step < kDataValues; ++step) {
      // Step 0 is note 60, step 67 is note 127 and step 68 wraps round to note 0. As the first
      // finding supplies the example, this order decides which key the user reads about.
      const int place = channel * kDataValues + (60 + step) % kDataValues;
      const NoteFinding& f = analysis.notes[place];
      // The rule's index is checked here, before it is used to read the rules and texts and to
      // file the warning.
      if (!f.Hangs() || f.rule < 0 || static_cast<size_t>(f.rule) >= rules.size()) continue;
      // The key leaves out the kind of trouble, so a second kind at the same rule and field is
      // passed by as well.
      if (!told.insert({f.rule, f.field}).second) continue;
      const MappingRule& r = rules[f.rule];
      // A message of 0 means the finding has none, so its text stays empty and nothing is played
      // for it.
      const Examples e{arrow(f.example), f.ending ? arrow(f.ending) : "",
                       f.other ? arrow(f.other) : ""};
      // Built before the words, because the wording for a note without an end plays the first
      // remedy.
      std::vector<Remedy> remedies = NoteRemedies(f, rules, place, texts);
      std::string text;
      switch (f.trouble) {
        case NoteTrouble::NoteOffMissing:
          text = MissingWords(f, r, place, e);
          break;
        case NoteTrouble::NeverEnded: {
          // What the example does once the note is ended at once, played in the module.
          std::string ended;
          // With no remedy, or one that cannot be applied, the string stays empty, which
          // NeverEndedWords tells as having no room.
          if (const auto set = remedies.empty() ? std::nullopt : ApplyRemedy(texts, remedies[0])) {
            // The changed rules get a module of their own, so the one behind the arrows keeps the
            // rules being reported on.
            LoadedMapper after(*set);
            // In words, not as an arrow: what the set would send, not what these rules send.
            ended = MessageBytes(f.example) + " would send";
            const std::vector<PackedMidi> sent = after.Map(f.example);
            for (size_t i = 0; i < sent.size(); ++i)
              ended += (i ? ", " : " ") + MessageBytes(sent[i]);
          }
          text = NeverEndedWords(f, r, place, e, texts[static_cast<size_t>(f.rule)], ended);
          break;
        }
        case NoteTrouble::NoteOffSounds:
          text = SoundingWords(f, r, place, e);
          break;
        case NoteTrouble::None:
          break;
      }
      // The remedies are moved out last, after the switch has finished reading them.
      warnings[f.rule].push_back({Finding::HangingNotes, f.field, text, std::move(remedies)});
    }
  }
  return warnings;
}

}  // namespace rulecheck
