// Rules by example in the page: the proposal placed into the free rows, and
// what it does there among the rules the page already holds.
#include "workbench/engine/rule_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Holds(const std::string& json, const std::string& part) {
  return json.find(part) != std::string::npos;
}

TEST(RuleExamples, TheProposalGoesIntoTheFreeRowsAndTellsWhatElseItChanges) {
  const std::string pairs = "90 3C 64 -> 91 3C 64";
  const struct {
    std::vector<std::string> texts;
    std::string rows;
    bool alike;
    std::string fires;  // of the first rule placed
  } cases[] = {
      // Every Note On and Note Off of channel 1 moves, not only the example's.
      {{}, R"("rows":[1,2])", true, R"("fires":16384)"},
      {{"*,Ctrl,*,*,*,*,n,3,*,*,*,*,*", "", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"},
       R"("rows":[2,4])",
       true,
       R"("number":2,)"},
      // An earlier rule takes the example: the pair is no longer what the module sends.
      {{"1,NoteOn,*,*,*,*,n,3,*,*,*,*,*"}, R"("rows":[2,3])", false, R"("fires":0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.texts));
    const std::string json = workbench::ExamplesJson(pairs, c.texts, {});
    EXPECT_TRUE(Holds(json, c.rows)) << json;
    EXPECT_TRUE(Holds(json, c.fires)) << json;
    EXPECT_TRUE(Holds(json, R"("exact":true)")) << json;
    EXPECT_TRUE(Holds(json, std::string(R"("alike":)") + (c.alike ? "true" : "false"))) << json;
  }
  const std::string taken = workbench::ExamplesJson(pairs, {"1,NoteOn,*,*,*,*,n,3,*,*,*,*,*"}, {});
  EXPECT_TRUE(Holds(taken, R"("together":["90 3C 64 -> 92 3C 64"])")) << taken;
  const std::vector<std::string> full(10, "*,Ctrl,*,*,*,*,n,3,*,*,*,*,*");
  EXPECT_TRUE(Holds(workbench::ExamplesJson(pairs, full, {}),
                    R"("error":"it needs 2 free rows, and 0 are free","rows":[])"));
  EXPECT_TRUE(Holds(workbench::ExamplesJson("90 3C", {}, {}),
                    R"("error":"line 1: no -> between what comes in and what goes out")"));
}

}  // namespace
