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

// The plan for `rule`; a cleared rule gets one too, though it never fires.
RulePlan PlanRule(const MappingRule& rule) noexcept;

}  // namespace mapper
