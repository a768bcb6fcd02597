// Learn: the catch fields of a row from the messages played while it listens.
#include "workbench/engine/learn.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Learn, TheCatchFieldsComeFromTheMessagesPlayed) {
  const struct {
    std::string text;
    std::string played;
    std::string learnt;  // the row's text afterwards
    std::string words;   // held by what the row is told
  } cases[] = {
      {"", "90 24 64", "1,NoteOn,36,36,*,*,n,*,*,*,*,*,*",
       "1 message: Note On on channel 1, note 36"},
      // The rest of the rule stays; later messages widen the first byte's range.
      {"*,Ctrl,*,*,0,63,n,5,*,*,*,100,100", "B3 07 40\nB3 0A 7F\nB0 01 00",
       "4,Ctrl,7,10,*,*,n,5,*,*,*,100,100", "controllers 7 to 10, any value; 1 message of another"},
      {"", "C0 04", "1,ProgChg,5,5,*,*,n,*,*,*,*,*,*", "program 5"},
      {"", "E2 00 40\nE2 7F 7F", "3,PitchB,*,*,*,*,n,*,*,*,*,*,*",
       "2 messages: Pitch Bend on channel 3, any bend"},
      {"", "F8\n99 24 64", "10,NoteOn,36,36,*,*,n,*,*,*,*,*,*", "1 message of another type"},
      {"1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "A0 3C 40", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*",
       "Polyphonic Key Pressure has no type keyword"},
      {"x", "", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.played);
    const std::string json = workbench::LearnJson(c.text, c.played);
    EXPECT_NE(json.find(R"({"text":")" + c.learnt + "\""), std::string::npos) << json;
    EXPECT_NE(json.find(c.words), std::string::npos) << json;
  }
}

}  // namespace
