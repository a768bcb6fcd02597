/*
 * Sends the text of each report to one process-wide hook, which can be swapped while other threads
 * report.
 */
#include "se_sdk/se_contract.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

void DefaultReport(const char* expression) {
#if defined(_WIN32)
  OutputDebugStringA("SE module: host broke the contract: ");
  OutputDebugStringA(expression);
  OutputDebugStringA("\n");
#else
  std::fprintf(stderr, "SE module: host broke the contract: %s\n", expression);
#endif
}

// Modules on several threads may report at once; the hook itself is shared.
std::atomic<SeReportHook> g_hook{&DefaultReport};

}  // namespace

SeReportHook SeSetReportHook(SeReportHook hook) noexcept {
  // Null is replaced before the exchange, so g_hook never holds null and reports call it untested.
  return g_hook.exchange(hook ? hook : &DefaultReport);
}

void SeReportBrokenContract(const char* expression) noexcept {
  // A report racing with a swap may still call the previous hook, so that one must stay callable.
  g_hook.load(std::memory_order_relaxed)(expression);
}
