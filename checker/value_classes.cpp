#include "checker/value_classes.h"

#include <algorithm>
#include <bit>

namespace rulecheck {
namespace {

// More carries than this from the other byte, or more tests in all, and the
// values are not merged: each is a class of its own, which is always exact.
constexpr int kMostCarries = 8;
constexpr int kMostTests = 64;

// Classes by their answers, in the order first met: each answer is looked
// up in a small open-addressed table, so a value costs the same however many
// classes there are.
class ClassesByAnswer {
 public:
  explicit ClassesByAnswer(int values) {
    while ((1 << m_bits) < 2 * values) ++m_bits;
    std::fill_n(m_slot.begin(), 1 << m_bits, int16_t{-1});
  }

  void Put(ValueClasses& classes, int x, uint64_t answer) {
    const int mask = (1 << m_bits) - 1;
    int at = static_cast<int>((answer * 0x9E3779B97F4A7C15u) >> (64 - m_bits));
    while (m_slot[at] >= 0 && m_answer[m_slot[at]] != answer) at = (at + 1) & mask;
    if (m_slot[at] < 0) {
      m_slot[at] = static_cast<int16_t>(classes.count);
      m_answer[classes.count] = answer;
      classes.lowest[classes.count++] = static_cast<uint8_t>(x);
    }
    classes.classOf[x] = static_cast<uint8_t>(m_slot[at]);
  }

 private:
  int m_bits = 1;
  std::array<int16_t, 2 * kDataValues> m_slot;  // class index, -1 for none
  std::array<uint64_t, kDataValues> m_answer;   // per class
};

}  // namespace

ValueClasses ClassesAlong(const RuleTable& table, const BlockSenders& senders, int position,
                          ValueRange range, ValueRange otherRange, bool passedNote) {
  ValueClasses classes;  // the one returned, built in place
  // Making the classes and reading each sender's tables cost about a step each.
  CheckSteps() += 1 + static_cast<uint64_t>(senders.count);
  const auto eachApart = [&] {
    for (int x = range.low; x <= range.high; ++x) {
      classes.classOf[x] = static_cast<uint8_t>(classes.count);
      classes.lowest[classes.count++] = static_cast<uint8_t>(x);
    }
  };
  if (passedNote && position == 1) {  // the key passed on
    eachApart();
    return classes;
  }
  // Each test a value is put to: the velocity byte that a Note On sender
  // makes of it, plus one carry from its note number, is 0 or not.
  struct VelocityTest {
    const RuleTable::Outgoing* out;
    uint32_t carry;
  };
  std::array<VelocityTest, kMostTests> tests;
  int testCount = 0;
  for (int i = 0; i < senders.count; ++i) {
    const int k = senders.sender[i];
    const RuleTable::Outgoing& out = table.OutgoingOf(k);
    const int first = out.data1FromSecond ? 2 : 1;
    const int second = out.data2FromSecond ? 2 : 1;
    if (first == position) {
      eachApart();
      return classes;
    }
    const auto status = static_cast<uint32_t>(table.FullStatus(k, senders.type, senders.channel));
    // A Note Off status ends its note whatever the velocity.
    if (second != position || (status & 0xF0) != 0x90) continue;
    // The packed message's third byte is the velocity sent plus what the
    // status and the note number carry into it (SePackMidi): nothing, where
    // the status is a byte and so is every note number sent for the other byte.
    std::array<uint32_t, kMostCarries> carries;
    int carryCount = 0;
    if (status < 0x100 &&
        out.data1NoByteBefore[otherRange.high + 1] == out.data1NoByteBefore[otherRange.low]) {
      carries[carryCount++] = 0;
    } else {
      CheckSteps() += static_cast<uint64_t>(otherRange.high - otherRange.low + 1);
      for (int y = otherRange.low; y <= otherRange.high; ++y) {
        const uint32_t carry = (status + (static_cast<uint32_t>(out.data1[y]) << 8)) >> 16;
        bool known = false;
        for (int c = 0; c < carryCount; ++c) known = known || carries[c] == carry;
        if (known) continue;
        if (carryCount == kMostCarries) {
          eachApart();
          return classes;
        }
        carries[carryCount++] = carry;
      }
    }
    if (testCount + carryCount >= kMostTests) {
      eachApart();
      return classes;
    }
    for (int c = 0; c < carryCount; ++c) tests[testCount++] = {&out, carries[c]};
  }
  const bool zeroVelocityEnds = passedNote && position == 2 && senders.type == 0x90;

  // A test gives 0 only where the velocity byte sent ends in the byte that
  // the carry makes 0: for the usual carries, the values marked so in the
  // rule's table; every other value answers no test.
  std::array<uint64_t, kDataValues> answer;  // of the values answered
  std::array<uint64_t, 2> answered = {};     // bit x: some test gives 0 at value x
  int answeredCount = 0;
  const auto mark = [&](int x, int bit) {
    uint64_t& word = answered[x / 64];
    const uint64_t of = uint64_t{1} << (x % 64);
    if (!(word & of)) {
      answer[x] = 0;
      ++answeredCount;
    }
    word |= of;
    answer[x] |= uint64_t{1} << bit;
  };
  std::array<uint64_t, 2> inRange = {};
  for (int word = 0; word < 2; ++word) {
    const int low = std::max(range.low - 64 * word, 0);
    const int high = std::min(range.high - 64 * word, 63);
    if (low <= high) inRange[word] = (~uint64_t{0} >> (63 - high)) & (~uint64_t{0} << low);
  }
  CheckSteps() += static_cast<uint64_t>(testCount);
  for (int t = 0; t < testCount; ++t) {
    const RuleTable::Outgoing& out = *tests[t].out;
    const uint32_t ending = (0x100 - (tests[t].carry & 0xFF)) & 0xFF;
    const auto& endings = RuleTable::kData2Endings;
    const auto known = std::find(endings.begin(), endings.end(), ending);
    if (known != endings.end()) {
      const std::array<uint64_t, 2>& ends = out.data2EndsIn[known - endings.begin()];
      for (int word = 0; word < 2; ++word) {
        for (uint64_t bits = ends[word] & inRange[word]; bits != 0; bits &= bits - 1) {
          ++CheckSteps();
          mark(word * 64 + std::countr_zero(bits), t);
        }
      }
      continue;
    }
    CheckSteps() += static_cast<uint64_t>(range.high - range.low + 1);
    for (int x = range.low; x <= range.high; ++x) {
      if (((tests[t].carry + static_cast<uint32_t>(out.data2[x])) & 0xFF) == 0) mark(x, t);
    }
  }
  if (zeroVelocityEnds && range.low == 0) mark(0, testCount);

  // In the order first met: the values no test tells apart are one class,
  // each answered value looked up among the others.
  ClassesByAnswer byAnswer(answeredCount);
  int unanswered = -1;  // the class of the values that answer no test
  int x = range.low;
  const auto fillUnanswered = [&](int below) {
    if (x >= below) return;
    if (unanswered < 0) {
      unanswered = classes.count;
      classes.lowest[classes.count++] = static_cast<uint8_t>(x);
    }
    std::fill(classes.classOf.begin() + x, classes.classOf.begin() + below,
              static_cast<uint8_t>(unanswered));
  };
  for (int word = 0; word < 2; ++word) {
    for (uint64_t bits = answered[word]; bits != 0; bits &= bits - 1) {
      const int z = word * 64 + std::countr_zero(bits);
      fillUnanswered(z);
      ++CheckSteps();
      byAnswer.Put(classes, z, answer[z]);
      x = z + 1;
    }
  }
  fillUnanswered(range.high + 1);
  return classes;
}

}  // namespace rulecheck
