// Boxes of messages joined where they meet: along each range, never across
// types, in order of where each begins, the same whether the values fit a
// byte (sorted on one packed number) or not.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/rulecheck/merged_boxes.h"

namespace rulecheck {

std::ostream& operator<<(std::ostream& out, const MessageBox& b) {
  return out << std::hex << b.type << std::dec << " ch " << b.channelLow << "-" << b.channelHigh
             << " d1 " << b.data1Low << "-" << b.data1High << " d2 " << b.data2Low << "-"
             << b.data2High;
}

namespace {

struct JoinCase {
  const char* name;
  std::vector<MessageBox> boxes;
  std::vector<MessageBox> joined;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

// The same boxes with every data value moved past a byte.
std::vector<MessageBox> Shifted(std::vector<MessageBox> boxes) {
  for (MessageBox& b : boxes) {
    for (int* v : {&b.data1Low, &b.data1High, &b.data2Low, &b.data2High}) *v += 300;
  }
  return boxes;
}

class MergedBoxesTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(MergedBoxesTest, JoinsNeighboursAndOrdersByStart) {
  EXPECT_EQ(MergedBoxes(GetParam().boxes), GetParam().joined);
  EXPECT_EQ(MergedBoxes(Shifted(GetParam().boxes)), Shifted(GetParam().joined));
}

const JoinCase kCases[] = {
    {"a_grid_becomes_one_box",
     {{0xB0, 0, 0, 10, 19, 10, 19},
      {0xB0, 0, 0, 0, 9, 10, 19},
      {0xB0, 0, 0, 10, 19, 0, 9},
      {0xB0, 0, 0, 0, 9, 0, 9}},
     {{0xB0, 0, 0, 0, 19, 0, 19}}},
    {"channels_next_to_each_other",
     {{0xE0, 3, 3, 0, 127, 0, 127}, {0xE0, 1, 1, 0, 127, 0, 127}, {0xE0, 0, 0, 0, 127, 0, 127}},
     {{0xE0, 0, 1, 0, 127, 0, 127}, {0xE0, 3, 3, 0, 127, 0, 127}}},
    {"types_stay_apart",
     {{0xC0, 0, 15, 0, 63, 0, 0}, {0xB0, 0, 15, 64, 127, 0, 0}, {0xB0, 0, 15, 0, 63, 0, 0}},
     {{0xB0, 0, 15, 0, 127, 0, 0}, {0xC0, 0, 15, 0, 63, 0, 0}}},
    {"a_gap_stays",
     {{0xA0, 2, 2, 11, 19, 5, 5}, {0xA0, 2, 2, 0, 9, 5, 5}},
     {{0xA0, 2, 2, 0, 9, 5, 5}, {0xA0, 2, 2, 11, 19, 5, 5}}},
    {"a_row_out_of_order",
     {{0xB0, 5, 5, 7, 7, 20, 29}, {0xB0, 5, 5, 7, 7, 0, 9}, {0xB0, 5, 5, 7, 7, 10, 19}},
     {{0xB0, 5, 5, 7, 7, 0, 29}}},
    // Joined along the first byte, the two rows then join along the second.
    {"a_join_makes_another",
     {{0x90, 0, 0, 0, 9, 0, 9}, {0x90, 0, 0, 10, 19, 0, 9}, {0x90, 0, 0, 0, 19, 10, 19}},
     {{0x90, 0, 0, 0, 19, 0, 19}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MergedBoxesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace rulecheck
