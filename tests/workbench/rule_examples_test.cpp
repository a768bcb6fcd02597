// Rules by example in the page: the set placed among the page's rules where
// every rule of it fires and the pairs come out as they show, or refused
// with the reason; and what it does there.
#include "workbench/engine/rule_examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Holds(const std::string& json, const std::string& part) {
  return json.find(part) != std::string::npos;
}

TEST(RuleExamples, TheSetGoesWhereItFiresAmongThePagesRules) {
  const std::string pairs = "90 3C 64 -> 91 3C 64";
  const std::string set = R"("1,NoteOn,*,*,*,*,n,2,*,*,*,*,*","1,NoteOff,*,*,*,*,n,2,*,*,*,*,*")";
  const struct {
    std::vector<std::string> texts;
    std::string placed;  // rows, and whether yours move
    std::string rows;    // every row's text then
    std::string fires;   // of the first rule placed
  } cases[] = {
      // Every Note On and Note Off of channel 1 moves, not only the example's.
      {{}, R"("rows":[1,2],"movesYours":false)", "[" + set + "]", R"("fires":16384)"},
      // After the last of your rules: a row between them would change what a later one sees.
      {{"*,Ctrl,*,*,*,*,n,3,*,*,*,*,*", "", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"},
       R"("rows":[4,5],"movesYours":false)",
       R"(["*,Ctrl,*,*,*,*,n,3,*,*,*,*,*","","*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*",)" + set + "]",
       R"("number":4,)"},
      // An earlier rule takes the pair whole: written after it, the set would
      // never fire, so it goes ahead and yours move down.
      {{"1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"},
       R"("rows":[1,2],"movesYours":true)",
       "[" + set + R"(,"1,NoteOn,*,*,*,*,n,*,*,*,*,*,*"])",
       R"("fires":16384)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.texts));
    const std::string json = workbench::ExamplesJson(pairs, c.texts, {});
    EXPECT_TRUE(Holds(json, c.placed)) << json;
    EXPECT_TRUE(Holds(json, R"("set":)" + c.rows)) << json;
    EXPECT_TRUE(Holds(json, c.fires)) << json;
    EXPECT_TRUE(Holds(json, R"("exact":true)")) << json;
    EXPECT_TRUE(Holds(json, R"("alike":true)")) << json;
    EXPECT_TRUE(Holds(json, R"("error":"")")) << json;
  }
  // No place where it fires: refused, with the reason, and nothing to write.
  std::vector<std::string> nine(9, "*,Ctrl,*,*,*,*,n,3,*,*,*,*,*");
  nine[0] = "1,NoteOn,*,*,*,*,n,*,*,*,*,*,*";
  const std::string full = workbench::ExamplesJson(pairs, nine, {});
  EXPECT_TRUE(Holds(full, R"("error":"it needs 2 free rows after your rules, and 1 is free")"))
      << full;
  EXPECT_TRUE(Holds(full, R"("rows":[],"movesYours":false,"set":[])")) << full;
  EXPECT_TRUE(Holds(workbench::ExamplesJson("90 3C", {}, {}),
                    R"("error":"line 1: no -> between what comes in and what goes out")"));
  // What no rule can do: the reason, and the nearest set, which is not placed.
  const std::string system = workbench::ExamplesJson("F8 -> nothing\n" + pairs, {}, {});
  EXPECT_TRUE(Holds(system, R"("impossible":true)")) << system;
  EXPECT_TRUE(Holds(system, R"("unsent":["F8 00 00 -> nothing"])")) << system;
  EXPECT_TRUE(Holds(system, R"("rules":[)" + set + "]")) << system;
  EXPECT_TRUE(Holds(system, R"("rows":[])")) << system;
}

}  // namespace
