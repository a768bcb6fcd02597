#include "validator/request_tap.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace validator {
namespace {

// `main` gets no argument to tell instances apart, so the entry to wrap and the
// observer travel through the creating thread.
thread_local SeModuleMain t_entry = nullptr;
thread_local RequestObserver* t_observer = nullptr;
std::atomic<HostCallback> g_hostCallback{nullptr};

std::mutex g_lock;
std::unordered_map<const SEModDescriptor*, RequestObserver*>& Observers() {
  static std::unordered_map<const SEModDescriptor*, RequestObserver*> observers;
  return observers;
}

RequestObserver* Find(const SEModDescriptor* descriptor) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = Observers().find(descriptor);
  return it == Observers().end() ? nullptr : it->second;
}

int32_t SE_CALL TapCallback(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                            int32_t value, void* ptr, float option) {
  if (RequestObserver* observer = Find(descriptor)) {
    if (observer->OnRequest(descriptor, opcode, index, value, ptr)) return 0;
  }
  const HostCallback host = g_hostCallback.load();
  return host ? host(descriptor, opcode, index, value, ptr, option) : 0;
}

SEModDescriptor* SE_CALL TapEntry(HostCallback callback) {
  g_hostCallback.store(callback);  // our host's one static callback, the same for all
  SEModDescriptor* descriptor = t_entry(&TapCallback);
  if (descriptor) {
    std::lock_guard<std::mutex> lock(g_lock);
    Observers()[descriptor] = t_observer;
  }
  return descriptor;
}

}  // namespace

std::unique_ptr<sehost::Host> MakeTappedHost(SeModuleMain entry, RequestObserver* observer) {
  t_entry = entry;
  t_observer = observer;
  return std::make_unique<sehost::Host>(&TapEntry);
}

int32_t CloseTappedHost(sehost::Host& host) {
  SEModDescriptor* descriptor = host.Descriptor();
  const int32_t answer = host.Close();
  // Only now: a module may still ask the host something while it closes.
  std::lock_guard<std::mutex> lock(g_lock);
  Observers().erase(descriptor);
  return answer;
}

}  // namespace validator
