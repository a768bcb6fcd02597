// The ways a host breaks its side of the contract (or, with an unmasked x87
// control word, makes a legal call harder), one row each: the random runs draw
// their broken calls from this table. A new one is a row here, made of a call
// kind of host_call.h, or carrying itself: a call of kind kFault that the row
// describes and makes on the instance (FaultCall).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "validator/checked_instance.h"
#include "validator/choices.h"
#include "validator/host_call.h"

namespace validator {

enum class FaultWhen { kBeforeOpen, kOnceOpen, kEither };

struct HostFault {
  const char* name;
  FaultWhen when;  // the instance states it is made in
  int weight;      // how often, against the other rows of the same state
  bool reported;   // by the framework as a broken promise; else only the checks see it
  HostCall (*make)(Choices& choices, const CheckedInstance& instance);
  // For a fault that carries itself, what a call's line says after "#instance "
  // and what the call does; null for one made of a call kind.
  std::string (*describe)(const HostCall& call) = nullptr;
  std::optional<Finding> (*carry)(FaultCall& instance, const HostCall& call) = nullptr;
};

const std::vector<HostFault>& HostFaults();

// One of the rows made for `instance` in its state, drawn by weight.
HostCall BrokenCall(Choices& choices, const CheckedInstance& instance);

}  // namespace validator
