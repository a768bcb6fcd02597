/*
 * Checks how a rule's text becomes a MappingRule and how single number and keyword fields are
 * read. Whole texts go through a MapperHost into rule 0, and the stored rule is compared with an
 * expected one; ParseNumberField and LookupTypeKeyword are called directly. A refused text must
 * clear the rule, so those cases load another rule first.
 */
#include "mapper/rule_parser.h"

#include <array>
#include <cstring>
#include <memory>

#include "tests/mapper/mapper_host.h"

namespace {

using mapper::MappingRule;
using mapper_test::MapperHost;

// A typed channel 130 less 1 is also 129, so it is stored just like a typed *.
constexpr int32_t W = mapper::kWildcard;

// Takes values as stored, not as typed: channel 1 is 0, programs 1 to 10 are 0 to 9. Each array
// holds the low and high bound of the first data byte, then of the second.
MappingRule Rule(int32_t inChannel, int32_t inType, std::array<int32_t, 4> in, char pass,
                 int32_t outChannel, int32_t outType, std::array<int32_t, 4> out, char mark1 = 0,
                 char mark2 = 0) {
  return {inChannel, inType, in[0],  in[1],  in[2],  in[3], pass, outChannel,
          outType,   out[0], out[1], out[2], out[3], mark1, mark2};
}

// Thirteen fields, the fewest read as a rule here: without the last one the rule is cleared.
constexpr char kP1[] = "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*";
const MappingRule kP1Rule = Rule(0, 0x90, {W, W, W, W}, 'N', 1, 0x90, {W, W, W, W});
constexpr char kP5[] = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*";
// A case expecting this needs a `before`, or a text that was simply ignored would pass too.
const MappingRule kCleared{};

MappingRule P5Marks(char mark1, char mark2) {
  return Rule(W, 0x90, {W, W, W, W}, 'N', W, W, {W, W, W, W}, mark1, mark2);
}

struct ParseCase {
  const char* what;
  std::string before;  // parsed into the rule first; empty: the rule starts cleared
  std::string text;
  MappingRule expected;
};

// If field 14 is not a single < or >, both marks stay 0 whatever field 15 holds; a bad field 15
// loses only the second mark.
TEST(RuleParser, ExampleRulesAndTheirVariations) {
  const std::string p1 = kP1;
  const std::string p5 = kP5;
  // In the last case channel -2147483648 less 1 wraps to INT32_MAX, and 4294967296 reads as 0,
  // which ProgChg's shift turns into -1.
  const ParseCase cases[] = {
      {"P1", "", p1, kP1Rule},
      {"P1, space before the first digit", "", " 1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", kP1Rule},
      {"P1, space before a keyword", p1, "1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", kCleared},
      {"P1, doubled comma", "", "1,,NoteOn,*,*,*,*,n,2,NoteOn,*,*,,*,*", kP1Rule},
      {"P1, commas at both ends", "", "," + p1 + ",", kP1Rule},
      {"P1, lower case", "", "1,noteon,*,*,*,*,n,2,noteon,*,*,*,*", kP1Rule},
      {"P1, upper case and N", "", "1,NOTEON,*,*,*,*,N,2,NOTEON,*,*,*,*", kP1Rule},
      {"P1, 'yes' keeps an earlier N", p1, "1,NoteOn,*,*,*,*,yes,2,NoteOn,*,*,*,*", kP1Rule},
      {"P1, 'yes' keeps a cleared 0", "", "1,NoteOn,*,*,*,*,yes,2,NoteOn,*,*,*,*",
       Rule(0, 0x90, {W, W, W, W}, 0, 1, 0x90, {W, W, W, W})},
      {"P2: program numbers count from 1 on both sides", "",
       "*,ProgChg,1,10,*,*,n,*,ProgChg,11,20,*,*",
       Rule(W, 0xC0, {0, 9, W, W}, 'N', W, 0xC0, {10, 19, W, W})},
      {"P3: each side shifted by its own type", "", "*,Ctrl,1,10,*,*,n,*,ProgChg,1,10,*,*",
       Rule(W, 0xB0, {1, 10, W, W}, 'N', W, 0xC0, {0, 9, W, W})},
      {"P4: nine fields clear the rule", p1, "*,Ctrl,7,7,*,*,n,*,Discard", kCleared},
      {"P5", "", p5 + ",<,>", P5Marks('<', '>')},
      {"P5, marks exchanged", "", p5 + ",>,<", P5Marks('>', '<')},
      {"P5, fields after the fifteenth ignored", "", p5 + ",<,>,<,junk", P5Marks('<', '>')},
      {"P5, no mark in field 14", "", p5 + ",x,>", P5Marks(0, 0)},
      {"P5, two characters in field 14", "", p5 + ",>>,<", P5Marks(0, 0)},
      {"P6", "", p5 + ",>", P5Marks('>', 0)},
      {"P6 with <", "", p5 + ",>,<", P5Marks('>', '<')},
      {"P6 with > twice", "", p5 + ",>,>", P5Marks('>', '>')},
      {"P6 with another fifteenth field", "", p5 + ",>,x", P5Marks('>', 0)},
      {"P7: channels stored as typed, minus 1", "", "0,NoteOn,*,*,*,*,y,17,NoteOn,*,*,*,*",
       Rule(-1, 0x90, {W, W, W, W}, 'Y', 16, 0x90, {W, W, W, W})},
      {"P8: channel 130 is stored as the wildcard", "", "130,NoteOn,*,*,*,*,n,*,NoteOn,*,*,*,*",
       Rule(W, 0x90, {W, W, W, W}, 'N', W, 0x90, {W, W, W, W})},
      {"empty text", p1, "", kCleared},
      {"twelve fields", p1, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*", kCleared},
      {"unknown input type", p1, "1,NoteOnn,*,*,*,*,n,2,NoteOn,*,*,*,*", kCleared},
      {"unknown output type", p1, "1,NoteOn,*,*,*,*,n,2,Aftertouch,*,*,*,*", kCleared},
      {"numbers without digits", "", "x,ProgChg, *,abc,-,+,n,*,NoteOn,**,7z,*,*",
       Rule(-1, 0xC0, {-1, -1, 0, 0}, 'N', W, 0x90, {0, 7, W, W})},
      {"32-bit extremes wrap, also when shifted", "",
       "-2147483648,ProgChg,-2147483648,4294967296,2147483647,-1,n,4294967297,Ctrl,2147483648,"
       "-2147483647,*,*",
       Rule(INT32_MAX, 0xC0, {INT32_MAX, -1, INT32_MAX, -1}, 'N', 0, 0xB0,
            {INT32_MIN, -2147483647, W, W})},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case: the 'yes' cases keep whatever the pass field held before, so
    // nothing may carry over.
    MapperHost mapper;
    if (!c.before.empty()) mapper.SetRule(0, c.before);
    mapper.SetRule(0, c.text);
    EXPECT_EQ(mapper.Module().Rule(0), c.expected) << c.text;
  }
}

// Reading stops at the first character that is no digit, and values wrap at 32 bits: 99999999999
// less 23 times 4294967296 is 1215752191.
TEST(RuleParser, NumberFields) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"*", 129},
      {"129", 129},
      {" *", 0},
      {"**", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"12abc", 12},
      {" \t\n\v\f\r7", 7},
      {"+5", 5},
      {"-3", -3},
      {"1 2", 1},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967296", 0},
      {"4294967297", 1},
      {"99999999999", 1215752191},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mapper::ParseNumberField(c.text), c.value);
  }
}

// The whole field must match, spaces included, unlike numbers, which skip leading space. Unknown
// words give -1 because 0 is Discard's value.
TEST(RuleParser, TypeKeywords) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"NoteOff", 0x80}, {"noteon", 0x90}, {"CTRL", 0xB0}, {"progCHG", 0xC0},
      {"PitchB", 0xE0},  {"discard", 0},   {"*", 129},     {"Note On", -1},
      {"NoteOn ", -1},   {"Note", -1},     {"", -1},       {"PolyPressure", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(mapper::LookupTypeKeyword(c.text), c.value);
  }
}

// A text in a heap block of exactly its own size, so that the sanitizer sees any
// read past its terminator, handed to rule 0 by a host that keeps the variable
// pointing at its text and sends the update without a text of ours.
class ExactText {
 public:
  explicit ExactText(const std::string& text) : m_bytes(new char[text.size() + 1]) {
    std::memcpy(m_bytes.get(), text.c_str(), text.size() + 1);
  }
  // The host's variable only borrows the block, so this object must outlive any processing that
  // reads it.
  void HandTo(MapperHost& mapper) {
    *static_cast<const char**>(mapper.host.Pins()[mapper::kFirstRulePin].variable) = m_bytes.get();
    mapper.host.PinUpdate(mapper.host.Clock(), mapper::kFirstRulePin, kPinOneOff, -1);
    mapper.host.Process(1);
  }

 private:
  std::unique_ptr<char[]> m_bytes;
};

// The longest text still read has 127 characters; one more clears the rule.
TEST(RuleParser, TextsThatDoNotFitTheBufferClearTheRule) {
  // Field 14 is no mark, so the padding leaves the rule as P1 gives it.
  auto padded = [](size_t length) {
    std::string text = std::string(kP1) + ",";
    // P1 and its comma take 36 characters, so 127 needs 91 of padding. A shorter length would wrap
    // the unsigned subtraction, which is why P1's own length bypasses this lambda.
    return text + std::string(length - text.size(), 'x');
  };
  const struct {
    size_t length;
    MappingRule expected;
  } cases[] = {
      {std::strlen(kP1), kP1Rule},
      {127, kP1Rule},
      {128, kCleared},
      {300, kCleared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    MapperHost mapper;
    // Differs from both expected results, so a text that was dropped without clearing the rule
    // would show.
    mapper.SetRule(0, "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*");
    const std::string text = c.length == std::strlen(kP1) ? std::string(kP1) : padded(c.length);
    ASSERT_EQ(text.size(), c.length);
    ExactText exact(text);
    exact.HandTo(mapper);
    EXPECT_EQ(mapper.Module().Rule(0), c.expected);
  }
}

}  // namespace
