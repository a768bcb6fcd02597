// What the checker tells beyond traps: notes of two sources meeting on one
// place (channels merged, keys sent to one note), of a split that leaves the
// pedal behind, and the nearest rule set that works where a wish cannot be met
// as asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_report.h"
#include "host/midi_hex.h"
#include "se_sdk/se_midi.h"
#include "tests/oracle/engine_sweep.h"
#include "tests/rulecheck/quoted_examples.h"

namespace {

using rulecheck::CheckRules;
using rulecheck::Report;
using Texts = std::vector<std::string>;

std::vector<std::string> AllNotes(const Report& report) {
  std::vector<std::string> notes;
  for (const rulecheck::RuleReport& r : report.rules)
    notes.insert(notes.end(), r.notes.begin(), r.notes.end());
  return notes;
}

// The notes of keys that share a place: of merged channels, or keys sent to one note.
std::vector<std::string> MeetingNotes(const Report& report) {
  std::vector<std::string> notes;
  for (const std::string& note : AllNotes(report)) {
    if (note.find(" meet on channel ") != std::string::npos ||
        note.find(" both sound note ") != std::string::npos)
      notes.push_back(note);
  }
  return notes;
}

// Every "IN -> OUT, OUT" a note quotes is what the module holding `rules` sends.
void ExpectNoteExamplesPlayed(const Texts& rules, const std::string& note) {
  const std::vector<rulecheck_test::Quoted> quoted = rulecheck_test::QuotedExamples(note);
  EXPECT_FALSE(quoted.empty()) << note;
  for (const rulecheck_test::Quoted& q : quoted)
    EXPECT_EQ(rulecheck::PlayThroughModule(rules, {q.incoming})[0], q.sent) << note;
}

const Texts kMerge = {"1,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,3,*,*,*,*,*",
                      "2,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "2,NoteOff,*,*,*,*,n,3,*,*,*,*,*"};

TEST(RuleCheckNotes, TwoKeyboardsMergedOntoOneChannelAreANoteWithTheReleaseThatEndsBoth) {
  const Report report = CheckRules(kMerge);
  EXPECT_TRUE(report.Clean());  // a merge is what was asked for: no trap
  ASSERT_EQ(report.rules[2].notes.size(), 1u);
  const std::string& note = report.rules[2].notes[0];
  for (const char* part :
       {"notes of channels 1 and 2 meet on channel 3 (rules 1 and 3)",
        "90 3C 64 -> 92 3C 64 and 91 3C 64 -> 92 3C 64, then 80 3C 00 -> 82 3C 00",
        "while the key on channel 2 is still held"}) {
    EXPECT_NE(note.find(part), std::string::npos) << note;
  }
  ExpectNoteExamplesPlayed(kMerge, note);
  EXPECT_EQ(AllNotes(report).size(), 1u);
  std::ostringstream printed;
  rulecheck::PrintReport(report, printed);
  EXPECT_NE(printed.str().find("\n  note: notes of channels 1 and 2"), std::string::npos);
  EXPECT_NE(printed.str().find("no traps found"), std::string::npos) << printed.str();
}

TEST(RuleCheckNotes, NoNoteWhereNoKeyIsShared) {
  const Texts cases[] = {
      // a split: each part on a channel of its own
      {"1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
       "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*"},
      // two channels onto one, but with keys apart
      {"1,NoteOn,*,59,*,*,n,3,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,3,*,*,*,*,*",
       "2,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "2,NoteOff,60,*,*,*,n,3,*,*,*,*,*"},
      // every channel onto one: written for whatever comes
      {"*,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "*,NoteOff,*,*,*,*,n,3,*,*,*,*,*"},
      // a layer: channel 1 copied to 2 is one source
      {"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*"},
  };
  for (const Texts& rules : cases) {
    SCOPED_TRACE(rules.back());
    EXPECT_EQ(MeetingNotes(CheckRules(rules)), std::vector<std::string>{});
  }
}

TEST(RuleCheckNotes, KeysOfOneChannelSentToOneNoteAreANoteWithTheReleaseThatEndsBoth) {
  struct Case {
    Texts rules;
    size_t rule;  // index of the rule that holds the note
    std::string says;
  };
  const Case cases[] = {
      {{"*,NoteOn,*,*,*,*,n,*,*,65,65,*,*", "*,NoteOff,*,*,*,*,n,*,*,65,65,*,*"},
       0,
       "keys 60 and 61 of one channel (on each of channels 1 to 16; here channel 1) both sound "
       "note 65 on channel 1 (rule 1), so a chord on them is one note and its first release ends "
       "it: 90 3C 64 -> 90 41 64 and 90 3D 64 -> 90 41 64, then 80 3C 00 -> 80 41 00 while key 61 "
       "is still held"},
      // A layer an octave up lands on a key that is played itself.
      {{"1,NoteOn,60,60,*,*,y,*,*,72,72,*,*", "1,NoteOff,60,60,*,*,y,*,*,72,72,*,*"},
       0,
       "keys 60 and 72 of channel 1 both sound note 72 on channel 1 (rule 1)"},
      // Two rules, two keys, one note on another channel.
      {{"2,NoteOn,40,40,*,*,n,3,*,50,50,*,*", "2,NoteOn,41,41,*,*,n,3,*,50,50,*,*",
        "2,NoteOff,40,41,*,*,n,3,*,50,50,*,*"},
       1,
       "keys 40 and 41 of channel 2 both sound note 50 on channel 3 (rules 1 and 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.front());
    const Report report = CheckRules(c.rules);
    EXPECT_TRUE(report.Clean());  // what was asked for: no trap
    const std::vector<std::string> notes = MeetingNotes(report);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(c.says), std::string::npos) << notes[0];
    const std::vector<std::string>& held = report.rules[c.rule].notes;
    EXPECT_NE(std::find(held.begin(), held.end(), notes[0]), held.end());
    ExpectNoteExamplesPlayed(c.rules, notes[0]);
  }
  // A note byte beyond 127 is sent as it is (warned of apart), and keys meet
  // on it as on any note, on the last channel too.
  const Texts beyondMidi = {"16,NoteOn,*,*,*,*,n,*,*,136,136,*,*",
                            "16,NoteOff,*,*,*,*,n,*,*,136,136,*,*"};
  const std::vector<std::string> beyond = MeetingNotes(CheckRules(beyondMidi));
  ASSERT_EQ(beyond.size(), 1u);
  EXPECT_NE(beyond[0].find("keys 60 and 61 of channel 16 both sound note 136 on channel 16"),
            std::string::npos)
      << beyond[0];
  ExpectNoteExamplesPlayed(beyondMidi, beyond[0]);
  // Keys kept apart, and keys whose release ends nothing (a trap, told as hanging notes).
  const Texts apart[] = {
      {"*,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "*,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
      {"*,NoteOn,0,115,*,*,n,*,*,12,127,*,*", "*,NoteOff,0,115,*,*,n,*,*,12,127,*,*",
       "*,NoteOn,116,127,*,*,n,*,Discard,*,*,*,*"},
      {"*,NoteOn,*,*,*,*,n,*,*,65,65,*,*"},
  };
  for (const Texts& rules : apart) {
    SCOPED_TRACE(rules.front());
    EXPECT_EQ(MeetingNotes(CheckRules(rules)), std::vector<std::string>{});
  }
}

// The notes of a split, by what they say of the pedal.
std::vector<std::string> SplitNotes(const Report& report) {
  std::vector<std::string> notes;
  for (const std::string& note : AllNotes(report)) {
    if (note.find(" is split (") != std::string::npos) notes.push_back(note);
  }
  return notes;
}

TEST(RuleCheckNotes, ASplitThatLeavesThePedalOnOneSideIsANoteWithTheRulesThatCopyIt) {
  const Texts split = {"1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
                       "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*"};
  const Texts lowerKeysAway = {split[0], split[1]};  // the upper keys stay on channel 1
  struct Case {
    Texts rules;
    std::vector<std::string> says;
    Texts pedalCopies;
    Texts otherCopies;  // the bend's and the wheel's
  };
  const Case cases[] = {
      {split,
       {"channel 1 is split (rules 1 and 3): keys 0 to 59 on channel 2, keys 60 to 127 on "
        "channel 3",
        "the sustain pedal (B0 40 7F -> B0 40 7F) reaches neither side, so keys on channels 2 "
        "and 3 do not hold",
        "the bend (E0 00 60 -> E0 00 60) and the wheel (B0 01 40 -> B0 01 40) reach neither "
        "side: where a side should follow them, add 1,PitchB,*,*,*,*,y,2,*,*,*,*,*, "
        "1,PitchB,*,*,*,*,y,3,*,*,*,*,*, 1,Ctrl,1,1,*,*,y,2,*,*,*,*,* and "
        "1,Ctrl,1,1,*,*,y,3,*,*,*,*,* before rule 1 to copy them to channels 2 and 3"},
       {"1,Ctrl,64,64,*,*,y,2,*,*,*,*,*", "1,Ctrl,64,64,*,*,y,3,*,*,*,*,*"},
       {"1,PitchB,*,*,*,*,y,2,*,*,*,*,*", "1,PitchB,*,*,*,*,y,3,*,*,*,*,*",
        "1,Ctrl,1,1,*,*,y,2,*,*,*,*,*", "1,Ctrl,1,1,*,*,y,3,*,*,*,*,*"}},
      {lowerKeysAway,
       {"channel 1 is split (rule 1): keys 60 to 127 on channel 1, keys 0 to 59 on channel 2",
        "the sustain pedal (B0 40 7F -> B0 40 7F) reaches channel 1 only, so keys on channel 2 "
        "do not hold"},
       {"1,Ctrl,64,64,*,*,y,2,*,*,*,*,*"},
       {"1,PitchB,*,*,*,*,y,2,*,*,*,*,*", "1,Ctrl,1,1,*,*,y,2,*,*,*,*,*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.back());
    const Report report = CheckRules(c.rules);
    EXPECT_TRUE(report.Clean());
    const std::vector<std::string> notes = SplitNotes(report);
    ASSERT_EQ(notes.size(), 1u);
    for (const std::string& part : c.says)
      EXPECT_NE(notes[0].find(part), std::string::npos) << notes[0];
    std::string copies;
    for (const std::string& copy : c.pedalCopies) copies += (copies.empty() ? "" : " and ") + copy;
    EXPECT_NE(notes[0].find("add " + copies + " before rule 1 to copy it to "), std::string::npos)
        << notes[0];
    ExpectNoteExamplesPlayed(c.rules, notes[0]);
    // Followed: the pedal reaches every side, the keys go where they went, and
    // the note no longer speaks of the pedal.
    Texts followed = c.pedalCopies;
    followed.insert(followed.end(), c.rules.begin(), c.rules.end());
    const auto sent = rulecheck::PlayThroughModule(followed, {0x7F40B0, 0x643C90, 0x641090});
    const auto before = rulecheck::PlayThroughModule(c.rules, {0x643C90, 0x641090});
    EXPECT_EQ(sent[1], before[0]);
    EXPECT_EQ(sent[2], before[1]);
    for (const PackedMidi key : {sent[1].front(), sent[2].front()}) {
      const PackedMidi pedalThere = 0x7F40B0 | (key & 0x0F);
      EXPECT_NE(std::find(sent[0].begin(), sent[0].end(), pedalThere), sent[0].end());
    }
    const Report after = CheckRules(followed);
    EXPECT_TRUE(after.Clean());
    for (const std::string& note : SplitNotes(after))
      EXPECT_EQ(note.find("sustain pedal"), std::string::npos) << note;
    // With the bend's and the wheel's copies too, the split is carried whole.
    followed.insert(followed.begin(), c.otherCopies.begin(), c.otherCopies.end());
    const Report whole = CheckRules(followed);
    EXPECT_TRUE(whole.Clean());
    EXPECT_EQ(SplitNotes(whole), std::vector<std::string>{});
  }
  // No split: one channel for all keys, a layer over part of the keys, a split
  // that carries the pedal, the bend and the wheel to both sides.
  const Texts whole[] = {
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
      {"1,NoteOn,*,59,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,y,2,*,*,*,*,*"},
      {split[0], split[1], "1,Ctrl,64,64,*,*,y,2,*,*,*,*,*", "1,PitchB,*,*,*,*,y,2,*,*,*,*,*",
       "1,Ctrl,1,1,*,*,y,2,*,*,*,*,*"},
  };
  for (const Texts& rules : whole) {
    SCOPED_TRACE(rules.back());
    EXPECT_EQ(SplitNotes(CheckRules(rules)), std::vector<std::string>{});
  }
}

// What the module sends for every message of `type` on `channel` (0-based),
// for the rules as given and with rule `k` emptied.
void ExpectTheSameWithout(const Texts& rules, size_t k, int32_t type, int channel) {
  Texts without = rules;
  without[k] = "";
  rulecheck::LoadedMapper with(rules);
  rulecheck::LoadedMapper emptied(without);
  for (int data1 = 0; data1 < 128; ++data1) {
    for (int data2 = 0; data2 < 128; ++data2) {
      const PackedMidi m =
          SeMidiFromBytes(static_cast<uint32_t>(type + channel), static_cast<uint32_t>(data1),
                          static_cast<uint32_t>(data2));
      ASSERT_EQ(with.Map(m), emptied.Map(m)) << sehost::MidiHex(m);
    }
  }
}

TEST(RuleCheckNotes, AStoppingRuleThatSendsWhatItCatchesIsNotedAsChangingNothingOrWhatItKeepsFrom) {
  const struct {
    Texts rules;
    size_t rule;       // the rule noted, 0-based
    std::string note;  // held by its note; empty: no rule gets one
  } cases[] = {
      {{"1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
       0,
       "changes nothing: every message that reaches it goes out"},
      // Its own channel and type named, and ranges scaled onto themselves.
      {{"1,NoteOn,*,*,*,*,n,1,NoteOn,*,*,*,*"}, 0, "changes nothing"},
      {{"*,Ctrl,*,*,*,*,n,*,*,0,127,0,127"}, 0, "changes nothing"},
      // The value routed into the controller byte, where the two are one value.
      {{"*,Ctrl,5,5,5,5,n,*,*,*,*,*,*,<"}, 0, "changes nothing"},
      // An earlier layer sends its copy either way.
      {{"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*",
        "1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
       2,
       "changes nothing"},
      // A key kept from the rules after it: that is what it does.
      {{"1,NoteOn,36,36,*,*,n,*,*,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*",
        "1,NoteOff,*,*,*,*,n,2,*,*,*,*,*"},
       0,
       "the rule stops there: it changes no message itself, but keeps Rule 2 from them (90 24 64 "
       "goes out as it came, where Rule 2 would otherwise catch it)"},
      {{"*,Ctrl,7,7,*,*,n,*,*,*,*,*,*", "*,*,*,*,*,*,n,3,*,*,*,*,*",
        "*,Ctrl,*,*,*,*,y,*,*,*,*,0,0"},
       0,
       "keeps Rule 2 and Rule 3 from them (B0 07 64 goes out"},
      // A program change, which has one data byte, is shown as it comes.
      {{"1,ProgChg,1,1,*,*,n,*,*,*,*,*,*", "1,ProgChg,*,*,*,*,n,*,*,2,2,*,*"},
       0,
       "keeps Rule 2 from them (C0 00 00 goes out as it came"},
      // Each of these changes what it catches, or sends it twice.
      {{"1,NoteOn,*,*,*,*,y,*,*,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,7,7,*,*,n,*,*,*,*,127,0"}, 0, ""},
      {{"*,*,*,*,*,*,n,1,*,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,5,5,*,*,n,*,*,*,*,*,*,<"}, 0, ""},
      {{"*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*"}, 0, ""},
      {{"*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"}, 0, ""},
      // Never reached: the earlier rule takes all it catches.
      {{"*,Ctrl,*,*,*,*,n,*,*,*,*,0,0", "*,Ctrl,1,1,*,*,n,*,*,*,*,*,*"}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rules[c.rule]);
    const Report report = CheckRules(c.rules);
    std::vector<std::string> unchanged;
    for (const std::string& note : AllNotes(report)) {
      if (note.find("goes out exactly as it came") != std::string::npos) unchanged.push_back(note);
    }
    if (c.note.empty()) {
      EXPECT_EQ(unchanged, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(report.rules[c.rule].notes.size(), 1u);
    EXPECT_EQ(unchanged.size(), 1u);
    EXPECT_NE(report.rules[c.rule].notes[0].find(c.note), std::string::npos)
        << report.rules[c.rule].notes[0];
  }
  // Played through the module: without the rule, every message it catches is sent the same.
  ExpectTheSameWithout({"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*",
                        "1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
                       2, 0x90, 0);
  ExpectTheSameWithout({"*,Ctrl,*,*,*,*,n,*,*,0,127,0,127"}, 0, 0xB0, 5);
}

TEST(RuleCheckAdvice, AChoiceByVelocityIsOfferedTheCopiesThatLetItsNoteOffsFollow) {
  const std::string soft = "1,NoteOn,*,*,1,40,n,4,*,*,*,*,*";
  const Report report = CheckRules({soft});
  ASSERT_FALSE(report.rules[0].warnings.empty());
  const std::string& advice = report.rules[0].warnings[0].text;
  const std::string off = "1,NoteOff,*,*,*,*,y,4,*,*,*,*,*";
  const std::string zero = "1,NoteOn,*,*,0,0,y,4,*,*,*,*,*";
  EXPECT_NE(advice.find("add " + off + " and " + zero + " after this rule"), std::string::npos)
      << advice;
  EXPECT_NE(advice.find("one extra Note Off a note"), std::string::npos) << advice;
  // The set offered works: nothing hangs any more.
  const Report mended = CheckRules({soft, off, zero});
  EXPECT_TRUE(mended.Clean());
  // A split that also moves the notes gets copies that move their ends alike.
  const Report moved = CheckRules({"*,NoteOn,*,*,1,40,n,4,*,0,115,12,127"});
  ASSERT_FALSE(moved.rules[0].warnings.empty());
  const std::string& movedAdvice = moved.rules[0].warnings[0].text;
  const std::string movedOff = "*,NoteOff,*,*,*,*,y,4,*,0,115,*,*";
  const std::string movedZero = "*,NoteOn,*,*,0,0,y,4,*,0,115,*,*";
  EXPECT_NE(movedAdvice.find(movedOff + " and " + movedZero), std::string::npos) << movedAdvice;
}

}  // namespace
