/*
 * Checks what the mapper sends for an incoming message, from whole rule texts down to the
 * arithmetic on one data byte. In the table tests each row gets a fresh module, its rules are set
 * through the host, one message is played, and the outgoing messages are compared in order. The
 * scaling tests skip the host and call the scaling functions directly, with bounds and bytes far
 * outside MIDI. The last test keeps one module and rewrites the same rule, so anything left behind
 * by an earlier text would show.
 */
#include <cstdio>

#include "mapper/scale_data_byte.h"
#include "tests/mapper/mapper_host.h"

namespace {

using mapper_test::MapperHost;
using mapper_test::Msg;
using mapper_test::RuleTexts;
using Messages = std::vector<PackedMidi>;

// The fields are incoming channel, type, data1 low and high, data2 low and high, then y or n for
// going on, then outgoing channel, type and both data ranges. Up to two routing marks may follow.
// A star leaves an incoming field open and keeps the incoming value in an outgoing one.
constexpr char M1[] = "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*";
// Velocity 0 lies below the source range, so a Note On that ends a note passes untouched. Velocity
// 64 gives 63 / 126 * 63 + 0.5 = 32, and 64 + 32 is 96, or 0x60.
constexpr char M2[] = "*,NoteOn,*,*,1,127,n,*,*,*,*,64,127";
constexpr char M3[] = "*,Ctrl,*,*,*,*,n,*,Discard,*,*,*,*";
// Programs are typed from 1 but travel from 0, so this catches bytes 0 to 9 and sends 10 to 19.
// Byte 5 becomes 15, and byte 10 is not caught.
constexpr char M4[] = "*,ProgChg,1,10,*,*,n,*,ProgChg,11,20,*,*";
// The mark < takes the outgoing data1 from the incoming data2, and > takes data2 from data1.
// Together they swap the bytes; alone, each repeats one: from 3C 64, M6 sends 3C 3C and M7 sends
// 64 64.
constexpr char M5[] = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<,>";
constexpr char M6[] = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,>";
constexpr char M7[] = "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<";
// The note number becomes the value of controller 7, and y lets the original note follow the new
// message.
constexpr char M8[] = "1,NoteOn,*,*,*,*,y,1,Ctrl,7,7,*,*,>";
// Scaling adds 0.5 and cuts toward zero, so a falling range leans toward its start. Input 127
// gives -127 + 0.5 = -126.5, cut to -126, and 127 - 126 is 1: output 0 is not reached, while
// inputs 0 and 1 both give 127.
constexpr char M9[] = "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0";
// Input 100 gives 100 / 127 * 63 + 0.5 = 50.1, so 50. Input 1 gives 0.996, which is cut to 0.
constexpr char M10[] = "*,Ctrl,1,1,0,127,n,*,*,*,*,0,63";
constexpr char M11[] = "*,NoteOn,0,127,*,*,n,*,*,0,63,*,*";
constexpr char M12[] = "*,NoteOn,60,72,*,*,n,2,*,*,*,*,*";
// With M14 this splits the keyboard between notes 63 and 64. The ranges do not overlap, so one
// note meets only one of the two rules.
constexpr char M13[] = "*,NoteOn,*,63,*,*,n,1,*,*,*,*,*";
constexpr char M14[] = "*,NoteOn,64,*,*,*,n,2,*,*,*,*,*";
// The bend's data1 is replaced by controller number 1, and its data2 stays as the value: E3 05 7F
// becomes B3 01 7F.
constexpr char M15[] = "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<";
constexpr char M16[] = "*,Ctrl,7,7,*,*,n,*,*,*,*,100,100";
// An open upper bound scales as 127, so the source is the single value 127 and the result is the
// output's low end, 0. Value 126 is not caught at all.
constexpr char M17[] = "*,Ctrl,*,*,127,*,n,*,*,*,*,0,10";
// The typed channel less 1 is added to the type, not masked to four bits. 17 gives 0x90 + 16 =
// 0xA0, and the 0 in M19 gives 0x90 - 1 = 0x8F, so the type changes too.
constexpr char M18[] = "*,NoteOn,*,*,*,*,n,17,*,*,*,*,*";
constexpr char M19[] = "*,NoteOn,*,*,*,*,n,0,*,*,*,*,*";
// With y the scan goes on with the incoming message. M20 then M21 sends two messages and stops;
// M20 then M22 sends two, and the original follows last.
constexpr char M20[] = "*,NoteOn,*,*,*,*,y,*,NoteOn,*,*,*,*";
constexpr char M21[] = "*,NoteOn,*,*,*,*,n,*,NoteOff,*,*,*,*";
constexpr char M22[] = "*,NoteOn,*,*,*,*,y,*,NoteOff,*,*,*,*";
// M24 after this rule meets the original, not the copy sent to channel 2. A note on channel 1
// leaves just that copy, and a note on channel 4 leaves nothing.
constexpr char M23[] = "1,NoteOn,*,*,*,*,y,2,*,*,*,*,*";
constexpr char M24[] = "*,NoteOn,*,*,*,*,n,*,Discard,*,*,*,*";
// Value 20 scales to 300, which is 0x12C: 2C stays in data2 and 1 carries into the fourth byte,
// hence the extra 1 << 24 in the expected message.
constexpr char M25[] = "*,Ctrl,*,*,10,20,n,*,*,*,*,200,300";
// Field 7 neither y nor n on a rule that was cleared: the message goes on, as with y.
constexpr char kNeitherYNorN[] = "*,NoteOn,*,*,*,*,x,2,*,*,*,*,*";
// Channel 16 is nibble F. Status 0x97 differs from 0x9F only in the nibble's top bit and must not
// be caught.
constexpr char kSixteenToNine[] = "16,NoteOn,*,*,*,*,n,9,*,*,*,*,*";
constexpr char kCtrlToSixteen[] = "*,Ctrl,*,*,*,*,n,16,*,*,*,*,*";

// An empty sent list means the message is dropped; one that no rule catches is listed as itself.
struct MapCase {
  RuleTexts rules;
  PackedMidi incoming;
  Messages sent;
};

template <size_t N>
void ExpectMappings(const MapCase (&cases)[N]) {
  for (const MapCase& c : cases) {
    std::string rules;
    for (const auto& [index, text] : c.rules) rules += std::to_string(index) + ": " + text + "  ";
    char incoming[16];
    // The status is the lowest byte of the packed word, so 90 3C 64 appears in the trace as
    // 00643C90.
    std::snprintf(incoming, sizeof incoming, "%08X", static_cast<unsigned>(c.incoming));
    SCOPED_TRACE(rules + "incoming " + incoming);
    // A new module for each row keeps one row's rules out of the next.
    MapperHost mapper;
    mapper.SetRules(c.rules);
    EXPECT_EQ(mapper.Map(c.incoming), c.sent);
  }
}

TEST(Mapping, ExampleRules) {
  const MapCase cases[] = {
      {{{0, M1}}, Msg(0x90, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64)}},
      {{{0, M1}}, Msg(0x92, 0x3C, 0x64), {Msg(0x92, 0x3C, 0x64)}},
      {{{0, M1}}, Msg(0x80, 0x3C, 0x00), {Msg(0x80, 0x3C, 0x00)}},
      {{{0, M1}}, Msg(0x90, 0x3C, 0x00), {Msg(0x91, 0x3C, 0x00)}},
      {{{0, M2}}, Msg(0x90, 0x3C, 0x01), {Msg(0x90, 0x3C, 0x40)}},
      {{{0, M2}}, Msg(0x90, 0x3C, 0x40), {Msg(0x90, 0x3C, 0x60)}},
      {{{0, M2}}, Msg(0x90, 0x3C, 0x65), {Msg(0x90, 0x3C, 0x72)}},
      {{{0, M2}}, Msg(0x90, 0x3C, 0x7F), {Msg(0x90, 0x3C, 0x7F)}},
      {{{0, M2}}, Msg(0x90, 0x3C, 0x00), {Msg(0x90, 0x3C, 0x00)}},
      {{{0, M3}}, Msg(0xB0, 0x07, 0x64), {}},
      {{{0, M3}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x3C, 0x64)}},
      {{{0, M4}}, Msg(0xC0, 0x05, 0x00), {Msg(0xC0, 0x0F, 0x00)}},
      {{{0, M4}}, Msg(0xC0, 0x00, 0x00), {Msg(0xC0, 0x0A, 0x00)}},
      {{{0, M4}}, Msg(0xC0, 0x09, 0x00), {Msg(0xC0, 0x13, 0x00)}},
      {{{0, M4}}, Msg(0xC0, 0x0A, 0x00), {Msg(0xC0, 0x0A, 0x00)}},
      {{{0, M5}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x64, 0x3C)}},
      {{{0, M6}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x3C, 0x3C)}},
      {{{0, M7}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x64, 0x64)}},
      {{{0, M8}}, Msg(0x90, 0x3C, 0x64), {Msg(0xB0, 0x07, 0x3C), Msg(0x90, 0x3C, 0x64)}},
      {{{0, M8}}, Msg(0x91, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64)}},
      {{{0, M9}}, Msg(0xB0, 0x01, 0x00), {Msg(0xB0, 0x01, 0x7F)}},
      {{{0, M9}}, Msg(0xB0, 0x01, 0x01), {Msg(0xB0, 0x01, 0x7F)}},
      {{{0, M9}}, Msg(0xB0, 0x01, 0x40), {Msg(0xB0, 0x01, 0x40)}},
      {{{0, M9}}, Msg(0xB0, 0x01, 0x7E), {Msg(0xB0, 0x01, 0x02)}},
      {{{0, M9}}, Msg(0xB0, 0x01, 0x7F), {Msg(0xB0, 0x01, 0x01)}},
      {{{0, M10}}, Msg(0xB0, 0x01, 0x64), {Msg(0xB0, 0x01, 0x32)}},
      {{{0, M10}}, Msg(0xB0, 0x01, 0x01), {Msg(0xB0, 0x01, 0x00)}},
      {{{0, M10}}, Msg(0xB0, 0x01, 0x7F), {Msg(0xB0, 0x01, 0x3F)}},
      {{{0, M11}}, Msg(0x90, 0x00, 0x64), {Msg(0x90, 0x00, 0x64)}},
      {{{0, M11}}, Msg(0x90, 0x01, 0x64), {Msg(0x90, 0x00, 0x64)}},
      {{{0, M11}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x1E, 0x64)}},
      {{{0, M11}}, Msg(0x90, 0x7F, 0x64), {Msg(0x90, 0x3F, 0x64)}},
      {{{0, M12}}, Msg(0x90, 0x3B, 0x64), {Msg(0x90, 0x3B, 0x64)}},
      {{{0, M12}}, Msg(0x90, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64)}},
      {{{0, M12}}, Msg(0x90, 0x48, 0x64), {Msg(0x91, 0x48, 0x64)}},
      {{{0, M12}}, Msg(0x90, 0x49, 0x64), {Msg(0x90, 0x49, 0x64)}},
      {{{0, M13}, {1, M14}}, Msg(0x93, 0x3F, 0x64), {Msg(0x90, 0x3F, 0x64)}},
      {{{0, M13}, {1, M14}}, Msg(0x93, 0x40, 0x64), {Msg(0x91, 0x40, 0x64)}},
      {{{0, M15}}, Msg(0xE0, 0x00, 0x40), {Msg(0xB0, 0x01, 0x40)}},
      {{{0, M15}}, Msg(0xE3, 0x05, 0x7F), {Msg(0xB3, 0x01, 0x7F)}},
      {{{0, M16}}, Msg(0xB0, 0x07, 0x05), {Msg(0xB0, 0x07, 0x64)}},
      {{{0, M17}}, Msg(0xB0, 0x07, 0x7F), {Msg(0xB0, 0x07, 0x00)}},
      {{{0, M17}}, Msg(0xB0, 0x07, 0x7E), {Msg(0xB0, 0x07, 0x7E)}},
      {{{0, M18}}, Msg(0x90, 0x3C, 0x64), {Msg(0xA0, 0x3C, 0x64)}},
      {{{0, M19}}, Msg(0x90, 0x3C, 0x64), {Msg(0x8F, 0x3C, 0x64)}},
      {{{0, M20}, {1, M21}}, Msg(0x90, 0x3C, 0x64), {Msg(0x90, 0x3C, 0x64), Msg(0x80, 0x3C, 0x64)}},
      {{{0, M20}, {1, M22}},
       Msg(0x90, 0x3C, 0x64),
       {Msg(0x90, 0x3C, 0x64), Msg(0x80, 0x3C, 0x64), Msg(0x90, 0x3C, 0x64)}},
      {{{0, M23}, {1, M24}}, Msg(0x90, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64)}},
      {{{0, M23}, {1, M24}}, Msg(0x93, 0x3C, 0x64), {}},
      {{{2, M21}}, Msg(0x90, 0x3C, 0x64), {Msg(0x80, 0x3C, 0x64)}},
      {{{2, M21}}, Msg(0xF8, 0x00, 0x00), {Msg(0xF8, 0x00, 0x00)}},
      {{{0, M25}}, Msg(0xB0, 0x07, 0x14), {Msg(0xB0, 0x07, 0x2C) | 1 << 24}},
      {{{0, kNeitherYNorN}}, Msg(0x90, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64), Msg(0x90, 0x3C, 0x64)}},
      // Channels 9 to 16: every bit of the channel nibble counts, in and out.
      {{{0, M1}}, Msg(0x98, 0x3C, 0x64), {Msg(0x98, 0x3C, 0x64)}},
      {{{0, M5}}, Msg(0x9F, 0x3C, 0x64), {Msg(0x9F, 0x64, 0x3C)}},
      {{{0, kSixteenToNine}}, Msg(0x9F, 0x3C, 0x64), {Msg(0x98, 0x3C, 0x64)}},
      {{{0, kSixteenToNine}}, Msg(0x97, 0x3C, 0x64), {Msg(0x97, 0x3C, 0x64)}},
      {{{0, kCtrlToSixteen}}, Msg(0xB8, 0x07, 0x64), {Msg(0xBF, 0x07, 0x64)}},
      {{{0, kCtrlToSixteen}}, Msg(0xBC, 0x07, 0x64), {Msg(0xBF, 0x07, 0x64)}},
  };
  ExpectMappings(cases);
}

TEST(Mapping, WildcardInputTypeCatchesEveryChannelMessage) {
  // The output type is a star too, so each message keeps its own type and only the channel nibble
  // changes.
  constexpr char kMoveChannel1To2[] = "1,*,*,*,*,*,n,2,*,*,*,*,*";
  const MapCase cases[] = {
      {{{0, kMoveChannel1To2}}, Msg(0x90, 0x3C, 0x64), {Msg(0x91, 0x3C, 0x64)}},
      {{{0, kMoveChannel1To2}}, Msg(0x80, 0x3C, 0x40), {Msg(0x81, 0x3C, 0x40)}},
      {{{0, kMoveChannel1To2}}, Msg(0xA0, 0x3C, 0x10), {Msg(0xA1, 0x3C, 0x10)}},
      {{{0, kMoveChannel1To2}}, Msg(0xB0, 0x07, 0x64), {Msg(0xB1, 0x07, 0x64)}},
      {{{0, kMoveChannel1To2}}, Msg(0xC0, 0x05, 0x00), {Msg(0xC1, 0x05, 0x00)}},
      {{{0, kMoveChannel1To2}}, Msg(0xD0, 0x30, 0x00), {Msg(0xD1, 0x30, 0x00)}},
      {{{0, kMoveChannel1To2}}, Msg(0xE0, 0x00, 0x40), {Msg(0xE1, 0x00, 0x40)}},
      // The channel test still holds, and system messages are never tried.
      {{{0, kMoveChannel1To2}}, Msg(0x92, 0x3C, 0x64), {Msg(0x92, 0x3C, 0x64)}},
      {{{0, kMoveChannel1To2}}, Msg(0xF0, 0x7E, 0x00), {Msg(0xF0, 0x7E, 0x00)}},
      {{{0, kMoveChannel1To2}}, Msg(0xF8, 0x00, 0x00), {Msg(0xF8, 0x00, 0x00)}},
      // As do the range tests.
      {{{0, "*,*,*,*,1,127,n,*,*,*,*,*,*,<"}}, Msg(0x90, 0x3C, 0x00), {Msg(0x90, 0x3C, 0x00)}},
      {{{0, "*,*,*,*,1,127,n,*,*,*,*,*,*,<"}}, Msg(0xB2, 0x3C, 0x20), {Msg(0xB2, 0x20, 0x20)}},
  };
  ExpectMappings(cases);
}

TEST(Mapping, OpenSourceRangeScalesOverTheWholeDataRange) {
  // An open source range scales as 0 to 127, so 100 gives 50 as in M10. It excludes no byte: 0xFE
  // is 254, and 254 / 127 * 63 + 0.5 = 126.5, cut to 126, or 0x7E.
  const MapCase cases[] = {
      {{{0, "*,Ctrl,1,1,*,*,n,*,*,*,*,0,63"}}, Msg(0xB0, 0x01, 0x64), {Msg(0xB0, 0x01, 0x32)}},
      {{{0, "*,Ctrl,1,1,*,*,n,*,*,*,*,0,63"}}, Msg(0xB0, 0x01, 0x7F), {Msg(0xB0, 0x01, 0x3F)}},
      // Beyond 127 the line goes on.
      {{{0, "*,Ctrl,1,1,*,*,n,*,*,*,*,0,63"}}, Msg(0xB0, 0x01, 0xFE), {Msg(0xB0, 0x01, 0x7E)}},
  };
  ExpectMappings(cases);
}

// Typed numbers are any 32-bit value; the sanitizer build fails on any overflow here.
TEST(Mapping, ThirtyTwoBitExtremesWrapWithoutOverflow) {
  // In the first row 0x7FFFFFFE + 0x90 is 0x8000008E; adding 0x3C in the second byte and 0x64 in
  // the third gives 0x80643C8E.
  const MapCase cases[] = {
      // Output channel 2147483646 wraps the status sum into the top byte.
      {{{0, "*,NoteOn,*,*,*,*,n,2147483647,*,*,*,*,*"}},
       Msg(0x90, 0x3C, 0x64),
       {static_cast<PackedMidi>(0x80643C8Eu)}},
      // An output span of 2^32 - 1 wraps to -1: -0.5 truncates to 0, giving INT32_MIN,
      // whose bits all shift out of the message.
      {{{0, "*,NoteOn,*,*,*,*,n,*,*,-2147483648,2147483647,*,*"}},
       Msg(0x90, 0x3C, 0x64),
       {Msg(0x90, 0x00, 0x64)}},
      // A source range of the whole 32 bits: (60 + 2^31) / 2^32 * 127 + 0.5 = 64.0000018.
      {{{0, "*,NoteOn,-2147483648,2147483647,*,*,n,*,*,0,127,*,*"}},
       Msg(0x90, 0x3C, 0x64),
       {Msg(0x90, 0x40, 0x64)}},
      // A channel that wrapped to 2147483647 matches nothing.
      {{{0, "-2147483648,NoteOn,*,*,*,*,n,2,*,*,*,*,*"}},
       Msg(0x90, 0x3C, 0x64),
       {Msg(0x90, 0x3C, 0x64)}},
      // 255 / 127 * (2^31 - 2) lies beyond 32 bits: INT32_MIN, plus outLow 1.
      {{{0, "*,NoteOn,*,*,*,*,n,*,*,1,2147483647,*,*"}},
       Msg(0x90, 0xFF, 0x64),
       {static_cast<PackedMidi>(0x00640190u)}},
  };
  ExpectMappings(cases);
}

TEST(Mapping, ScaleDataByte) {
  // The bound 129 means open. In the source it reads as 0 or 127; at either end of the output it
  // returns x unscaled, even 200. Otherwise the result is outLow plus the scaled part with 0.5
  // added and cut toward zero: 7 / 10 * 45 + 0.5 = 32. A source of one value gives outLow. In the
  // last row 94 is added to 2147483600 and wraps below zero.
  const struct {
    const char* what;
    int32_t x, srcLow, srcHigh, outLow, outHigh;
    int32_t expected;
  } cases[] = {
      {"open output low bound", 200, 0, 127, 129, 5, 200},
      {"open output high bound", 5, 0, 127, 3, 129, 5},
      {"one-value output range", 5, 0, 127, 100, 100, 100},
      {"one-value source range", 7, 7, 7, 10, 20, 10},
      {"both source bounds open", 100, 129, 129, 0, 63, 50},
      {"source 127 to open", 127, 127, 129, 0, 10, 0},
      {"source open to 0", 0, 129, 0, 5, 10, 5},
      {"exactly half-way lands on the whole number", 7, 0, 10, 0, 45, 32},
      {"exact from any low end", 7, 0, 10, 100, 145, 132},
      {"inverted, top", 0, 0, 127, 127, 0, 127},
      {"inverted, bottom never reaches 0", 127, 0, 127, 127, 0, 1},
      {"inverted half-way leans toward outLow", 1, 0, 2, 10, 0, 6},
      {"below the source range", -5, 0, 10, 0, 10, -4},
      {"above an open high bound", 200, 0, 129, 0, 127, 200},
      {"bounds held in single precision are one value", 0, 16777216, 16777217, 5, 10, 5},
      {"scaled value beyond 32 bits", 255, 0, 1, 0, INT32_MAX, INT32_MIN},
      {"negative scaled value beyond 32 bits", 255, 0, 1, 0, INT32_MIN, INT32_MIN},
      {"output span wraps to -1", 2, 0, 1, INT32_MIN, INT32_MAX, INT32_MAX},
      {"sum wraps", 255, 0, 129, 2147483600, 2147483647, -2147483602},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mapper::ScaleDataByte(c.x, c.srcLow, c.srcHigh, c.outLow, c.outHigh), c.expected);
  }
}

// The engine scales through the prepared form; it must give ScaleDataByte's
// result for every bound and byte, on both sides of each of its limits.
TEST(Mapping, PreparedScalingAgreesWithScaleDataByte) {
  // The values sit around the limits: 127 to 129 for the open bound, 2^24, beyond which single
  // precision no longer holds every whole number, and the ends of 32 bits.
  const int32_t bounds[] = {INT32_MIN, -16777217, -1,       0,        1,        2,     63,
                            127,       128,       129,      255,      32767,    32768, 65535,
                            65536,     16777215,  16777216, 16777217, INT32_MAX};
  const int32_t bytes[] = {INT32_MIN, -1,  0,     1,     63,    64,    127,      128,
                           129,       255, 32767, 32768, 65535, 65536, 16777216, INT32_MAX};
  int failures = 0;
  for (int32_t srcLow : bounds) {
    for (int32_t srcHigh : bounds) {
      for (int32_t outLow : bounds) {
        for (int32_t outHigh : bounds) {
          // One prepared form serves all the bytes, so it must not depend on x.
          const mapper::PreparedScaling prepared =
              mapper::PrepareScaling(srcLow, srcHigh, outLow, outHigh);
          for (int32_t x : bytes) {
            const int32_t expected = mapper::ScaleDataByte(x, srcLow, srcHigh, outLow, outHigh);
            const int32_t got = mapper::ScalePrepared(prepared, x);
            // Only a mismatch is reported. With 19 bounds in four places and 16 bytes there are
            // over two million comparisons, and ten failures end the test.
            if (got == expected) continue;
            ADD_FAILURE() << "x " << x << " source " << srcLow << ".." << srcHigh << " output "
                          << outLow << ".." << outHigh << ": " << got << ", not " << expected;
            if (++failures == 10) return;
          }
        }
      }
    }
  }
}

TEST(Mapping, ARuleRewrittenInPlaceFiresOnlyForItsNewType) {
  const PackedMidi note = Msg(0x90, 0x3C, 0x64);
  const PackedMidi control = Msg(0xB0, 0x07, 0x64);
  const struct {
    const char* text;
    Messages forNote;
    Messages forControl;
  } steps[] = {
      {"*,Ctrl,*,*,*,*,n,2,*,*,*,*,*", {note}, {Msg(0xB1, 0x07, 0x64)}},
      {"*,NoteOn,*,*,*,*,n,2,*,*,*,*,*", {Msg(0x91, 0x3C, 0x64)}, {control}},
      {"*,*,*,*,*,*,n,2,*,*,*,*,*", {Msg(0x91, 0x3C, 0x64)}, {Msg(0xB1, 0x07, 0x64)}},
      {"not a rule", {note}, {control}},
  };
  // The module is kept across the steps on purpose. After the change from Ctrl to NoteOn, the
  // control message must pass unchanged, which fails if the slot is still tried for its old type.
  MapperHost mapper;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    mapper.SetRule(0, step.text);
    EXPECT_EQ(mapper.Map(note), step.forNote);
    EXPECT_EQ(mapper.Map(control), step.forControl);
  }
  // The cleared rule is all zeros: a zero status byte still meets it, and its
  // output type Discard drops the message.
  EXPECT_EQ(mapper.Map(Msg(0x00, 0x00, 0x00)), Messages{});
}

}  // namespace
