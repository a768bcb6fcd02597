#include "shadowed_rules.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace rulecheck {
namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// The messages a rule catches, as sets: a message's data bytes are 0 to 255
// once taken from its packed form, so that is the widest range.
struct Interval {
  int64_t low;
  int64_t high;
  bool Empty() const { return low > high; }
  bool Contains(const Interval& other) const { return low <= other.low && other.high <= high; }
};

struct CatchSet {
  uint32_t types;     // bit (type >> 4) for each caught type
  uint32_t channels;  // bit c for each caught channel 0 to 15
  Interval data1;
  Interval data2;

  bool Empty() const { return types == 0 || channels == 0 || data1.Empty() || data2.Empty(); }
  bool Contains(const CatchSet& other) const {
    return (other.types & ~types) == 0 && (other.channels & ~channels) == 0 &&
           data1.Contains(other.data1) && data2.Contains(other.data2);
  }
};

Interval RangeOf(int32_t low, int32_t high) {
  return {std::max<int64_t>(low == kWildcard ? 0 : low, 0), std::min<int64_t>(high == kWildcard ? 255 : high, 255)};
}

CatchSet CatchSetOf(const MappingRule& r) {
  uint32_t types = 0;
  if (r.inType == kWildcard) {
    for (int32_t type = 0x80; type <= 0xE0; type += 0x10) types |= 1u << (type >> 4);  // all but system
  } else if (r.inType >= 0x80 && r.inType <= 0xE0) {
    types = 1u << (r.inType >> 4);
  }
  uint32_t channels = 0;
  if (r.inChannel == kWildcard) {
    channels = 0xFFFF;
  } else if (r.inChannel >= 0 && r.inChannel <= 15) {
    channels = 1u << r.inChannel;
  }
  return {types, channels, RangeOf(r.inData1Low, r.inData1High), RangeOf(r.inData2Low, r.inData2High)};
}

bool Stops(const MappingRule& r) {
  return r.outType == mapper::kTypeDiscard || r.passThrough == mapper::kPassNo;
}

}  // namespace

std::vector<std::vector<Warning>> FindShadowedRules(const std::vector<MappingRule>& rules,
                                                    const std::vector<bool>& inert) {
  std::vector<std::vector<Warning>> warnings(rules.size());
  for (size_t later = 0; later < rules.size(); ++later) {
    const CatchSet caught = CatchSetOf(rules[later]);
    if (inert[later] || caught.Empty()) continue;  // never firing is told by its own trap
    for (size_t earlier = 0; earlier < later; ++earlier) {
      const MappingRule& e = rules[earlier];
      if (inert[earlier] || !Stops(e) || !CatchSetOf(e).Contains(caught)) continue;
      const std::string why = e.outType == mapper::kTypeDiscard ? "field 9 is Discard" : "field 7 is n";
      warnings[later].push_back(
          {Trap::NeverReached, 0,
           "never reached: rule " + std::to_string(earlier + 1) +
               " catches every message this rule catches and stops there (its " + why + ")"});
      break;
    }
  }
  return warnings;
}

}  // namespace rulecheck
