// A rule pin reads each text on top of the rule it held: the rows, the verdict
// and the messages follow the pin, not a fresh parse, and say where that matters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"
#include "workbench/engine/message_results.h"
#include "workbench/engine/pin_rules.h"
#include "workbench/engine/rule_rows.h"

namespace {

const std::string kStops = "*,NoteOn,*,*,*,*,n,2,*,*,*,*,*";
const std::string kYes = "*,NoteOn,*,*,*,*,yes,2,*,*,*,*,*";

mapper::MappingRule Held(const std::vector<std::string>& texts) {
  mapper::MappingRule rule{};
  for (const std::string& text : texts) rule = workbench::GivenText(text, rule);
  return rule;
}

bool Holds(const std::string& json, const std::string& part) {
  return json.find(part) != std::string::npos;
}

TEST(PinHistory, FieldSevenNeitherYNorNKeepsWhatThePinHeld) {
  const struct {
    std::vector<std::string> given;  // the pin's earlier texts, oldest first
    std::string sent;                // for 90 3C 64 once the pin gets kYes
    bool history;                    // the row says it owes this to the pin
  } cases[] = {
      {{}, "91 3C 64, 90 3C 64", false},
      {{kStops}, "91 3C 64", true},
      {{kStops, ""}, "91 3C 64, 90 3C 64", false},  // emptied: the pin is cleared
      {{kStops, "1,NoteOn"},
       "91 3C 64, 90 3C 64",
       false},                                   // a text that gives no rule clears it too
      {{kStops, kYes, kYes}, "91 3C 64", true},  // kept however often it is given
      {{"*,Ctrl,*,*,*,*,y,*,*,*,*,*,*"}, "91 3C 64, 90 3C 64", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.given));
    const std::vector<mapper::MappingRule> before{Held(c.given)};
    EXPECT_TRUE(Holds(workbench::MapJson({kYes}, "90 3C 64", before), "-> " + c.sent + "\""));
    const std::string rows = workbench::RowsJson({kYes}, before);
    EXPECT_EQ(Holds(rows, "kept from this pin's previous rule (n: the rule stops"), c.history)
        << rows;
    EXPECT_EQ(Holds(rows, "after a clear of the pin it would be y"), c.history);
    const std::string check = workbench::CheckJson({kYes}, before);
    EXPECT_EQ(Holds(check, R"("then":"stops)"), c.history) << check;
    EXPECT_EQ(Holds(check, "this pin holds as n from its previous rule"), c.history);
  }
}

TEST(PinHistory, ThePinLineTheRowsGiveIsWhatThePinHoldsOnceGivenTheText) {
  const mapper::MappingRule stops = Held({kStops});
  const std::string rows = workbench::RowsJson({kYes, "", "1,NoteOn"}, {stops, stops, stops});
  const std::string kept = workbench::PinLine(Held({kStops, kYes}));
  EXPECT_EQ(workbench::ReadPinLine(kept), Held({kStops, kYes}));
  EXPECT_EQ(workbench::ReadPinLine(kept).passThrough, mapper::kPassNo);
  EXPECT_TRUE(Holds(rows, R"("pin":")" + kept + "\"")) << rows;
  // Emptied or unreadable, the pin is cleared.
  EXPECT_TRUE(Holds(rows, R"("overLong":false,"length":0,"pin":"","history":"")")) << rows;
  EXPECT_TRUE(Holds(rows, R"("length":8,"pin":"","history":"")")) << rows;
  // Given its own text again, a pin holds what it held.
  EXPECT_EQ(workbench::GivenText(kYes, Held({kStops, kYes})), Held({kStops, kYes}));
}

TEST(PinHistory, APinLineThatTheEngineDidNotWriteReadsAsACleared) {
  const std::string good = workbench::PinLine(Held({kStops}));
  for (const std::string& line :
       {std::string(""), std::string("1 2 3"), good + " 7", good.substr(0, good.size() - 1) + "x",
        std::string("0 144 129 129 129 129 999 1 129 129 129 129 129 0 0"),
        std::string("99999999999 144 129 129 129 129 78 1 129 129 129 129 129 0 0")}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(workbench::ReadPinLine(line), mapper::MappingRule{});
  }
  // Rows past the pins' last line are fresh pins.
  const auto pins = workbench::PinRules(good + "\n\n" + good, 4);
  ASSERT_EQ(pins.size(), 4u);
  EXPECT_EQ(pins[0].passThrough, mapper::kPassNo);
  EXPECT_EQ(pins[1], mapper::MappingRule{});
  EXPECT_EQ(pins[2].passThrough, mapper::kPassNo);
  EXPECT_EQ(pins[3], mapper::MappingRule{});
}

}  // namespace
