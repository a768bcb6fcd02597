#include "tests/rulecheck/merged_boxes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace rulecheck {
namespace {

using Field = int32_t MessageBox::*;
// The fields a sort orders by, most significant first.
using SortOrder = std::array<Field, 6>;

// Every value of a box from the blocks fits a byte (types 0x80 to 0xE0,
// channels 0 to 15, data 0 to 127), so a sort's order packs into one number.
bool FitsBytes(const std::vector<MessageBox>& boxes) {
  constexpr SortOrder kAll = {&MessageBox::type,        &MessageBox::channelLow,
                              &MessageBox::channelHigh, &MessageBox::data1Low,
                              &MessageBox::data1High,   &MessageBox::data2Low};
  return std::all_of(boxes.begin(), boxes.end(), [&](const MessageBox& b) {
    const auto fits = [](int32_t v) { return v >= 0 && v <= 0xFF; };
    return std::all_of(kAll.begin(), kAll.end(), [&](Field f) { return fits(b.*f); }) &&
           fits(b.data2High);
  });
}

// The boxes in the order of the fields. Boxes never share all six fields
// (they do not overlap), so the order is the same however it is reached.
void SortBy(std::vector<MessageBox>& boxes, const SortOrder& order, bool packed) {
  if (!packed) {
    std::sort(boxes.begin(), boxes.end(), [&](const MessageBox& a, const MessageBox& b) {
      for (const Field f : order) {
        if (a.*f != b.*f) return a.*f < b.*f;
      }
      return false;
    });
    return;
  }
  std::vector<uint64_t> keys(boxes.size());
  uint64_t differ = 0;  // the bits in which some key differs from the first
  bool inOrder = true;
  for (size_t i = 0; i < boxes.size(); ++i) {
    uint64_t key = 0;
    for (const Field f : order) key = key << 8 | static_cast<uint64_t>(boxes[i].*f);
    keys[i] = key;
    differ |= key ^ keys[0];
    inOrder = inOrder && (i == 0 || keys[i - 1] < key);
  }
  if (inOrder) return;  // the boxes are made in order of their blocks: often so already
  // A byte at a time, lowest first, each pass keeping the order of the last
  // (a radix sort); bytes in which all keys agree are skipped.
  std::vector<MessageBox> other(boxes.size());
  std::vector<uint64_t> otherKeys(boxes.size());
  for (int shift = 0; shift < 48; shift += 8) {
    if (((differ >> shift) & 0xFF) == 0) continue;
    std::array<size_t, 257> start{};
    for (const uint64_t key : keys) ++start[((key >> shift) & 0xFF) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    for (size_t i = 0; i < boxes.size(); ++i) {
      const size_t to = start[(keys[i] >> shift) & 0xFF]++;
      other[to] = boxes[i];
      otherKeys[to] = keys[i];
    }
    boxes.swap(other);
    keys.swap(otherKeys);
  }
}

// Boxes that agree in all but one range, sorted so that neighbours along that
// range follow each other, and joined where one ends just before the next begins.
void JoinAlong(std::vector<MessageBox>& boxes, const SortOrder& order, Field high, bool packed) {
  SortBy(boxes, order, packed);
  const auto sameKey = [&](const MessageBox& a, const MessageBox& b) {
    return std::all_of(order.begin(), order.end() - 1, [&](Field f) { return a.*f == b.*f; });
  };
  const Field low = order.back();
  std::vector<MessageBox> joined;
  for (const MessageBox& box : boxes) {
    if (!joined.empty() && sameKey(joined.back(), box) && joined.back().*high + 1 == box.*low) {
      joined.back().*high = box.*high;
    } else {
      joined.push_back(box);
    }
  }
  boxes = std::move(joined);
}

}  // namespace

std::vector<MessageBox> MergedBoxes(std::vector<MessageBox> boxes) {
  using B = MessageBox;
  const bool packed = FitsBytes(boxes);
  // Twice round: a join along one range can make boxes joinable along another.
  for (int round = 0; round < 2; ++round) {
    JoinAlong(
        boxes,
        {&B::type, &B::channelLow, &B::channelHigh, &B::data1Low, &B::data1High, &B::data2Low},
        &B::data2High, packed);
    JoinAlong(
        boxes,
        {&B::type, &B::channelLow, &B::channelHigh, &B::data2Low, &B::data2High, &B::data1Low},
        &B::data1High, packed);
    JoinAlong(boxes,
              {&B::type, &B::data1Low, &B::data1High, &B::data2Low, &B::data2High, &B::channelLow},
              &B::channelHigh, packed);
  }
  // By where each begins; boxes never begin at one message.
  SortBy(boxes,
         {&B::type, &B::channelLow, &B::data1Low, &B::data2Low, &B::channelHigh, &B::data1High},
         packed);
  return boxes;
}

}  // namespace rulecheck
