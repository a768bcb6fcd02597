// The C++ side of the workbench page: what it makes of rule texts for the
// rows, the messages it maps, the plots it computes and Pelwick's runs. The
// page draws these answers as they are, so each is checked here natively.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mapper/rule_parser.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/message_results.h"
#include "workbench/engine/pelwick_run.h"
#include "workbench/engine/recipes.h"
#include "workbench/engine/rule_rows.h"
#include "workbench/engine/scaling_plots.h"

namespace {

using workbench::TextPiece;

std::string Joined(const std::vector<TextPiece>& pieces, bool numbered) {
  std::string text;
  // Appended piece by piece: a literal in front of a temporary string trips a
  // false -Wrestrict of the cross compiler.
  for (const TextPiece& p : pieces) {
    if (!numbered || p.field == 0) {
      text += p.text;
      continue;
    }
    text += '[';
    text += std::to_string(p.field);
    text += ':';
    text += p.text;
    text += ']';
  }
  return text;
}

TEST(RuleText, IsCutIntoTheFieldsTheModuleReadsNumberedAsItCountsThem) {
  const struct {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"1,NoteOn,*", "[1:1],[2:NoteOn],[3:*]"},
      {",,1,,NoteOn,", ",,[1:1],,[2:NoteOn],"},  // runs of commas are one separator
      {" * ,x", "[1: * ],[2:x]"},                // spaces belong to their field
      {"", ""},
      {",,,", ",,,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto pieces = workbench::CutRuleText(c.text);
    EXPECT_EQ(Joined(pieces, true), c.pieces);
    EXPECT_EQ(Joined(pieces, false), c.text);  // nothing lost or added
  }
}

TEST(RuleText, AFieldSetFromTheFormChangesThatFieldOnly) {
  const std::string rule = "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*";
  const struct {
    std::string text;
    int field;
    const char* value;
    const char* result;
  } cases[] = {
      {rule, 8, "5", "1,NoteOn,*,*,*,*,n,5,NoteOn,*,*,*,*"},
      {rule, 14, ">", "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*,>"},
      {rule + ",>,<", 15, "",
       "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*,>"},  // the last field goes with its comma
      {"1,,NoteOn,x", 2, "Ctrl", "1,,Ctrl,x"},    // the module's field 2, not the typed one
      {"1,NoteOn", 5, "7", "1,NoteOn,*,*,7"},     // missing fields come from a new rule
      {"", 2, "Ctrl", "*,Ctrl"},
      {"1,NoteOn,", 3, "9", "1,NoteOn,9,"},  // the text's own end stays
      {rule, 3, "",
       "1,NoteOn,,*,*,*,n,2,NoteOn,*,*,*,*"},  // written as asked, for the checker to flag
      {rule, 0, "5", rule.c_str()},            // no such field: the text stays
      {rule, 16, "5", rule.c_str()},
      {rule, 2147483647, "5", rule.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " field " + std::to_string(c.field));
    EXPECT_EQ(workbench::WithField(c.text, c.field, c.value), c.result);
  }
}

TEST(RuleRows, TheVerdictCarriesWarningsWithTheirField) {
  const std::string json =
      workbench::CheckJson({"1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "", "<b>x</b>\"\\"});
  EXPECT_NE(
      json.find(
          R"("number":1,"text":"1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*","empty":false,"inert":true)"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find(R"({"field":2,"text":)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("number":2,"text":"","empty":true)"), std::string::npos) << json;
  // Markup and quotes arrive as the same text, escaped only as JSON needs.
  EXPECT_NE(json.find(R"("text":"<b>x</b>\"\\")"), std::string::npos) << json;
}

TEST(RuleRows, AnOverLongTextGivenInPartIsToldAtItsWholeLength) {
  const std::string part = "*,Ctrl,*,*,*,*,n,2,*,*,*,*,*" + std::string(996, ' ');
  const std::string told = workbench::CheckJson({part, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"}, {},
                                                workbench::GivenLengths("3500000\n", 2));
  EXPECT_NE(told.find("the text is 3500000 characters long"), std::string::npos) << told;
  const std::string whole = workbench::CheckJson({part}, {}, workbench::GivenLengths("", 1));
  EXPECT_NE(whole.find("the text is 1024 characters long"), std::string::npos) << whole;
  EXPECT_EQ(workbench::GivenLengths("12\nx\n\n7\n-3", 6), (std::vector<size_t>{12, 0, 0, 7, 0, 0}));
}

TEST(RuleRows, TheRowsCarryTheTextPiecesAndTheKeywords) {
  const std::string json = workbench::RowsJson({"1,NoteOn", ""});
  EXPECT_NE(json.find(R"({"pieces":[{"text":"1","field":1},{"text":",","field":0},)"
                      R"({"text":"NoteOn","field":2}],"fields":["1","NoteOn"],"overLong":false)"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("keywords":["NoteOff","NoteOn","Ctrl","ProgChg","PitchB","Discard","*"])"),
            std::string::npos);
}

// The module reads at most 127 bytes of a rule and clears a longer one: the
// page analyses only what the module keeps, and says how long the text is.
TEST(RuleRows, AnOverLongRuleIsReadAsFarAsTheModuleKeepsIt) {
  const std::string rule = "*,Ctrl,*,*,*,*,n,2,*,*,*,*,*";
  struct Case {
    std::string text;
    bool overLong;
  };
  const std::string fits = rule + std::string(127 - rule.size(), ' ');
  const std::string longest = rule + std::string(60000, ' ') + ",\xc3\xa9";
  const std::string accentAtTheEdge = std::string(127, 'a') + "\xc3\xa9" + rule;
  for (const Case& c : {Case{fits, false}, Case{fits + " ", true}, Case{longest, true},
                        Case{accentAtTheEdge, true}}) {
    SCOPED_TRACE(c.text.size());
    const std::string kept = workbench::ModuleKeeps(c.text);
    EXPECT_EQ(kept.size(), c.overLong ? (c.text == accentAtTheEdge ? 129u : 128u) : c.text.size());
    const std::string rows = workbench::RowsJson({c.text});
    EXPECT_NE(rows.find(c.overLong ? R"("overLong":true)" : R"("overLong":false)"),
              std::string::npos);
    EXPECT_NE(rows.find(R"("length":)" + std::to_string(c.text.size())), std::string::npos);
    const std::string check = workbench::CheckJson({c.text});
    EXPECT_EQ(check.find(R"("inert":true)") != std::string::npos, c.overLong) << check;
    if (c.overLong) {
      EXPECT_NE(check.find("the text is " + std::to_string(c.text.size()) +
                           " characters long: the module takes at most 127"),
                std::string::npos)
          << check;
    }
  }
}

TEST(RuleFile, AFileIsReadAsRulecheckReadsItALinkKeepsItsEmptyRows) {
  EXPECT_EQ(workbench::RuleFileJson("# two rules\r\na\r\n\n  \nb\n"),
            R"({"error":"","rules":["a","b"]})");
  // A "-" line is an empty pin between rules: the rules after it keep their numbers.
  EXPECT_EQ(workbench::RuleFileJson("a\n-\r\n - \nb\n-x\n"),
            R"({"error":"","rules":["a","","","b","-x"]})");
  // Its bytes are decoded as rulecheck decodes them: Notepad's "Unicode" is read, and
  // the same without its byte order mark is refused with rulecheck's cause and fix.
  EXPECT_EQ(workbench::RuleFileJson(std::string("\xFF\xFE"
                                                "a\0\n\0",
                                                6)),
            R"({"error":"","rules":["a"]})");
  EXPECT_EQ(workbench::RuleFileJson(std::string("a\0\n\0", 4)),
            R"({"error":"line 1, column 2: a NUL character, which no text holds (a UTF-16 file )"
            R"(without its byte order mark?); save the file as UTF-8","rules":[]})");
  EXPECT_EQ(workbench::RuleLinkJson("a\n\nb"), R"({"error":"","rules":["a","","b"]})");
  EXPECT_EQ(workbench::RuleLines("a\n\n").size(),
            3u);  // the page's ten rows, the empty last ones too
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "*\n";
  EXPECT_EQ(workbench::RuleFileJson(eleven).rfind(
                R"({"error":"the mapper has ten rules, and 11 were given")", 0),
            0u);
  EXPECT_EQ(workbench::RuleLinkJson(eleven).rfind(
                R"({"error":"the mapper has ten rules, and 11 were given")", 0),
            0u);
}

TEST(JsonWriter, EscapesWhatJsonNeedsAndNothingElse) {
  workbench::JsonWriter json;
  json.BeginArray().String("a\"b\\c\n\x01</script>").Number(1.5).Null().EndArray();
  EXPECT_EQ(json.Text(), R"(["a\"b\\c\n\u0001</script>",1.5,null])");
}

TEST(MessageResults, EachListedMessageCarriesTheLineRulecheckPrints) {
  const std::string json =
      workbench::MapJson({"1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"},
                         "90 3C 64\n960: B0 01 40\nnot a message\n");
  EXPECT_NE(json.find(R"("text":"0: 90 3C 64 -> 91 3C 64, 90 3C 64")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("text":"960: B0 01 40 -> nothing","sent":[])"), std::string::npos) << json;
  // Each message in words beside its bytes, as rulecheck and sehost tell it.
  EXPECT_NE(
      json.find(R"("in":"90 3C 64","inWords":"Note On, channel 1, note 60 (C4), velocity 100")"),
      std::string::npos)
      << json;
  EXPECT_NE(
      json.find(R"({"bytes":"91 3C 64","words":"Note On, channel 2, note 60 (C4), velocity 100")"),
      std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("error":"line 3: not a message: not a message")"), std::string::npos)
      << json;
}

TEST(MessageResults, AListBeyondTheBoundIsMappedAsFarAsItAndCounted) {
  std::string list = "# a comment\n\n";
  for (int i = 0; i < workbench::kMostMappedMessages + 5; ++i) list += "90 3C 64\n";
  const std::string json = workbench::MapJson({"*,NoteOn,*,*,*,*,n,2,*,*,*,*,*"}, list);
  EXPECT_NE(json.find(R"("error":"","shown":2000,"total":2005)"), std::string::npos)
      << json.substr(json.size() - 100);
  size_t rows = 0;
  for (size_t at = json.find(R"("line":)"); at != std::string::npos;
       at = json.find(R"("line":)", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 2000u);
  EXPECT_NE(workbench::MapJson({}, "90 3C 64\n").find(R"("shown":1,"total":1)"), std::string::npos);
}

TEST(MessageResults, OnlyValidMidiHasBytesForAPort) {
  const struct {
    uint32_t packed;
    std::vector<int> wire;
  } cases[] = {
      {0x643C90, {0x90, 0x3C, 0x64}},
      {0x0005C0, {0xC0, 0x05}},  // a Program Change has one data byte
      {0x0000F8, {0xF8}},
      {0x2C07B0 | 1u << 24, {}},  // a spilled value
      {0x00BEB0, {}},             // a data byte of 0xBE
      {0x000010, {}},             // no status byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed);
    EXPECT_EQ(workbench::WireBytes(static_cast<PackedMidi>(c.packed)), c.wire);
  }
}

TEST(ScalingPlots, InvertedAndSpillingRangesShowTheValuesTheModuleSends) {
  const std::string json = workbench::ScalingJson(
      {"*,Ctrl,1,1,0,127,n,*,*,*,*,127,0", "*,Ctrl,*,*,10,20,n,*,*,*,*,200,300",
       "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*", "1,NoteOn,*,*,*,*,n,2,*,*,*,*,*"});
  // The inverted controller: 0 gives 127, 127 gives 1.
  EXPECT_NE(json.find(R"("rule":1,"byte":2,"sourceByte":2)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("inverted":true,"values":[127,127,126,)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"(,3,2,1],"spills":false)"), std::string::npos) << json;
  // 10 to 20 onto 200 to 300: outside 10 to 20 nothing is caught; the rest spills.
  EXPECT_NE(json.find(R"("values":[null,null,null,null,null,null,null,null,null,null,200,210,)"),
            std::string::npos);
  EXPECT_NE(json.find(R"(300,null,)"), std::string::npos);
  EXPECT_NE(json.find(R"("spills":true)"), std::string::npos);
  // Plurals are words of their own ("velocities"), for the page's captions.
  const std::string curve = workbench::ScalingJson({"*,NoteOn,*,*,1,127,n,*,*,*,*,64,127"});
  EXPECT_NE(curve.find(R"("sourceNames":"velocities","outNames":"velocities")"), std::string::npos)
      << curve;
  // The other byte of a rescaling rule is shown as it passes.
  EXPECT_NE(
      json.find(
          R"("rule":1,"byte":1,"sourceByte":1,"sourceName":"controller","outName":"controller","sourceTypedOffset":0,"outTypedOffset":0,"sourceLow":1,"sourceHigh":1,"outLow":null,"outHigh":null,"scaled":false)"),
      std::string::npos)
      << json;
  // A discarding rule and one without a real output range are no plot.
  EXPECT_EQ(json.find(R"("rule":3)"), std::string::npos);
  EXPECT_EQ(json.find(R"("rule":4)"), std::string::npos);
}

TEST(Recipes, TheBuiltInCookbookReadsAndFillsInAsTheCookbookTestDoes) {
  const std::string book = workbench::RecipesJson();
  EXPECT_NE(
      book.find(
          R"({"name":"Move a channel","parameters":[{"name":"from","kind":"channels","low":1,"high":16,)"
          R"("every":true,"range":"1 to 16, or * for every channel","default":"1",)"),
      std::string::npos)
      << book;
  EXPECT_NE(book.find(R"("error":""})"), std::string::npos);
  EXPECT_EQ(workbench::FillRecipeJson("Move a channel", "from=3\nto=16\n"),
            R"({"rules":["3,*,*,*,*,*,n,16,*,*,*,*,*"],"error":""})");
  EXPECT_EQ(workbench::FillRecipeJson("Move a channel", "from=*\n"),
            R"({"rules":["*,*,*,*,*,*,n,2,*,*,*,*,*"],"error":""})");
  EXPECT_EQ(workbench::FillRecipeJson("Move a channel", "to=17\n"),
            R"({"rules":[],"error":"channel they go to: a channel from 1 to 16"})");
  EXPECT_EQ(workbench::FillRecipeJson("No such", ""),
            R"({"rules":[],"error":"no recipe is called No such"})");
}

// The demo scenario's inputs, as the page's demo button sets them.
constexpr const char* kDemoSettings =
    "mode=List\nchannel=3\ncontroller=0:7 700:10\nblocksize=64\nsamplerate=44100\nlength=768\n"
    "gate=steps 0:0 64:1 256:0 384:1\nvalue=ramp 0 1 0 512\ncontrollercv=ramp 0 0.1 0 4096\n";

std::vector<std::string> ExpectedDemoMessages() {
  std::ifstream file(WORKBENCH_DEMO_CONVERTER_OUT);
  EXPECT_TRUE(file.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    const size_t pin = line.find(" pin 5: ");
    // The four bytes, without the words that follow them.
    if (pin != std::string::npos)
      lines.push_back(line.substr(0, pin) + " " + line.substr(pin + 8, 11));
  }
  return lines;
}

std::vector<std::string> RunMessages(const std::string& json) {
  std::vector<std::string> found;
  for (size_t at = json.find(R"({"time":)"); at != std::string::npos;
       at = json.find(R"({"time":)", at + 1)) {
    const size_t time = at + 8;
    const size_t bytes = json.find(R"("bytes":")", at) + 9;
    found.push_back(json.substr(time, json.find(',', time) - time) + " " + json.substr(bytes, 11));
  }
  return found;
}

TEST(PelwickRun, TheDemoInputsSendWhatTheDemoScenarioExpects) {
  const std::string json = workbench::PelwickJson(kDemoSettings);
  const std::vector<std::string> expected = ExpectedDemoMessages();
  ASSERT_EQ(expected.size(), 7u);
  EXPECT_EQ(RunMessages(json), expected) << json;
}

TEST(PelwickRun, ValuesOutsideTheMidiRangeAreMarkedWithTheirConvertedValue) {
  const std::string json = workbench::PelwickJson(
      "mode=CV\nchannel=1\nblocksize=64\nlength=128\ngate=steps 0:1\nvalue=values 1.5 "
      "-0.1\ncontrollercv=steps 0:2.1\n");
  EXPECT_NE(
      json.find(
          R"("time":0,"bytes":"B0 0A BF 00","channel":1,"controller":266,"value":190,"outside":true)"),
      std::string::npos)
      << json;
  EXPECT_NE(
      json.find(
          R"("time":64,"bytes":"B0 0A F5 FF","channel":1,"controller":266,"value":-12,"outside":true)"),
      std::string::npos)
      << json;
}

// Each setting's last accepted value runs; a block size of 1 at the longest
// length stops at the bound on process calls and says so.
TEST(PelwickRun, TheAcceptedEdgesRunAndALongRunStopsAtItsBound) {
  struct Case {
    const char* settings;
    const char* expected;
  };
  const Case cases[] = {
      {"channel=16\ncontroller=127\nblocksize=1\nlength=4\ngate=steps 0:1\nvalue=steps 0:0.5\n",
       R"("time":0,"bytes":"BF 7F 3F 00","channel":16,"controller":127,"value":63)"},
      {"blocksize=1\nlength=480000\ngate=steps 0:1\nvalue=ramp 0 1 0 480000\n",
       R"("length":48000,"askedLength":480000,"mostBlocks":48000)"},
      {"blocksize=8192\nlength=480000\ngate=steps 0:1\nvalue=steps 0:0.5\n",
       R"("length":480000,"askedLength":480000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string json = workbench::PelwickJson(c.settings);
    EXPECT_NE(json.find(c.expected), std::string::npos) << json.substr(0, 300);
  }
  // Every block of the long run sends (the ramp rises a step within 48,000
  // samples only now and then): the list keeps its first 2,000, the count all.
  const std::string sine =
      workbench::PelwickJson("blocksize=1\nlength=480000\ngate=steps 0:1\nvalue=sine 2000 0 1\n");
  const size_t sent = sine.find(R"("messagesSent":)");
  ASSERT_NE(sent, std::string::npos);
  EXPECT_GT(std::stoi(sine.substr(sent + 15)), 2000);
  EXPECT_EQ(RunMessages(sine).size(), 2000u);
  EXPECT_NE(sine.find(R"("examinedCount":48000,"examined":[])"), std::string::npos);
}

// Each result row's channel, controller and value against its own bytes, with
// the controller changed on the very sample of a message: at a block's start
// and inside a block.
TEST(PelwickRun, EachRowSaysWhatItsBytesSay) {
  const struct {
    const char* settings;
    size_t messages;
  } cases[] = {
      {"channel=16\ncontroller=0:7 64:10 100:127\nblocksize=64\nlength=192\ngate=steps 0:1\n"
       "value=steps 0:0.5\n",
       3},
      {"mode=CV\nchannel=5\nblocksize=32\nlength=96\ngate=steps 0:1\nvalue=steps 0:0.25 40:1\n"
       "controllercv=steps 0:0.1 32:0.9\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string json = workbench::PelwickJson(c.settings);
    size_t rows = 0;
    for (size_t at = json.find(R"({"time":)"); at != std::string::npos;
         at = json.find(R"({"time":)", at + 1), ++rows) {
      const std::string row = json.substr(at, json.find('}', at) - at);
      SCOPED_TRACE(row);
      const size_t bytesAt = row.find(R"("bytes":")") + 9;
      const auto byte = [&](int k) {
        return std::stoi(row.substr(bytesAt + 3 * k, 2), nullptr, 16);
      };
      const auto member = [&](const std::string& name) {
        return std::stoi(row.substr(row.find('"' + name + "\":") + name.size() + 3));
      };
      EXPECT_EQ(member("channel"), (byte(0) & 0x0F) + 1);
      EXPECT_EQ(member("controller"), byte(1));
      EXPECT_EQ(member("value"), byte(2));
    }
    EXPECT_EQ(rows, c.messages) << json;
  }
}

TEST(PelwickRun, WrongSettingsAreNamedAndRunNothing) {
  for (const char* wrong :
       {"mode=Both\n", "channel=17\n", "controller=128\n", "blocksize=0\n", "gate=ramp 0 1\n",
        "gate=steps 5:1 2:0\n", "value=sine x 0 1\n", "speed=3\n"}) {
    SCOPED_TRACE(wrong);
    const std::string json = workbench::PelwickJson(wrong);
    EXPECT_EQ(json.rfind(R"({"error":")", 0), 0u) << json;
  }
}

}  // namespace

namespace {

TEST(RuleRows, AWarningsAdviceIsTheSetItLeadsToCheckedOnThePinsAsTheyHoldTheirRules) {
  const std::string program = "16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100";
  EXPECT_NE(workbench::CheckJson({program}).find(R"("field":9,"text":"notes would hang)"),
            std::string::npos);
  EXPECT_NE(workbench::CheckJson({program}).find(R"("remedies":1})"), std::string::npos);
  const std::string advice = workbench::AdviceJson({program}, {}, 1, 0);
  EXPECT_EQ(advice.rfind(R"({"warning":"notes would hang: CF 00 00 -> 99 24 64 starts)", 0), 0u);
  EXPECT_EQ(advice.substr(advice.find(R"(,"found")")),
            R"(,"found":true,"clean":true,"cost":"","changes":[)"
            R"({"rule":1,"from":"16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100",)"
            R"("to":"16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100"},)"
            R"({"rule":2,"from":"","to":"16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"}],)"
            R"("set":["16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100",)"
            R"("16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"]})");
  // A field 7 of neither y nor n is mended to what the pin does with it now.
  const std::string neither = "*,Ctrl,7,7,*,*,x,2,*,*,*,*,*";
  mapper::MappingRule stops{};
  ASSERT_TRUE(mapper::ReadRuleText("*,Ctrl,7,7,*,*,n,2,*,*,*,*,*", stops));
  EXPECT_NE(workbench::AdviceJson({neither}, {}, 1, 0).find(R"("to":"*,Ctrl,7,7,*,*,y,2)"),
            std::string::npos);
  EXPECT_NE(workbench::AdviceJson({neither}, {stops}, 1, 0).find(R"("to":"*,Ctrl,7,7,*,*,n,2)"),
            std::string::npos);
  // No such warning, or one that advises no change: nothing found.
  for (const int warning : {-1, 1, 5}) {
    EXPECT_EQ(workbench::AdviceJson({program}, {}, 1, warning), R"({"warning":"","found":false})");
  }
  EXPECT_NE(workbench::AdviceJson({std::string(130, 'x')}, {}, 1, 0).find(R"("found":false})"),
            std::string::npos);
}

}  // namespace
