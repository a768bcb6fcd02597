// A probe module driven by our host, for the framework tests.
#pragma once

#include <gtest/gtest.h>

#include "host/host.h"
#include "tests/se_sdk/probe_module.h"

inline probe::ProbeModule& ModuleOf(sehost::Host& host) {
  return *static_cast<probe::ProbeModule*>(host.Descriptor()->object);
}

class ProbeTest : public ::testing::Test {
 protected:
  probe::ProbeModule& Module() { return ModuleOf(host); }
  std::vector<probe::Call> TakeCalls() {
    std::vector<probe::Call> calls;
    calls.swap(Module().calls);
    return calls;
  }
  sehost::Host host{&probe::ProbeMain};
};
