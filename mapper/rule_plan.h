// What the engine works out from a rule when it is read, so that a message that
// fires the rule pays only for the arithmetic that depends on the message.
#pragma once

#include <cstdint>

#include "mapper/mapping_rule.h"
#include "mapper/scale_data_byte.h"

namespace mapper {

// One outgoing data byte: which incoming byte feeds it and how it is scaled.
struct OutgoingByte {
  bool fromSecond = false;  // incoming data2 rather than data1, by the route marks
  PreparedScaling scaling;
};

struct RulePlan {
  OutgoingByte data1;
  OutgoingByte data2;
};

// The incoming data byte that feeds outgoing byte `position` (1 or 2), by the
// route marks: < sends the second as the first, > the first as the second,
// and each byte is otherwise its own. The source brings its own catch range,
// which its scaling starts from. The engine plans by it and the checker's
// words tell it.
struct ByteSource {
  bool fromSecond;  // incoming data2 rather than data1
  int32_t low;      // the rule's catch range on that byte
  int32_t high;
};

constexpr ByteSource SourceOfByte(const MappingRule& rule, int position) noexcept {
  const bool fromSecond =
      position == 1 ? HasMark(rule, kRouteSecondToFirst) : !HasMark(rule, kRouteFirstToSecond);
  return fromSecond ? ByteSource{true, rule.inData2Low, rule.inData2High}
                    : ByteSource{false, rule.inData1Low, rule.inData1High};
}

// The plan for `rule`; a cleared rule gets one too, though it never fires.
RulePlan PlanRule(const MappingRule& rule) noexcept;

}  // namespace mapper
