/*
 * Puts a fault switch in front of the non-throwing forms of operator new. Both forms ask the same
 * counters first, and a call that is not told to fail goes on to the throwing form, whose
 * exception becomes a null result.
 */
#include "tests/support/allocation_faults.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace allocation_faults {
namespace {
std::atomic<int> g_skip{0};
std::atomic<int> g_fail{0};
std::atomic<long> g_count{0};

// Skips are used up before failures: after FailNext(2, 1) the first call succeeds, the next two
// fail and the fourth succeeds. Failed calls are counted too.
bool ShouldFail() {
  g_count.fetch_add(1, std::memory_order_relaxed);
  if (g_skip.load() > 0) {
    g_skip.fetch_sub(1);
    return false;
  }
  if (g_fail.load() > 0) {
    g_fail.fetch_sub(1);
    return true;
  }
  return false;
}
}  // namespace

void FailNext(int count, int skip) {
  g_skip = skip;
  g_fail = count;
}
void Reset() {
  g_skip = 0;
  g_fail = 0;
  g_count = 0;
}
long Count() { return g_count.load(); }

}  // namespace allocation_faults

// The throwing forms stay as they are, so that delete always matches.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (allocation_faults::ShouldFail()) return nullptr;
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (allocation_faults::ShouldFail()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}
