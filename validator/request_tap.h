// Stands between a module and our host: every request the module makes passes
// an observer first, on the module's own thread, while the module is still
// inside the call. That is where "no sleep while an event is queued" can be
// seen, and where a fuzzer can hand the module a text of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host.h"

namespace validator {

class RequestObserver {
 public:
  virtual ~RequestObserver() = default;
  // True when the observer has answered the request itself (with 0); the host
  // then never sees it.
  virtual bool OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t index, int32_t value,
                         void* ptr) = 0;
};

// A host whose module talks to `observer` first. `entry` is the module's `main`.
std::unique_ptr<sehost::Host> MakeTappedHost(SeModuleMain entry, RequestObserver* observer);
// Closes the host's module and forgets its observer.
int32_t CloseTappedHost(sehost::Host& host);

}  // namespace validator
