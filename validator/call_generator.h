// Picks the next host call for one of several instances: every call the host
// contract allows, in any order, and now and then one that breaks it.
#pragma once

#include <memory>
#include <vector>

#include "validator/checked_instance.h"
#include "validator/choices.h"
#include "validator/host_call.h"

namespace validator {

// Where a new instance's host clock starts.
enum class ClockStart {
  kLow,       // 0 or anywhere below 2^31; recreated before the clock nears the wrap
  kNearWrap,  // within 2^16 samples before the wrap, so that most runs cross it
};

HostCall NextCall(Choices& choices, std::vector<std::unique_ptr<CheckedInstance>>& instances,
                  ClockStart start = ClockStart::kLow);

}  // namespace validator
