// The engine's C API as the page calls it: the module has ten rules, and an
// export given more refuses them with a reason the page can show, before
// anything reads them.
#include <gtest/gtest.h>

#include <string>

#include "workbench/wasm/engine_exports.h"

namespace {

std::string RuleList(int count) {
  std::string lines;
  for (int k = 0; k < count; ++k)
    lines += (k ? "\n" : "") + std::string("*,NoteOn,*,*,*,*,y,2,*,*,*,*,*");
  return lines;
}

TEST(EngineApi, EveryExportThatTakesRulesRefusesMoreThanTen) {
  const struct {
    const char* name;
    const char* (*call)(const char* rules);
  } exports[] = {
      {"wb_rows", [](const char* rules) { return wb_rows(rules, ""); }},
      {"wb_check", [](const char* rules) { return wb_check(rules, "", ""); }},
      {"wb_advice", [](const char* rules) { return wb_advice(rules, "", 1, 0); }},
      {"wb_map", [](const char* rules) { return wb_map(rules, "", "90 3C 64"); }},
      {"wb_scaling", wb_scaling},
      {"wb_bends", wb_bends},
      {"wb_examples",
       [](const char* rules) { return wb_examples("90 3C 64 -> 91 3C 64", rules, ""); }},
      // A header and one empty track: a file the reader takes.
      {"wb_recording",
       [](const char* rules) {
         return wb_recording(rules, "4d546864000000060000000101e04d54726b0000000400ff2f00");
       }},
  };
  const struct {
    int count;
    const char* refusal;  // null: accepted
  } cases[] = {
      {10, nullptr},
      {11, R"({"error":"the mapper has ten rules, and 11 were given"})"},
      {100000, R"({"error":"the mapper has ten rules, and 100000 were given"})"},
  };
  for (const auto& c : cases) {
    const std::string rules = RuleList(c.count);
    for (const auto& e : exports) {
      SCOPED_TRACE(std::string(e.name) + " with " + std::to_string(c.count) + " rules");
      const std::string answer = e.call(rules.c_str());
      if (c.refusal) {
        EXPECT_EQ(answer, c.refusal);
      } else {
        EXPECT_EQ(answer.find("ten rules"), std::string::npos) << answer;
        EXPECT_EQ(answer.front(), '{');
      }
    }
  }
  // The tenth rule is read: it is checked, and it is the one that maps.
  EXPECT_NE(std::string(wb_check(RuleList(10).c_str(), nullptr, nullptr)).find(R"("number":10,)"),
            std::string::npos);
  const std::string tenth = std::string(9, '\n') + "*,NoteOn,*,*,*,*,y,2,*,*,*,*,*";
  EXPECT_NE(std::string(wb_map(tenth.c_str(), nullptr, "90 3C 64")).find(R"("bytes":"91 3C 64")"),
            std::string::npos);
}

TEST(EngineApi, ANullTextIsReadAsAnEmptyOne) {
  EXPECT_EQ(std::string(wb_with_field(nullptr, 2, nullptr)), "");
  EXPECT_EQ(std::string(wb_rows(nullptr, nullptr)), std::string(wb_rows("", "")));
  EXPECT_EQ(std::string(wb_map(nullptr, nullptr, nullptr)), std::string(wb_map("", "", "")));
}

}  // namespace
