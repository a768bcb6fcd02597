// The 14-bit bend plot: what a Pitch Bend rule makes of full down, the rest
// point and full up, and of each column of 128 bends, as the module sends it.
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
       R"("points":[{"name":"full down","in":0,"out":16383,"caught":true},)"
       R"({"name":"rest","in":8192,"out":8319,"caught":true},)"
       R"({"name":"full up","in":16383,"out":129,"caught":true}])"},
      // Only the MSB halved: the LSB passes, so full up is 63 × 128 + 127.
      {"*,PitchB,*,*,*,*,n,*,*,*,*,0,63",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true},)"
       R"({"name":"rest","in":8192,"out":4096,"caught":true},)"
       R"({"name":"full up","in":16383,"out":8191,"caught":true}])"},
      // The bytes swapped: the rest's MSB 64 becomes the LSB.
      {"*,PitchB,*,*,*,*,n,*,*,*,*,*,*,<,>",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true},)"
       R"({"name":"rest","in":8192,"out":64,"caught":true},)"
       R"({"name":"full up","in":16383,"out":16383,"caught":true}])"},
      // Only LSB 0 caught; the rest's MSB, sent as 129, is no bend.
      {"*,PitchB,0,0,*,*,n,*,*,*,*,0,255",
       R"("points":[{"name":"full down","in":0,"out":0,"caught":true},)"
       R"({"name":"rest","in":8192,"out":null,"caught":true},)"
       R"({"name":"full up","in":16383,"out":null,"caught":false}])"},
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
  EXPECT_NE(reversed.find(R"({"rule":1,"columns":[{"low":16257,"high":16383,)"), std::string::npos);

  // MSBs 0 to 63 go to 0 to 200: the top one spills past 127; the MSBs above 63 are not caught.
  const std::string spilling = workbench::BendJson({"*,PitchB,*,*,0,63,n,*,*,*,*,0,200"});
  EXPECT_NE(spilling.find(R"({"low":null,"high":null,"caught":128,"spilled":128})"),
            std::string::npos)
      << spilling;
  EXPECT_NE(spilling.find(R"(,"spilled":128},null,)"), std::string::npos);
  EXPECT_NE(spilling.find(R"(,null,null],"points")"), std::string::npos);
}

TEST(BendPlots, OnlyRulesThatSendABendFromABendArePlotted) {
  const std::string json = workbench::BendJson(
      {"*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<", "", "*,NoteOn,*,*,*,*,n,*,PitchB,*,*,*,*",
       "*,PitchB,*,*,*,*,n,*,Discard,*,*,*,*", "*,PitchB,*,*,*,*,y,2,*,*,*,*,*"});
  EXPECT_EQ(json.find(R"("rule":1,)"), std::string::npos);
  EXPECT_EQ(json.find(R"("rule":3,)"), std::string::npos);
  EXPECT_EQ(json.find(R"("rule":4,)"), std::string::npos);
  EXPECT_NE(json.find(R"({"rule":5,)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("passThrough":true)"), std::string::npos);
}

}  // namespace
