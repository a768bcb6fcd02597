// The mapping engine: tries the rules on each incoming message, in index order,
// sends one rewritten message for every rule that fires and then the incoming
// message, unless a rule stopped it. Everything leaves with the incoming clock.
//
// Real-time safe: reads the rule table only, allocates nothing, takes no lock.
// Typed numbers may be anything 32-bit, so all arithmetic wraps at 32 bits
// (unsigned, then converted) instead of overflowing.
#include "mapper_module.h"
#include "scale_data_byte.h"

namespace mapper {
namespace {

struct MessageParts {
  int32_t type;
  int32_t channel;
  int32_t data1;
  int32_t data2;
};

MessageParts Split(PackedMidi message) noexcept {
  const auto bits = static_cast<uint32_t>(message);
  return {static_cast<int32_t>(bits & 0xF0), static_cast<int32_t>(bits & 0x0F),
          static_cast<int32_t>((bits >> 8) & 0xFF), static_cast<int32_t>((bits >> 16) & 0xFF)};
}

bool InRange(int32_t x, int32_t low, int32_t high) noexcept {
  return (low == kWildcard || x >= low) && (high == kWildcard || x <= high);
}

bool Fires(const MappingRule& rule, const MessageParts& in) noexcept {
  // A wildcard type catches every type: system messages never get this far.
  return (rule.inType == in.type || rule.inType == kWildcard) &&
         (rule.inChannel == in.channel || rule.inChannel == kWildcard) &&
         InRange(in.data1, rule.inData1Low, rule.inData1High) &&
         InRange(in.data2, rule.inData2Low, rule.inData2High);
}

bool HasMark(const MappingRule& rule, char mark) noexcept {
  return rule.routeMark1 == mark || rule.routeMark2 == mark;
}

// Nothing is masked or clamped: values outside MIDI spill into the next bits.
PackedMidi Pack(int32_t type, int32_t channel, int32_t data1, int32_t data2) noexcept {
  const uint32_t sum = static_cast<uint32_t>(type) + static_cast<uint32_t>(channel) +
                       (static_cast<uint32_t>(data1) << 8) + (static_cast<uint32_t>(data2) << 16);
  return static_cast<PackedMidi>(sum);
}

// An incoming data byte with the input range it was matched against.
struct Source {
  int32_t value;
  int32_t low;
  int32_t high;
};

PackedMidi Rewrite(const MappingRule& rule, const MessageParts& in) noexcept {
  const int32_t type = rule.outType == kWildcard ? in.type : rule.outType;
  const int32_t channel = rule.outChannel == kWildcard ? in.channel : rule.outChannel;

  // A source byte travels with its own range, whichever outgoing byte it feeds.
  const Source first{in.data1, rule.inData1Low, rule.inData1High};
  const Source second{in.data2, rule.inData2Low, rule.inData2High};
  const Source& forData1 = HasMark(rule, kRouteSecondToFirst) ? second : first;
  const Source& forData2 = HasMark(rule, kRouteFirstToSecond) ? first : second;
  const int32_t data1 = ScaleDataByte(forData1.value, forData1.low, forData1.high, rule.outData1Low,
                                      rule.outData1High);
  const int32_t data2 = ScaleDataByte(forData2.value, forData2.low, forData2.high, rule.outData2Low,
                                      rule.outData2High);
  return Pack(type, channel, data1, data2);
}

}  // namespace

void Module::OnMidiMessage(uint32_t clock, PackedMidi message, int16_t) noexcept {
  SEPin* out = GetPin(kMidiOutPin);
  if (!out) return;  // not open: nowhere to send

  const MessageParts in = Split(message);
  bool passIncoming = true;
  if (in.type != kTypeSystem) {
    for (int32_t i = 0; i <= m_highestRule && i < kRuleCount; ++i) {
      const MappingRule& rule = m_rules[i];
      if (!Fires(rule, in)) continue;
      if (rule.outType == kTypeDiscard) {
        passIncoming = false;
        break;
      }
      out->SendMidi(clock, Rewrite(rule, in));
      if (rule.passThrough == kPassNo) {
        passIncoming = false;
        break;
      }
    }
  }
  // All 32 bits as they came, bits 24-31 included.
  if (passIncoming) out->SendMidi(clock, message);
}

}  // namespace mapper
