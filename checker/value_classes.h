// The values of one data byte that the note senders of a block cannot tell
// apart. A block is the messages of one type and channel whose data bytes lie
// in one cut each (message_blocks.h): one scan, the same senders. Within it,
// two values of a byte fall in one class when every value of the other byte
// makes every sender leave the same note event (place, start or end) for
// both. The note search then plays one message a class, not one a value.
//
// A byte that feeds a sender's note number is never merged: each value may
// land on another key. A byte that feeds only a Note On's velocity matters by
// whether the velocity sent is 0, which ends the note instead; most values
// fall in one class.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "checker/message_blocks.h"
#include "checker/rule_table.h"

namespace rulecheck {

struct BlockSenders {
  int32_t type;  // of the block's messages, 0x80 to 0xE0
  int channel;
  int count = 0;  // the senders that send a note status, in order
  std::array<int8_t, mapper::kRuleCount> sender{};
};

struct ValueClasses {
  int count = 0;
  // Only classOf's entries for the range and lowest's first `count` are
  // written (a search makes thousands of these); nothing reads the rest.
  std::array<uint8_t, kDataValues> classOf;  // for the values of the range
  std::array<uint8_t, kDataValues> lowest;   // each class's lowest value, ascending
};

// Classes kept for a whole search, each where it was put while more are
// added (the search holds on to them), in chunks of many: a search makes
// thousands, and one allocation each was a good part of their cost. A chunk
// is reserved whole and never grows past it, so nothing in it moves.
class ValueClassesStore {
 public:
  size_t size() const { return m_size; }
  void push_back(const ValueClasses& classes) {
    if (m_size % kChunk == 0) m_chunks.emplace_back().reserve(kChunk);
    m_chunks.back().push_back(classes);
    ++m_size;
  }
  const ValueClasses& operator[](size_t i) const { return m_chunks[i / kChunk][i % kChunk]; }

 private:
  static constexpr size_t kChunk = 128;
  std::vector<std::vector<ValueClasses>> m_chunks;
  size_t m_size = 0;
};

// The classes along byte `position` (1 or 2) of the values in `range`, for a
// block whose other byte lies in `otherRange`. With `passedNote`, the message
// itself is passed on and is a note: along the second byte, a Note On's
// velocity 0 ends what any other velocity starts. The values that some test
// answers are found in the senders' tables (RuleTable::Outgoing), not value
// by value, and each is looked up among the classes in one probe or a few:
// a step a sender, a test and a value answered, not a step a value and class.
ValueClasses ClassesAlong(const RuleTable& table, const BlockSenders& senders, int position,
                          ValueRange range, ValueRange otherRange, bool passedNote);

}  // namespace rulecheck
