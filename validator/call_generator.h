// Picks the next host call for one of several instances: every call the host
// contract allows, in any order, and now and then one that breaks it.
#pragma once

#include <memory>
#include <vector>

#include "validator/checked_instance.h"
#include "validator/choices.h"
#include "validator/host_call.h"

namespace validator {

HostCall NextCall(Choices& choices, std::vector<std::unique_ptr<CheckedInstance>>& instances);

}  // namespace validator
