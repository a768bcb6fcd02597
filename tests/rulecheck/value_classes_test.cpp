// The classes of a data byte against what the rules send: two values share a
// class only where every Note On sender makes the same velocity zero or not
// for them, whatever the other byte, and, short of the cases where every value
// is kept apart, values that some message tells apart never share one.
#include "checker/value_classes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"

namespace rulecheck {
namespace {

struct ClassesCase {
  const char* name;
  std::vector<std::string> rules;
};

void PrintTo(const ClassesCase& c, std::ostream* out) { *out << c.name; }

// What the senders' messages say of value x along `position`: per sender and
// value y of the other byte, whether the packed velocity byte sent is 0.
std::vector<bool> Answer(const RuleTable& table, const BlockSenders& senders, int position, int x,
                         ValueRange other, bool passedNote) {
  std::vector<bool> answer;
  for (int i = 0; i < senders.count; ++i) {
    const int k = senders.sender[i];
    const bool noteOn =
        (table.FullStatus(k, senders.type, senders.channel) & 0xF0) == mapper::kTypeNoteOn;
    for (int y = other.low; y <= other.high; ++y) {
      ChannelMessage m{senders.type, senders.channel, x, y};
      if (position == 2) std::swap(m.data1, m.data2);
      answer.push_back(noteOn && SeMidiByte(table.Rewrite(k, m), 2) == 0);
    }
  }
  answer.push_back(passedNote && position == 2 && senders.type == mapper::kTypeNoteOn && x == 0);
  return answer;
}

class ValueClassesTest : public ::testing::TestWithParam<ClassesCase> {};

TEST_P(ValueClassesTest, ClassesAreTheValuesTheSendersCannotTellApart) {
  const LoadedMapper module(GetParam().rules);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < GetParam().rules.size(); ++k)
    rules.push_back(module.Rule(static_cast<int32_t>(k)));
  const RuleTable table(rules, module.HighestRule());
  const ValueRange ranges[] = {{0, 127}, {0, 0}, {5, 40}, {100, 127}};
  for (const int32_t type :
       {mapper::kTypeNoteOn, mapper::kTypeNoteOff, mapper::kTypeControlChange}) {
    for (const int channel : {0, 9}) {
      BlockSenders senders{type, channel};
      for (int k = 0; k < table.Tried(); ++k) {
        if ((table.SentStatus(k, type, channel) & 0xE0) == 0x80)
          senders.sender[senders.count++] = static_cast<int8_t>(k);
      }
      for (const int position : {1, 2}) {
        for (const bool passedNote : {false, true}) {
          for (const ValueRange range : ranges) {
            for (const ValueRange other : ranges) {
              SCOPED_TRACE(testing::Message()
                           << std::hex << type << std::dec << " channel " << channel << " byte "
                           << position << (passedNote ? " passed" : "") << " values " << range.low
                           << "-" << range.high << " other " << other.low << "-" << other.high);
              const ValueClasses classes =
                  ClassesAlong(table, senders, position, range, other, passedNote);
              // Classes in the order first met, each named by its lowest value.
              int met = 0;
              for (int x = range.low; x <= range.high; ++x) {
                const int c = classes.classOf[x];
                ASSERT_LE(c, met);
                if (c == met) {
                  EXPECT_EQ(classes.lowest[met++], x);
                }
              }
              ASSERT_EQ(classes.count, met);
              // A sender's note number from this byte puts each value on a key of its own.
              bool keyed = passedNote && position == 1;
              for (int i = 0; i < senders.count; ++i) {
                const RuleTable::Outgoing& out = table.OutgoingOf(senders.sender[i]);
                keyed = keyed || (out.data1FromSecond ? 2 : 1) == position;
              }
              if (keyed) {
                EXPECT_EQ(met, range.high - range.low + 1);
                continue;
              }
              std::vector<std::vector<bool>> answers(kDataValues);
              for (int x = range.low; x <= range.high; ++x)
                answers[x] = Answer(table, senders, position, x, other, passedNote);
              std::set<std::vector<bool>> apart;
              for (int c = 0; c < classes.count; ++c) apart.insert(answers[classes.lowest[c]]);
              EXPECT_EQ(static_cast<int>(apart.size()), classes.count) << "two classes alike";
              for (int x = range.low; x <= range.high; ++x) {
                const int lowest = classes.lowest[classes.classOf[x]];
                EXPECT_EQ(answers[x], answers[lowest]) << "value " << x << " put with " << lowest;
              }
            }
          }
        }
      }
    }
  }
}

const ClassesCase kCases[] = {
    // Velocities rescaled past a byte so that some wrap to 0, on a channel
    // beyond 16 too, and note numbers below 0 that carry into the velocity byte.
    {"velocities_wrap_to_zero",
     {"*,*,*,*,*,*,y,*,NoteOn,60,60,200,300", "*,*,*,*,*,*,y,17,NoteOn,60,60,-5,400",
      "*,*,*,*,*,*,y,*,NoteOn,-7,23,-128,127", "*,*,*,*,*,*,y,3,NoteOff,-7,23,*,*"}},
    // The same with each sender's note from the second byte and velocity from the first.
    {"swapped_bytes_wrap_to_zero",
     {"*,*,*,*,*,*,y,*,NoteOn,-7,23,0,255,>,<", "*,*,*,*,*,*,y,20,NoteOn,40,40,-5,400,>,<",
      "*,*,*,*,*,*,y,3,NoteOff,-7,23,*,*,>,<"}},
    // Every velocity kept: one class, or two where velocity 0 ends the note passed on.
    {"velocities_kept", {"*,*,*,*,*,*,y,2,NoteOn,64,64,*,*"}},
    {"keyed_on_both_bytes",
     {"*,*,*,*,26,90,y,*,NoteOn,26,100,*,*", "*,*,*,*,8,122,y,*,NoteOff,9,117,*,*,>,<"}},
};

INSTANTIATE_TEST_SUITE_P(Sets, ValueClassesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rulecheck
