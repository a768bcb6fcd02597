// A host whose module's requests pass an observer first (sehost::Host with an
// observer), under the names the rule parser's fuzzer knows it by.
#pragma once

#include <memory>

#include "host/host.h"

namespace validator {

using RequestObserver = sehost::RequestObserver;

// A host whose module talks to `observer` first. `entry` is the module's `main`.
inline std::unique_ptr<sehost::Host> MakeTappedHost(SeModuleMain entry, RequestObserver* observer) {
  return std::make_unique<sehost::Host>(entry, observer);
}
// Closes the host's module; the observer sees its requests until it is closed.
inline int32_t CloseTappedHost(sehost::Host& host) { return host.Close(); }

}  // namespace validator
