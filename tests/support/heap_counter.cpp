/*
 * Counts allocations and releases in process-wide atomics while a flag is on. Under
 * AddressSanitizer the runtime's hooks feed the counters; in other builds the replaced operators
 * do, through four helpers that count and then call the C heap. Code to be measured runs between
 * Start and Stop. Calls from other threads are counted as well, and a second Start discards what
 * the first had counted.
 */
#include "tests/support/heap_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// Exported by the sanitizer runtime; GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace heap_counter {
namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<long> g_releases{0};

void CountAllocation() {
  if (g_counting.load(std::memory_order_relaxed))
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
void CountRelease() {
  if (g_counting.load(std::memory_order_relaxed))
    g_releases.fetch_add(1, std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)
void MallocHook(const volatile void*, std::size_t) { CountAllocation(); }
void FreeHook(const volatile void*) { CountRelease(); }

// Installed before main, so that no heap call of a test escapes it.
[[maybe_unused]] const int g_hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks(&MallocHook, &FreeHook);
#endif

}  // namespace

void Start() {
  // The counts are cleared before the flag goes up, so that nothing counted in this run is wiped
  // again.
  g_allocations = 0;
  g_releases = 0;
  g_counting = true;
}

Calls Stop() {
  // Counting ends before the counts are read, so both numbers cover the same stretch and the
  // caller's handling of them stays out.
  g_counting = false;
  return {g_allocations.load(), g_releases.load()};
}

}  // namespace heap_counter

#if !defined(__SANITIZE_ADDRESS__)
// Every form of operator new and delete, counted and passed to the C heap.
namespace {

// The request is counted even when malloc then fails. A size of 0 becomes 1, because operator new
// must give a non-null pointer for it, while malloc(0) may return null.
void* Allocate(std::size_t size) {
  heap_counter::CountAllocation();
  return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  heap_counter::CountAllocation();
  const std::size_t a = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
  return _aligned_malloc(size ? size : 1, a);
#else
  // The size is rounded up to a multiple of the alignment: with a = 32, a size of 40 becomes (40 +
  // 31) / 32 * 32 = 64. A size of 0 would round to 0, so it gets one whole alignment unit instead.
  return std::aligned_alloc(a, (size + a - 1) / a * a + (size ? 0 : a));
#endif
}

void Release(void* p) {
  // Deleting null is legal and frees nothing. Counting it would make the releases outnumber the
  // allocations.
  if (!p) return;
  heap_counter::CountRelease();
  std::free(p);
}

// Memory from _aligned_malloc must go back through _aligned_free, so aligned blocks need a release
// path of their own.
void ReleaseAligned(void* p) {
  if (!p) return;
  heap_counter::CountRelease();
#if defined(_WIN32)
  _aligned_free(p);
#else
  std::free(p);
#endif
}

}  // namespace

// The throwing forms turn a null from the helper into bad_alloc; the nothrow forms below hand the
// null on.
void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = AllocateAligned(size, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
  if (void* p = AllocateAligned(size, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

// The deletes are replaced together with the news, since these blocks come straight from the C
// heap and have to return there. The size arguments go unused because free does not need them.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ReleaseAligned(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  ReleaseAligned(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  ReleaseAligned(p);
}
#endif
