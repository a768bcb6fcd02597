#include "checker/value_classes.h"

namespace rulecheck {
namespace {

// More carries than this from the other byte, or more tests in all, and the
// values are not merged: each is a class of its own, which is always exact.
constexpr int kMostCarries = 8;
constexpr int kMostTests = 64;

ValueClasses EachValueApart(ValueRange range) {
  ValueClasses classes;
  for (int x = range.low; x <= range.high; ++x) {
    classes.classOf[x] = static_cast<uint8_t>(classes.count);
    classes.lowest[classes.count++] = static_cast<uint8_t>(x);
  }
  return classes;
}

}  // namespace

ValueClasses ClassesAlong(const RuleTable& table, const BlockSenders& senders, int position,
                          ValueRange range, ValueRange otherRange, bool passedNote) {
  if (passedNote && position == 1) return EachValueApart(range);  // the key passed on
  // Each test a value is put to: the velocity byte that a Note On sender
  // makes of it, plus one carry from its note number, is 0 or not.
  struct VelocityTest {
    const std::array<int32_t, 256>* data2;
    uint32_t carry;
  };
  std::array<VelocityTest, kMostTests> tests;
  int testCount = 0;
  for (int i = 0; i < senders.count; ++i) {
    const int k = senders.sender[i];
    const RuleTable::Outgoing& out = table.OutgoingOf(k);
    const int first = out.data1FromSecond ? 2 : 1;
    const int second = out.data2FromSecond ? 2 : 1;
    if (first == position) return EachValueApart(range);
    const auto status = static_cast<uint32_t>(table.FullStatus(k, senders.type, senders.channel));
    // A Note Off status ends its note whatever the velocity.
    if (second != position || (status & 0xF0) != 0x90) continue;
    // The packed message's third byte is the velocity sent plus what the
    // status and the note number carry into it (SePackMidi).
    std::array<uint32_t, kMostCarries> carries;
    int carryCount = 0;
    for (int y = otherRange.low; y <= otherRange.high; ++y) {
      const uint32_t carry = (status + (static_cast<uint32_t>(out.data1[y]) << 8)) >> 16;
      bool known = false;
      for (int c = 0; c < carryCount; ++c) known = known || carries[c] == carry;
      if (known) continue;
      if (carryCount == kMostCarries) return EachValueApart(range);
      carries[carryCount++] = carry;
    }
    if (testCount + carryCount >= kMostTests) return EachValueApart(range);
    for (int c = 0; c < carryCount; ++c) tests[testCount++] = {&out.data2, carries[c]};
  }
  const bool zeroVelocityEnds = passedNote && position == 2 && senders.type == 0x90;

  ValueClasses classes;
  std::array<uint64_t, kDataValues> answers;  // per class, which tests give 0
  for (int x = range.low; x <= range.high; ++x) {
    CheckSteps() += 1 + static_cast<uint64_t>(testCount + classes.count);
    uint64_t answer = 0;
    for (int t = 0; t < testCount; ++t) {
      const uint32_t velocity =
          (tests[t].carry + static_cast<uint32_t>((*tests[t].data2)[x])) & 0xFF;
      if (velocity == 0) answer |= uint64_t{1} << t;
    }
    if (zeroVelocityEnds && x == 0) answer |= uint64_t{1} << testCount;
    int found = -1;
    for (int c = 0; c < classes.count && found < 0; ++c) {
      if (answers[c] == answer) found = c;
    }
    if (found < 0) {
      found = classes.count++;
      answers[found] = answer;
      classes.lowest[found] = static_cast<uint8_t>(x);
    }
    classes.classOf[x] = static_cast<uint8_t>(found);
  }
  return classes;
}

}  // namespace rulecheck
