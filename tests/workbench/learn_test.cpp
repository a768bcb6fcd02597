// Learn: the catch fields of a row from the messages played while it listens.
#include "workbench/engine/learn.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The answer after each message of `played` in turn, as the page asks,
// handing back what was learnt before it.
std::string LearnAll(const std::string& text, const std::string& played) {
  std::istringstream lines(played);
  std::string learnt;
  std::string json;
  for (std::string line; std::getline(lines, line);) {
    json = workbench::LearnJson(text, learnt, line);
    const size_t at = json.find(R"("learnt":")");
    EXPECT_NE(at, std::string::npos) << json;
    const size_t from = at + 10;
    learnt = json.substr(from, json.find('"', from) - from);
  }
  return json;
}

TEST(Learn, TheCatchFieldsComeFromTheMessagesPlayed) {
  const struct {
    std::string text;
    std::string played;
    std::string learnt;  // the row's text afterwards
    std::string words;   // held by what the row is told
  } cases[] = {
      {"", "90 24 64", "1,NoteOn,36,36,*,*,n,*,*,*,*,*,*",
       "1 message: Note On on channel 1, note 36"},
      // Keys widen the range over the keys between; the rest of the rule stays.
      {"*,NoteOn,*,*,0,63,n,5,*,*,*,100,100", "93 30 40\n93 24 7F\n90 01 00",
       "4,NoteOn,36,48,*,*,n,5,*,*,*,100,100",
       "notes 36 to 48, any velocity; 1 message of another"},
      // Controllers are caught as played: neighbours join, others get rows of their own.
      {"", "B3 07 40\nB3 08 7F\nB3 0A 00\nB3 14 00", "4,Ctrl,7,8,*,*,n,*,*,*,*,*,*",
       "controllers 7 to 8, any value; also played, apart from these: controller 10, controller 20 "
       "(each can have a row of its own: the values between were not played)"},
      {"", "C0 04", "1,ProgChg,5,5,*,*,n,*,*,*,*,*,*", "program 5"},
      {"", "E2 00 40\nE2 7F 7F", "3,PitchB,*,*,*,*,n,*,*,*,*,*,*",
       "2 messages: Pitch Bend on channel 3, any bend"},
      {"", "F8\n99 24 64", "10,NoteOn,36,36,*,*,n,*,*,*,*,*,*", "1 message of another type"},
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "A0 3C 40", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*",
       "Polyphonic Key Pressure has no type keyword"},
      // A data byte over 127 is no MIDI message: nothing is learnt from it. A
      // Program Change has one data byte, so a byte after it is not read.
      {"x", "90 90 90", "x",
       "has learnt nothing yet; 1 message with a data byte over 127 was left out"},
      {"", "90 3C 90\nB0 05 00", "1,Ctrl,5,5,*,*,n,*,*,*,*,*,*",
       "1 message with a data byte over 127 was left out"},
      {"", "C1 05 90", "2,ProgChg,6,6,*,*,n,*,*,*,*,*,*", "program 6, any second byte\""},
      {"x", "", "x", R"("words":"")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    const std::string json =
        c.played.empty() ? workbench::LearnJson(c.text, "", "") : LearnAll(c.text, c.played);
    EXPECT_NE(json.find(R"({"text":")" + c.learnt + "\""), std::string::npos) << json;
    EXPECT_NE(json.find(c.words), std::string::npos) << json;
  }
}

TEST(Learn, EachRunPlayedApartIsOfferedAsARowCatchingItAlone) {
  const std::string json = LearnAll("*,Ctrl,*,*,*,*,n,2,*,*,*,*,*", "B0 0A 00\nB0 07 00\nB0 0B 00");
  EXPECT_NE(json.find(R"({"text":"1,Ctrl,10,11,*,*,n,2,*,*,*,*,*")"), std::string::npos) << json;
  EXPECT_NE(
      json.find(R"("others":[{"text":"1,Ctrl,7,7,*,*,n,2,*,*,*,*,*","words":"controller 7"}])"),
      std::string::npos)
      << json;
}

TEST(Learn, ALearntStateThatIsNoneOfTheEnginesStartsAfresh) {
  for (const std::string nonsense : {"", "garbage", "1000 0 0 0 0 0", "144 200 x 1 0 0"}) {
    SCOPED_TRACE(nonsense);
    const std::string json = workbench::LearnJson("", nonsense, "90 28 64");
    EXPECT_NE(json.find("learnt from 1 message: Note On on channel 1, note 40,"), std::string::npos)
        << json;
  }
}

}  // namespace
