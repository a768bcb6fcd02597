// The compiled rules against the rule's fields read plainly: which messages a
// rule catches, and what it sends for each, with ScaleDataByte itself as the
// scaling. The rules pick every way an outgoing byte is compiled (kept, set,
// moved by a constant, routed, scaled) and the typed numbers outside MIDI.
#include "mapper/compiled_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mapper/data_range.h"
#include "mapper/rule_parser.h"
#include "se_sdk/se_midi.h"

namespace {

using mapper::MappingRule;

bool CatchesPlainly(const MappingRule& r, PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  return mapper::TypeFits(r, status & 0xF0) &&
         mapper::CatchesOnItsType(r, status & 0x0F, SeMidiByte(message, 1), SeMidiByte(message, 2));
}

PackedMidi SentPlainly(const MappingRule& r, PackedMidi message) {
  const int32_t status = SeMidiByte(message, 0);
  const int32_t in1 = SeMidiByte(message, 1);
  const int32_t in2 = SeMidiByte(message, 2);
  const bool data1FromSecond = mapper::HasMark(r, mapper::kRouteSecondToFirst);
  const bool data2FromSecond = !mapper::HasMark(r, mapper::kRouteFirstToSecond);
  const auto scaled = [&](bool fromSecond, int32_t outLow, int32_t outHigh) {
    return fromSecond ? mapper::ScaleDataByte(in2, r.inData2Low, r.inData2High, outLow, outHigh)
                      : mapper::ScaleDataByte(in1, r.inData1Low, r.inData1High, outLow, outHigh);
  };
  const int32_t type = mapper::SentType(r, status & 0xF0);
  const int32_t channel = r.outChannel == mapper::kWildcard ? status & 0x0F : r.outChannel;
  return SePackMidi(static_cast<uint32_t>(type) + static_cast<uint32_t>(channel),
                    scaled(data1FromSecond, r.outData1Low, r.outData1High),
                    scaled(data2FromSecond, r.outData2Low, r.outData2High));
}

MappingRule Parsed(const char* text) {
  MappingRule rule{};
  EXPECT_TRUE(mapper::GiveRuleText(text, rule)) << text;
  return rule;
}

TEST(CompiledRules, CatchAndSendAsTheFieldsSay) {
  const char* const kRules[] = {
      "*,Ctrl,7,7,*,*,n,*,*,11,11,*,*",        // data1 set, data2 kept
      "2,NoteOn,*,*,*,*,y,5,NoteOff,*,*,*,*",  // type and channel set, both kept
      "*,*,*,*,*,*,y,*,*,*,*,*,*",             // everything kept, every type but system
      "*,NoteOn,10,73,*,*,n,*,*,20,83,*,*",    // data1 moved up by 10
      "*,NoteOn,0,127,*,*,n,*,*,127,0,*,*",    // descending: scaled
      "*,Ctrl,*,*,10,20,n,*,*,*,*,200,300",    // beyond a byte: scaled, spills
      "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*,<,>",    // the two bytes swapped
      "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<",   // data2 into data1, data1 set
      "1,NoteOn,*,*,*,*,y,1,Ctrl,7,7,*,*,>",   // data1 into data2
      "*,Ctrl,*,*,127,*,n,*,*,*,*,0,10",       // one-value source: a constant
      "*,NoteOn,60,50,*,*,n,*,*,*,*,*,*",      // low above high: catches nothing
      "*,*,*,*,*,*,n,*,Discard,*,*,*,*",       // sends nothing
      "*,NoteOn,3,200,*,*,n,*,*,0,40,*,*",     // source range beyond the bytes
  };
  std::vector<MappingRule> rules;
  for (const char* text : kRules) rules.push_back(Parsed(text));
  // Typed numbers no keyword gives: a type and channel beyond MIDI, a negative constant.
  MappingRule beyond = Parsed("*,NoteOn,*,*,*,*,n,17,NoteOn,0,0,0,100");
  beyond.outType = 300;
  beyond.outChannel = INT32_MAX;
  beyond.outData1Low = beyond.outData1High = -5;
  rules.push_back(beyond);
  MappingRule negativeSource = Parsed("*,NoteOn,*,*,*,*,n,*,*,0,40,*,*");
  negativeSource.inData1Low = -3;
  rules.push_back(negativeSource);

  // Every status byte once; data bytes beyond 127 and the spilled byte as a host may send them.
  const int kData[] = {0, 1, 9, 10, 11, 20, 21, 50, 60, 63, 64, 73, 74, 126, 127, 128, 200, 255};
  for (size_t i = 0; i < rules.size(); ++i) {
    SCOPED_TRACE("rule " + std::to_string(i));
    const MappingRule& rule = rules[i];
    mapper::CompiledRules compiled;
    compiled.Compile(3, rule);
    const mapper::FiringRule& fired = compiled.Rule(3);
    EXPECT_EQ(fired.discards, rule.outType == mapper::kTypeDiscard);
    EXPECT_EQ(fired.stops, rule.passThrough == mapper::kPassNo);
    int failures = 0;
    for (uint32_t status = 0; status < 256 && failures < 5; ++status) {
      for (const int d1 : kData) {
        for (const int d2 : kData) {
          const auto message = static_cast<PackedMidi>(SeMidiFromBytes(status, d1, d2, 0xA5));
          const bool catches = CatchesPlainly(rule, message);
          const bool compiledCatches = compiled.Catching(message) == (1u << 3);
          const bool sendsAlike =
              !catches || mapper::Rewritten(fired, message) == SentPlainly(rule, message);
          if (catches != compiledCatches || !sendsAlike) {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%08X", static_cast<unsigned>(message));
            ADD_FAILURE() << "message " << shown << ": catches " << catches << ", compiled "
                          << compiledCatches << (sendsAlike ? "" : ", sends otherwise");
            ++failures;
          }
        }
      }
    }
  }
}

TEST(CompiledRules, ARecompiledRuleLeavesTheOthersBits) {
  mapper::CompiledRules compiled;
  compiled.Compile(0, Parsed("*,Ctrl,*,*,*,*,y,*,*,*,*,*,*"));
  compiled.Compile(1, Parsed("*,Ctrl,7,7,*,*,y,*,*,*,*,*,*"));
  const auto volume = static_cast<PackedMidi>(SeMidiFromBytes(0xB0, 7, 100));
  EXPECT_EQ(compiled.Catching(volume), 0b11u);
  compiled.Compile(1, MappingRule{});  // cleared
  EXPECT_EQ(compiled.Catching(volume), 0b01u);
  compiled.Compile(0, Parsed("*,NoteOn,*,*,*,*,y,*,*,*,*,*,*"));
  EXPECT_EQ(compiled.Catching(volume), 0u);
}

}  // namespace
