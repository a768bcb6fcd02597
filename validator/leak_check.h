// A leak check in the middle of a run, where LeakSanitizer is present, so that a
// leak is pinned to the fault-injection run that caused it.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SE_VALIDATOR_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SE_VALIDATOR_LSAN 1
#endif

#if SE_VALIDATOR_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace validator {

// True when memory is lost (LeakSanitizer has printed where it was allocated).
inline bool LeaksFound() {
#if SE_VALIDATOR_LSAN
  return __lsan_do_recoverable_leak_check() != 0;
#else
  return false;
#endif
}

}  // namespace validator
