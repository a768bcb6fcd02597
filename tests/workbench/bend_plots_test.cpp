// The 14-bit bend plot: what a rule that sends Pitch Bend makes of full down,
// the rest point and full up (or of a controller's rest and top), and of each
// column of what comes in, as the module sends it.
#include "workbench/engine/bend_plots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Points(const std::string& json) {
  const size_t from = json.find(R"("points":)");
  const size_t to = json.find(']', from);
  return from == std::string::npos ? "" : json.substr(from, to - from + 1);
}

TEST(BendPlots, FullDownRestAndFullUpAreWhatTheModuleSends) {
  const struct {
    const char* rule;
    const char* points;
  } cases[] = {
      // Both bytes reversed: the rest moves up by 127 and full up stops at 129.
      {"5,PitchB,*,*,*,*,n,6,*,127,0,127,0",
       R"("points":[{"name":"full down","in":0,"out":16383,"caught":true,"rest":false},)"
       R"({"name":"rest","in":8192,"out":8319,"caught":true,"rest":true},)"
       R"({"name":"full up","in":16383,"out":129,"caught":true,"rest":false}])"},
      // Only the MSB halved: the LSB passes, so full up is 63 × 128 + 127.
      {"*,PitchB,*,*,*,*,n,*,*,*,*,0,63",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true,"rest":false},)"
       R"({"name":"rest","in":8192,"out":4096,"caught":true,"rest":true},)"
       R"({"name":"full up","in":16383,"out":8191,"caught":true,"rest":false}])"},
      // The bytes swapped: the rest's MSB 64 becomes the LSB.
      {"*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true,"rest":false},)"
       R"({"name":"rest","in":8192,"out":64,"caught":true,"rest":true},)"
       R"({"name":"full up","in":16383,"out":16383,"caught":true,"rest":false}])"},
      // Only LSB 0 caught; the rest's MSB, sent as 129, is no bend.
      {"*,PitchB,0,0,*,*,n,*,*,*,*,0,255",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true,"rest":false},)"
       R"({"name":"rest","in":8192,"out":null,"caught":true,"rest":true},)"
       R"({"name":"full up","in":16383,"out":null,"caught":false,"rest":false}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(Points(workbench::BendJson({c.rule})), c.points);
  }
}

TEST(BendPlots, EachColumnHoldsTheRangeOfItsLsbsAndCountsWhatSpills) {
  const std::string reversed = workbench::BendJson({"5,PitchB,*,*,*,*,n,6,*,127,0,127,0"});
  // MSB 64 becomes 64; the LSBs 0 to 127 become 127 down to 1.
  const std::string column64 = R"({"low":8193,"high":8319,"caught":128,"spilled":0})";
  EXPECT_NE(reversed.find(column64), std::string::npos) << reversed;
  EXPECT_NE(reversed.find(R"("top":16383,"columns":[{"low":16257,"high":16383,)"),
            std::string::npos);

  // MSBs 0 to 63 go to 0 to 200: the top one spills past 127; the MSBs above 63 are not caught.
  const std::string spilling = workbench::BendJson({"*,PitchB,*,*,0,63,n,*,*,*,*,0,200"});
  EXPECT_NE(spilling.find(R"({"low":null,"high":null,"caught":128,"spilled":128})"),
            std::string::npos)
      << spilling;
  EXPECT_NE(spilling.find(R"(,"spilled":128},null,)"), std::string::npos);
  EXPECT_NE(spilling.find(R"(,null,null],"points")"), std::string::npos);
}

// A rule is plotted for each type it sends a bend for, by the status the
// module builds: a bend, a controller, a key, or a type whose channel spills.
TEST(BendPlots, EveryTypeARuleSendsABendForIsPlotted) {
  const std::string json = workbench::BendJson(
      {"*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", "", "*,NoteOn,*,*,*,*,n,*,PitchB,*,*,*,*",
       "*,PitchB,*,*,*,*,n,*,Discard,*,*,*,*", "*,PitchB,*,*,*,*,y,2,*,*,*,*,*",
       "1,*,*,*,*,*,n,-63,*,*,*,100,100", "*,NoteOn,*,*,*,*,n,81,*,*,*,*,*"});
  for (const char* absent : {R"("rule":1,)", R"("rule":4,)", R"("rule":6,)"})
    EXPECT_EQ(json.find(absent), std::string::npos) << absent;
  EXPECT_NE(json.find(R"({"rule":3,"type":"Note On","axis":"incoming Note On: velocity of notes )"
                      R"(0 to 127","top":127,)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"({"rule":5,"type":"Pitch Bend",)"), std::string::npos);
  EXPECT_NE(json.find(R"("passThrough":true)"), std::string::npos);
  EXPECT_NE(json.find(R"({"rule":7,"type":"Note On",)"), std::string::npos);
  // Every type but the system messages: seven plots of one rule.
  const std::string every = workbench::BendJson({"1,*,*,*,*,*,n,*,PitchB,*,*,*,*"});
  size_t plots = 0;
  for (size_t at = every.find(R"({"rule":1,)"); at != std::string::npos;
       at = every.find(R"({"rule":1,)", at + 1))
    ++plots;
  EXPECT_EQ(plots, 7u);
}

TEST(BendPlots, AControllerThatDrivesTheBendRestsWhereItsZeroLands) {
  const std::string wheel = workbench::BendJson({"3,Ctrl,1,1,*,*,n,*,PitchB,*,*,*,*"});
  EXPECT_NE(wheel.find(R"("axis":"incoming Control Change: value of controller 1","top":127,)"),
            std::string::npos)
      << wheel;
  // Controller 1 is the LSB, the value the MSB: 0 lands on 1, 127 on 16257.
  EXPECT_NE(wheel.find(R"("columns":[{"low":1,"high":1,"caught":1,"spilled":0},)"),
            std::string::npos);
  EXPECT_NE(wheel.find(R"("points":[{"name":"rest","in":0,"out":1,"caught":true,"rest":true},)"
                       R"({"name":"value 127","in":127,"out":16257,"caught":true,"rest":false}])"),
            std::string::npos);
  // Corrected: the wheel bends up from the rest point.
  const std::string up = workbench::BendJson({"3,Ctrl,1,1,*,*,n,*,PitchB,0,0,64,127"});
  EXPECT_NE(up.find(R"({"name":"rest","in":0,"out":8192,"caught":true,"rest":true})"),
            std::string::npos)
      << up;
  // A program has no rest; each column is one program.
  const std::string programs = workbench::BendJson({"*,ProgChg,*,*,*,*,n,*,PitchB,0,0,*,*,>"});
  EXPECT_NE(programs.find(R"("points":[{"name":"program 1","in":0,"out":0,"caught":true,)"
                          R"("rest":false},{"name":"program 128","in":127,"out":16256,)"),
            std::string::npos)
      << programs;
}

}  // namespace
