#include "checker/rule_words.h"

#include <algorithm>
#include <utility>

#include "checker/midi_text.h"
#include "host/midi_hex.h"
#include "mapper/message_types.h"
#include "mapper/rule_plan.h"
#include "mapper/scale_data_byte.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

using ByteName = mapper::DataByteName;
using mapper::NameOfDataByte;

std::string Shown(int32_t stored, int32_t offset) {
  return std::to_string(static_cast<int64_t>(stored) + offset);
}

std::string RangeWords(ByteName name, int32_t low, int32_t high, int32_t offset) {
  const std::string many = name.many;
  if (low == kWildcard && high == kWildcard) return std::string("any ") + name.one;
  if (low == kWildcard) return many + " up to " + Shown(high, offset);
  if (high == kWildcard) return many + " from " + Shown(low, offset) + " up";
  if (low == high) return std::string(name.one) + " " + Shown(low, offset);
  const std::string range = many + " " + Shown(low, offset) + " to " + Shown(high, offset);
  return low > high ? range + " (none: the low end is above the high end)" : range;
}

std::string ChannelWords(int32_t channel, const char* any) {
  if (channel == kWildcard) return any;
  // Built by appending: a literal in front of a temporary string trips a false
  // -Wrestrict of the cross compiler at -O3.
  std::string words = "on channel ";
  words += Shown(channel, 1);
  if (channel < 0 || channel > 15) words += " (outside 1 to 16)";
  return words;
}

// One outgoing data byte: where it comes from and how it is scaled.
struct OutgoingByte {
  int position;  // 1 or 2
  int32_t outType;
  int32_t outLow;
  int32_t outHigh;
  int sourcePosition;
  int32_t inType;
  int32_t sourceLow;
  int32_t sourceHigh;
};

// The values the words give are read from what the module sends: a message
// the rule catches is played through a module holding the rule alone.
class SentValues {
 public:
  SentValues(const MappingRule& rule, const RuleSends& sends) : m_sends(sends) {
    // The low end of a range, or for an open one a middle value, which reads best in an example.
    const auto pick = [](int32_t low, int32_t high) -> std::optional<int32_t> {
      constexpr int64_t kMiddle = 64;
      const int64_t value = low != kWildcard    ? std::max<int64_t>(low, 0)
                            : high == kWildcard ? kMiddle
                                                : std::clamp<int64_t>(high, 0, kMiddle);
      if (value > 255 || (high != kWildcard && value > high)) return std::nullopt;
      return static_cast<int32_t>(value);
    };
    const auto data1 = pick(rule.inData1Low, rule.inData1High);
    const auto data2 = pick(rule.inData2Low, rule.inData2High);
    const bool channel =
        rule.inChannel == kWildcard || (rule.inChannel >= 0 && rule.inChannel <= 15);
    if (!data1 || !data2 || !channel || rule.inType == mapper::kTypeDiscard) return;
    // A rule of any type speaks of the incoming type; a Control Change stands for it.
    const int32_t type = rule.inType == kWildcard ? mapper::kTypeControlChange : rule.inType;
    m_base = {type, rule.inChannel == kWildcard ? 0 : rule.inChannel, *data1, *data2};
  }

  // The byte `position` the module sends when the incoming byte `sourcePosition`
  // is `x` (the other as in the base message), and the value the rule computes
  // for it; the computed value alone when the module cannot show it.
  struct Value {
    int32_t computed;
    std::optional<int32_t> sentByte;
  };
  Value Of(int position, int sourcePosition, std::optional<int32_t> x, int32_t computed) {
    if (!m_base || (x && (*x < 0 || *x > 255))) return {computed, std::nullopt};
    Base in = *m_base;
    if (x) (sourcePosition == 1 ? in.data1 : in.data2) = *x;
    const std::optional<std::pair<PackedMidi, PackedMidi>> played = Play(in);
    if (!played) return {computed, std::nullopt};
    if ((computed < 0 || computed > 127) && !m_spill) m_spill = played;
    return {computed, SeMidiByte(played->second, position)};
  }

  // For a byte sent unchanged: the incoming byte and the byte the module sends
  // for it, when a spill from the byte before makes them differ.
  std::optional<std::pair<int32_t, int32_t>> Changed(int position, int sourcePosition) const {
    if (!m_base) return std::nullopt;
    const auto played = Play(*m_base);
    if (!played) return std::nullopt;
    const int32_t in = sourcePosition == 1 ? m_base->data1 : m_base->data2;
    const int32_t out = SeMidiByte(played->second, position);
    if (in == out) return std::nullopt;
    return std::pair{in, out};
  }

  // A status byte beyond its byte spills too: the base message shows it.
  void NoteSpill() {
    if (m_base && !m_spill) m_spill = Play(*m_base);
  }

  // The first message whose bytes left 0 to 127, with what the module sends for it.
  std::string SpillWords() const {
    if (!m_spill) return "";
    return "; the module sends " + MessageBytes(m_spill->first) + " -> " +
           MessageBytes(m_spill->second);
  }

 private:
  struct Base {
    int32_t type;
    int32_t channel;
    int32_t data1;
    int32_t data2;
  };
  std::optional<std::pair<PackedMidi, PackedMidi>> Play(const Base& in) const {
    const PackedMidi incoming =
        SePackMidi(static_cast<uint32_t>(in.type + in.channel), in.data1, in.data2);
    const std::optional<PackedMidi> sent = m_sends(incoming);
    if (!sent) return std::nullopt;
    return std::pair{incoming, *sent};
  }

  const RuleSends& m_sends;
  std::optional<Base> m_base;
  std::optional<std::pair<PackedMidi, PackedMidi>> m_spill;
};

// A value as the module sends it: the byte itself while it is MIDI data, and
// for a value outside 0 to 127 the byte it becomes and where the rest goes.
std::string ValueWords(const SentValues::Value& v, int32_t offset) {
  const int32_t byte = v.sentByte.value_or(v.computed & 0xFF);
  if (v.computed >= 0 && v.computed <= 127) return Shown(v.sentByte.value_or(v.computed), offset);
  std::string words = Shown(v.computed, offset);
  if (offset != 0)
    words += " (stored as " + std::to_string(v.computed) + ",";
  else
    words += " (";
  words += offset != 0 ? " sent as the byte " : "sent as the byte ";
  words += sehost::HexByte(static_cast<uint32_t>(byte) & 0xFF);
  if (v.computed > 255) {
    words += ", the rest spilling into the byte after it)";
  } else if (v.computed < 0) {
    words += ", which borrows from the byte after it)";
  } else {
    words += ", no MIDI data byte)";
  }
  return words;
}

std::string ByteWords(const OutgoingByte& b, SentValues& sent) {
  const ByteName out = NameOfDataByte(b.outType, b.position);
  const ByteName source = NameOfDataByte(b.inType, b.sourcePosition);
  const int32_t outOffset = mapper::TypedOffset(b.outType, b.position);
  const int32_t sourceOffset = mapper::TypedOffset(b.inType, b.sourcePosition);
  const std::string outName = out.one;
  const std::string fromSource = std::string(" from the incoming ") + source.one;

  if (b.outLow == kWildcard || b.outHigh == kWildcard) {
    std::string words =
        b.position == b.sourcePosition && outName == source.one ? outName : outName + fromSource;
    if (const auto changed = sent.Changed(b.position, b.sourcePosition)) {
      // The byte before it spilled into it: say what the module really sends.
      if (b.position == b.sourcePosition && outName == source.one) words += " as it comes";
      words += b.position == 1 ? ", but the status byte spills into it: "
                               : ", but the byte before it spills into it: ";
      words += sehost::HexByte(static_cast<uint32_t>(changed->first));
      words += " is sent as ";
      words += sehost::HexByte(static_cast<uint32_t>(changed->second));
      return words;
    }
    words += b.position == b.sourcePosition && outName == source.one ? " unchanged" : ", unchanged";
    if (outOffset != sourceOffset) {
      words += outOffset > sourceOffset
                   ? " (" + std::string(source.one) + " 0 gives " + outName + " 1)"
                   : " (" + std::string(source.one) + " 1 gives " + outName + " 0)";
    }
    return words;
  }
  const auto constantWords = [&] {
    return outName + " always " +
           ValueWords(sent.Of(b.position, b.sourcePosition, std::nullopt, b.outLow), outOffset);
  };
  if (b.outLow == b.outHigh) return constantWords();
  if (b.sourceLow == b.sourceHigh && b.sourceLow != kWildcard) {
    return constantWords() + " (the " + source.one + " it catches is always " +
           Shown(b.sourceLow, sourceOffset) + ")";
  }
  // The ends of the source range as the scaling takes them: an open end is 0 or 127.
  const int32_t a = b.sourceLow == kWildcard ? 0 : b.sourceLow;
  const int32_t z = b.sourceHigh == kWildcard ? 127 : b.sourceHigh;
  if (a == z) {
    return constantWords() + " (its source range, " + Shown(a, sourceOffset) + " to " +
           Shown(z, sourceOffset) + ", is one value)";
  }
  auto scaled = [&](int32_t x) {
    const int32_t computed =
        mapper::ScaleDataByte(x, b.sourceLow, b.sourceHigh, b.outLow, b.outHigh);
    return ValueWords(sent.Of(b.position, b.sourcePosition, x, computed), outOffset);
  };
  return outName + fromSource + " (" + Shown(a, sourceOffset) + " to " + Shown(z, sourceOffset) +
         ") scaled onto " + Shown(b.outLow, outOffset) + " to " + Shown(b.outHigh, outOffset) +
         ": " + Shown(a, sourceOffset) + " gives " + scaled(a) + ", " + Shown(z, sourceOffset) +
         " gives " + scaled(z);
}

std::string CatchWords(const MappingRule& r) {
  if (r.inType == mapper::kTypeDiscard) return "nothing: Discard names no message to catch";
  std::string words =
      r.inType == kWildcard ? "any message but system messages" : TypeName(r.inType);
  words += ' ';
  words += ChannelWords(r.inChannel, "on any channel");
  if (r.inChannel != kWildcard && (r.inChannel < 0 || r.inChannel > 15))
    words += ": no message has it";
  words += "; " + RangeWords(NameOfDataByte(r.inType, 1), r.inData1Low, r.inData1High,
                             mapper::TypedOffset(r.inType, 1));
  // A type without a second data byte mentions it only when the rule limits it.
  const mapper::MessageType* type = mapper::FindMessageType(r.inType);
  const bool secondByteMatters =
      !type || type->hasSecondByte || r.inData2Low != kWildcard || r.inData2High != kWildcard;
  if (secondByteMatters)
    words += ", " + RangeWords(NameOfDataByte(r.inType, 2), r.inData2Low, r.inData2High, 0);
  return words;
}

std::string SendWords(const MappingRule& r, const RuleSends& sends) {
  if (r.outType == mapper::kTypeDiscard) {
    return "nothing, and the incoming message does not go on; no later rule is tried";
  }
  const int32_t type = mapper::SentType(r, r.inType);
  std::string words;
  if (r.outType != kWildcard) {
    words = TypeName(r.outType);
  } else if (r.inType != kWildcard) {
    words = TypeName(r.inType) + " (the same type)";
  } else {
    words = "the incoming message's type";
  }
  words += ' ';
  words += ChannelWords(r.outChannel, "on the same channel");
  if (r.outChannel != kWildcard && (r.outChannel < 0 || r.outChannel > 15)) {
    if (type != kWildcard) {
      const uint32_t status = static_cast<uint32_t>(type) + static_cast<uint32_t>(r.outChannel);
      words += ", which makes the status byte " + DescribeStatus(status);
    } else {
      words += ", which changes the status byte";
    }
  }
  const mapper::ByteSource firstSource = mapper::SourceOfByte(r, 1);
  const mapper::ByteSource secondSource = mapper::SourceOfByte(r, 2);
  const OutgoingByte first{1,
                           type,
                           r.outData1Low,
                           r.outData1High,
                           firstSource.fromSecond ? 2 : 1,
                           r.inType,
                           firstSource.low,
                           firstSource.high};
  const OutgoingByte second{2,
                            type,
                            r.outData2Low,
                            r.outData2High,
                            secondSource.fromSecond ? 2 : 1,
                            r.inType,
                            secondSource.low,
                            secondSource.high};
  SentValues sent(r, sends);
  words += "; " + ByteWords(first, sent);
  words += ", " + ByteWords(second, sent);
  // A status byte pushed beyond its byte is shown by the bytes sent too.
  if (type != kWildcard && r.outChannel != kWildcard &&
      static_cast<uint32_t>(type) + static_cast<uint32_t>(r.outChannel) > 0xFF) {
    sent.NoteSpill();
  }
  return words + sent.SpillWords();
}

std::string ThenWords(const MappingRule& r) {
  if (r.outType == mapper::kTypeDiscard) return "";
  if (r.passThrough == mapper::kPassNo) {
    return "stops: the incoming message does not go on, and no later rule is tried";
  }
  std::string words =
      "later rules are tried too, and the incoming message goes on after what the rules send, "
      "unless a later rule stops it";
  if (r.passThrough != mapper::kPassYes)
    words += " (field 7 is neither y nor n, which acts like y here)";
  return words;
}

}  // namespace

RuleWords DescribeRule(const MappingRule& rule, const RuleSends& sends) {
  return {CatchWords(rule), SendWords(rule, sends), ThenWords(rule)};
}

}  // namespace rulecheck

namespace rulecheck {

std::string DataRangeWords(int32_t type, int position, int32_t low, int32_t high) {
  return RangeWords(NameOfDataByte(type, position), low, high, mapper::TypedOffset(type, position));
}

}  // namespace rulecheck
