/*
 * Turns one parsed rule into three phrases: what it catches, what it sends and what happens next.
 * DescribeRule gathers them from CatchWords, SendWords and ThenWords, which work from the stored
 * fields alone and keep no state. Stored numbers pass through Shown with an offset on their way to
 * text, because channels and some data bytes are typed with a different starting number than they
 * are stored with. Fields out of range are described with a remark, not refused.
 */
#include "rule_words.h"

#include "midi_text.h"
#include "message_types.h"
#include "scale_data_byte.h"

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

using ByteName = mapper::DataByteName;
using mapper::NameOfDataByte;

// The sum is made in 64 bits, so a stored value at the edge of int32_t can't overflow. Stored
// channel 0 with offset 1 prints as 1.
std::string Shown(int32_t stored, int32_t offset) {
  return std::to_string(static_cast<int64_t>(stored) + offset);
}

// The wildcard tests come first so that the wildcard's own number is never printed as a limit.
// With offset 0, 60 and 72 give "60 to 72", 60 and 60 give the single value, and 72 and 60 give
// the range with the remark that nothing fits.
std::string RangeWords(ByteName name, int32_t low, int32_t high, int32_t offset) {
  const std::string many = name.many;
  if (low == kWildcard && high == kWildcard) return std::string("any ") + name.one;
  if (low == kWildcard) return many + " up to " + Shown(high, offset);
  if (high == kWildcard) return many + " from " + Shown(low, offset) + " up";
  if (low == high) return std::string(name.one) + " " + Shown(low, offset);
  const std::string range = many + " " + Shown(low, offset) + " to " + Shown(high, offset);
  return low > high ? range + " (none: the low end is above the high end)" : range;
}

// The caller supplies the wildcard phrase because an open channel means any channel when catching
// but the same channel when sending. Stored 16 prints as 17 with the remark.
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
  // Differs from position when a route mark takes the byte from the other incoming one.
  int sourcePosition;
  int32_t inType;
  // The catch limits of the source byte, not of the byte at position; either may be kWildcard.
  int32_t sourceLow;
  int32_t sourceHigh;
};

// The cases run from simplest to fullest: passed on unchanged, constant, then scaled. Each return
// relies on the ones before it, so by the time the scaling is described both output ends are set
// and differ, and the source range has more than one value.
std::string ByteWords(const OutgoingByte& b) {
  const ByteName out = NameOfDataByte(b.outType, b.position);
  const ByteName source = NameOfDataByte(b.inType, b.sourcePosition);
  const int32_t outOffset = mapper::TypedOffset(b.outType, b.position);
  const int32_t sourceOffset = mapper::TypedOffset(b.inType, b.sourcePosition);
  const std::string outName = out.one;
  const std::string fromSource = std::string(" from the incoming ") + source.one;

  // One open output end is enough for the byte to pass unscaled. The short wording is used only if
  // both position and name stay the same.
  if (b.outLow == kWildcard || b.outHigh == kWildcard) {
    if (b.position == b.sourcePosition && outName == source.one) return outName + " unchanged";
    std::string words = outName + fromSource + ", unchanged";
    // The stored value does not change here, but the number a person reads does when the two bytes
    // count from different starts: stored 0 reads as 0 with offset 0 and as 1 with offset 1.
    if (outOffset != sourceOffset) {
      words += outOffset > sourceOffset ? " (" + std::string(source.one) + " 0 gives " + outName + " 1)"
                                        : " (" + std::string(source.one) + " 1 gives " + outName + " 0)";
    }
    return words;
  }
  const std::string constant = outName + " always " + Shown(b.outLow, outOffset);
  if (b.outLow == b.outHigh) return constant;
  // Two wildcards are equal as well, but they mean the full range, so they must not count as a
  // single value.
  if (b.sourceLow == b.sourceHigh && b.sourceLow != kWildcard) {
    return constant + " (the " + source.one + " it catches is always " +
           Shown(b.sourceLow, sourceOffset) + ")";
  }
  // The ends of the source range as the scaling takes them: an open end is 0 or 127.
  const int32_t a = b.sourceLow == kWildcard ? 0 : b.sourceLow;
  const int32_t z = b.sourceHigh == kWildcard ? 127 : b.sourceHigh;
  // Still possible with one open end: a low end of 127 with the high end open makes both ends 127.
  if (a == z) return constant + " (its source range, " + Shown(a, sourceOffset) + " to " + Shown(z, sourceOffset) + ", is one value)";
  // Gets the limits as stored, wildcards included, so the printed results come from the mapper's
  // own scaling.
  auto scaled = [&](int32_t x) {
    return Shown(mapper::ScaleDataByte(x, b.sourceLow, b.sourceHigh, b.outLow, b.outHigh), outOffset);
  };
  return outName + fromSource + " (" + Shown(a, sourceOffset) + " to " + Shown(z, sourceOffset) +
         ") scaled onto " + Shown(b.outLow, outOffset) + " to " + Shown(b.outHigh, outOffset) + ": " +
         Shown(a, sourceOffset) + " gives " + scaled(a) + ", " + Shown(z, sourceOffset) + " gives " +
         scaled(z);
}

// A mark counts in either of the two slots, so their order doesn't matter.
bool HasMark(const MappingRule& rule, char mark) {
  return rule.routeMark1 == mark || rule.routeMark2 == mark;
}

std::string CatchWords(const MappingRule& r) {
  if (r.inType == mapper::kTypeDiscard) return "nothing: Discard names no message to catch";
  std::string words = r.inType == kWildcard ? "any message but system messages" : TypeName(r.inType);
  words += ' ';
  words += ChannelWords(r.inChannel, "on any channel");
  if (r.inChannel != kWildcard && (r.inChannel < 0 || r.inChannel > 15)) words += ": no message has it";
  words += "; " + RangeWords(NameOfDataByte(r.inType, 1), r.inData1Low, r.inData1High, mapper::TypedOffset(r.inType, 1));
  // A type without a second data byte mentions it only when the rule limits it.
  const mapper::MessageType* type = mapper::FindMessageType(r.inType);
  // Without a table row for the type there is nothing to say the second byte is absent, so it is
  // mentioned.
  const bool secondByteMatters = !type || type->hasSecondByte || r.inData2Low != kWildcard ||
                                 r.inData2High != kWildcard;
  if (secondByteMatters) words += ", " + RangeWords(NameOfDataByte(r.inType, 2), r.inData2Low, r.inData2High, 0);
  return words;
}

std::string SendWords(const MappingRule& r) {
  if (r.outType == mapper::kTypeDiscard) {
    return "nothing, and the incoming message does not go on; no later rule is tried";
  }
  // Still kWildcard when both types are open; no status byte can then be worked out below.
  const int32_t type = r.outType == kWildcard ? r.inType : r.outType;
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
      // The sum shows how a channel out of range carries into the type: 0x90 plus stored channel
      // 16 is A0, and 0x90 plus -1 is 8F.
      const uint32_t status = static_cast<uint32_t>(type) + static_cast<uint32_t>(r.outChannel);
      words += ", which makes the status byte " + DescribeStatus(status);
    } else {
      words += ", which changes the status byte";
    }
  }
  // The marks are independent: one makes both outgoing bytes come from the same incoming byte,
  // both together swap them. The source limits below must follow the same choice, or the scaling
  // would be described over the wrong range.
  const bool firstFromSecond = HasMark(r, mapper::kRouteSecondToFirst);
  const bool secondFromFirst = HasMark(r, mapper::kRouteFirstToSecond);
  const OutgoingByte first{1, type, r.outData1Low, r.outData1High,
                           firstFromSecond ? 2 : 1, r.inType,
                           firstFromSecond ? r.inData2Low : r.inData1Low,
                           firstFromSecond ? r.inData2High : r.inData1High};
  const OutgoingByte second{2, type, r.outData2Low, r.outData2High,
                            secondFromFirst ? 1 : 2, r.inType,
                            secondFromFirst ? r.inData1Low : r.inData2Low,
                            secondFromFirst ? r.inData1High : r.inData2High};
  return words + "; " + ByteWords(first) + ", " + ByteWords(second);
}

std::string ThenWords(const MappingRule& r) {
  // SendWords has already said that a Discard rule ends the scan.
  if (r.outType == mapper::kTypeDiscard) return "";
  if (r.passThrough == mapper::kPassNo) {
    return "stops: the incoming message does not go on, and no later rule is tried";
  }
  std::string words =
      "later rules are tried too, and the incoming message goes on after what the rules send, "
      "unless a later rule stops it";
  // Only kPassNo stops, as in RuleTable::Stops, so an unknown mark gets the wording for going on
  // plus this remark.
  if (r.passThrough != mapper::kPassYes) words += " (field 7 is neither y nor n, which acts like y here)";
  return words;
}

}  // namespace

RuleWords DescribeRule(const MappingRule& rule) {
  return {CatchWords(rule), SendWords(rule), ThenWords(rule)};
}

}  // namespace rulecheck

namespace rulecheck {

// Name and offset are looked up for the same type and position, so the limits print in the
// numbering of that byte.
std::string DataRangeWords(int32_t type, int position, int32_t low, int32_t high) {
  return RangeWords(NameOfDataByte(type, position), low, high, mapper::TypedOffset(type, position));
}

}  // namespace rulecheck
