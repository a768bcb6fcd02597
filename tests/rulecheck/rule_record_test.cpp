// The record of a rule text holds the fields where the module cuts them, the
// parser's readings of them and the rule the module holds: read from the text
// and from a module loaded with it, not from the record's own code.
#include "checker/rule_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_traps.h"
#include "mapper/mapping_rule.h"

namespace {

struct ExpectedField {
  size_t offset;
  std::string text;
  int32_t number;
  int32_t keyword;
};

struct RecordCase {
  std::string text;
  std::vector<ExpectedField> fields;  // the first few, as the module cuts them
  int fieldCount;
  size_t typedCount;  // every comma separates
  bool read;
};

TEST(RuleRecord, HoldsTheFieldsAndTheRuleTheModuleReads) {
  constexpr int32_t kStar = mapper::kWildcard;
  constexpr int32_t kNone = -1;
  const RecordCase cases[] = {
      // Commas at the start and in a row are one separator; a field keeps its spaces.
      {",1,,NoteOn, 60 ,61,*,*,y,2,*,+5,*,*,*,>",
       {{1, "1", 1, kNone},
        {4, "NoteOn", 0, mapper::kTypeNoteOn},
        {11, " 60 ", 60, kNone},
        {16, "61", 61, kNone},
        {19, "*", kStar, mapper::kWildcard}},
       14,
       16,
       true},
      // Program numbers are stored from 0; a field 7 of neither y nor n keeps the
      // cleared rule's setting; keywords are read in any letter case.
      {"1,ProgChg,1,128,*,*,x,2,ctrl,*,*,*,*",
       {{0, "1", 1, kNone},
        {2, "ProgChg", 0, mapper::kTypeProgramChange},
        {10, "1", 1, kNone},
        {12, "128", 128, kNone}},
       13,
       13,
       true},
      // An unknown type: the module clears the rule.
      {"1,Foo,*,*,*,*,n,2,*,*,*,*,*", {{2, "Foo", 0, kNone}}, 13, 13, false},
      // Beyond the module's buffer: cleared, though every field reads.
      {"*,Ctrl,1,1,*,*,n,*,*,*,*,0,0," + std::string(120, '*'),
       {{2, "Ctrl", 0, mapper::kTypeControlChange}},
       14,
       14,
       false},
      {",,,", {}, 0, 4, false},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.text);
    const rulecheck::RuleRecord record = rulecheck::ReadRuleRecord(c.text);
    ASSERT_EQ(record.FieldCount(), c.fieldCount);
    EXPECT_EQ(record.typed.size(), c.typedCount);
    for (const ExpectedField& want : c.fields) {
      const auto found = std::find_if(record.fields.begin(), record.fields.end(),
                                      [&](const auto& f) { return f.span.offset == want.offset; });
      ASSERT_NE(found, record.fields.end()) << "no field at " << want.offset;
      EXPECT_EQ(found->text, want.text);
      EXPECT_EQ(found->span.length, want.text.size());
      EXPECT_EQ(found->number, want.number);
      EXPECT_EQ(found->keyword, want.keyword);
    }
    for (const rulecheck::RecordField& f : record.fields)
      EXPECT_EQ(c.text.substr(f.span.offset, f.span.length), f.text);
    EXPECT_EQ(record.read, c.read);
    // The rule is the one a module given the text holds, cleared or not.
    const rulecheck::LoadedMapper module({c.text});
    EXPECT_EQ(record.rule, module.Rule(0));
  }
}

TEST(RuleRecord, StoresProgramsFromZeroAndHasSlipsToldOnlyWhenTheModuleReadIt) {
  const rulecheck::RuleRecord program =
      rulecheck::ReadRuleRecord("1,ProgChg,1,128,*,*,x,2,ctrl,*,*,*,*");
  EXPECT_EQ(program.rule.inData1Low, 0);
  EXPECT_EQ(program.rule.inData1High, 127);
  EXPECT_EQ(program.rule.passThrough, mapper::MappingRule{}.passThrough);

  const auto plusSigns = [](const std::string& text) {
    std::vector<int> fields;
    for (const rulecheck::Warning& w :
         rulecheck::FindRuleTraps(rulecheck::ReadRuleRecord(text)).warnings) {
      if (w.finding == rulecheck::Finding::PlusSign) fields.push_back(w.field);
    }
    return fields;
  };
  EXPECT_EQ(plusSigns("*,Ctrl,1,1,*,*,n,*,*,+5,+9,*,*"), (std::vector<int>{10, 11}));
  EXPECT_TRUE(plusSigns("*,Ctrl,1,1,*,*,n,*,*,+5,+9,*").empty());
}

}  // namespace
