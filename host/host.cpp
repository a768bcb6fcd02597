#include "host/host.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <unordered_map>

#include "host/midi_hex.h"

namespace sehost {
namespace {

// The callback names the module only by its descriptor; this finds its host.
// It is the one such table: an observer of a host's requests is found through
// its host.
std::mutex g_registryLock;
std::unordered_map<const SEModDescriptor*, Host*>& Registry() {
  static std::unordered_map<const SEModDescriptor*, Host*> registry;
  return registry;
}

// Counts the registry's changes, so that each thread may keep the host it
// found last: a module calls back millions of times in a sweep, always with
// the same descriptor, and a lock and a lookup each time cost more than the
// module's own work. A changed count (a host made or closed) drops the copy.
std::atomic<uint64_t> g_registryChanges{0};

struct LastFound {
  const SEModDescriptor* descriptor = nullptr;
  Host* host = nullptr;
  uint64_t changes = 0;
};
thread_local LastFound t_lastFound;

void Register(const SEModDescriptor* descriptor, Host* host) {
  std::lock_guard<std::mutex> lock(g_registryLock);
  if (host) {
    Registry()[descriptor] = host;
  } else {
    Registry().erase(descriptor);
  }
  g_registryChanges.fetch_add(1, std::memory_order_release);
}

Host* FindHost(const SEModDescriptor* descriptor) {
  const uint64_t changes = g_registryChanges.load(std::memory_order_acquire);
  LastFound& last = t_lastFound;
  if (last.descriptor == descriptor && last.changes == changes) return last.host;
  std::lock_guard<std::mutex> lock(g_registryLock);
  auto it = Registry().find(descriptor);
  Host* host = it == Registry().end() ? nullptr : it->second;
  last = {descriptor, host, g_registryChanges.load(std::memory_order_relaxed)};
  return host;
}

}  // namespace

Host::Host(SeModuleMain entry, bool withCallback) {
  m_descriptor = entry(withCallback ? &Host::Callback : nullptr);
  if (m_descriptor) Register(m_descriptor, this);
}

Host::Host(SeModuleMain entry, RequestObserver* observer) : Host(entry) {
  // Requests made inside `main` itself find no host yet, observed or not.
  m_observer = observer;
}

Host::~Host() { Close(); }

void Host::SetMaxFrames(int32_t frames) {
  m_maxFrames = frames;
  // Pins that are no audio pins keep no buffer.
  for (auto& buffer : m_audio) {
    if (!buffer.empty()) buffer.resize(static_cast<size_t>(frames));
  }
}

int32_t Host::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float option) {
  return m_descriptor->dispatcher(m_descriptor, opcode, index, value, ptr, option);
}

void Host::Open() {
  LearnPins();
  Dispatch(kOpOpen);
}

int32_t Host::Close() {
  if (!m_descriptor) return 0;
  const int32_t answer = Dispatch(kOpClose);
  Register(m_descriptor, nullptr);
  m_descriptor = nullptr;
  return answer;
}

bool Host::ModuleProperties(SEModuleProperties* properties) {
  return Dispatch(kOpGetModuleProperties, 0, 0, properties) == 1;
}

bool Host::PinProperties(int32_t index, SEPinProperties* properties) {
  return Dispatch(kOpGetPinProperties, index, 0, properties) == 1;
}

void Host::LearnPins() {
  m_pins.clear();
  for (int32_t i = 0;; ++i) {
    SEPinProperties properties{};
    if (!PinProperties(i, &properties)) break;
    m_pins.push_back(properties);
  }
  m_audio.assign(m_pins.size(), {});
  for (size_t i = 0; i < m_pins.size(); ++i) {
    if (m_pins[i].dataType == kAudio) m_audio[i].assign(static_cast<size_t>(m_maxFrames), 0.0f);
  }
}

void* Host::VariableOf(int32_t pin) const {
  if (pin < 0 || m_pins.empty()) return nullptr;
  // Further pins share the variable of the last declared one.
  const size_t i =
      static_cast<size_t>(pin) < m_pins.size() ? static_cast<size_t>(pin) : m_pins.size() - 1;
  return m_pins[i].variable;
}

void Host::AddEvent(uint32_t time, int32_t kind, int32_t int1, int32_t int2, intptr_t data) {
  SeEvent event{};
  event.time_stamp = time;
  event.kind = kind;
  event.int1 = int1;
  event.int2 = int2;
  event.data = data;
  event.next = nullptr;
  Dispatch(kOpAddEvent, 0, 0, &event);
  event = SeEvent{};  // the module must have kept its own copy
}

void Host::PinUpdate(uint32_t time, int32_t pin, int32_t status, int32_t value) {
  AddEvent(time, kPinUpdateEvent, status, value, pin);
}

void Host::Text(uint32_t time, int32_t pin, const std::string& text, int32_t status) {
  // The update's value names the text, so request 2 brings exactly this one in.
  m_texts.push_back(text);
  PinUpdate(time, pin, status, static_cast<int32_t>(m_texts.size() - 1));
}

void Host::Midi(uint32_t time, PackedMidi message, int32_t value) {
  AddEvent(time, kMidiEvent, message, value, 0);
}

void Host::DeferredCall(uint32_t time, void(SE_CALL* routine)(void*), void* userData) {
  auto* call = static_cast<SeDeferredCall*>(std::malloc(sizeof(SeDeferredCall)));
  call->userData = userData;
  call->routine = routine;
  AddEvent(time, kCallEvent, 0, 0, reinterpret_cast<intptr_t>(call));
}

std::vector<float>& Host::Audio(int32_t pin) {
  if (static_cast<size_t>(pin) >= m_audio.size()) m_audio.resize(static_cast<size_t>(pin) + 1);
  auto& buffer = m_audio[static_cast<size_t>(pin)];
  if (buffer.empty()) buffer.assign(static_cast<size_t>(m_maxFrames), 0.0f);
  return buffer;
}

void Host::Process(int32_t sampleFrames, int32_t bufferOffset) {
  for (size_t i = 0; i < m_pins.size(); ++i) {
    if (m_pins[i].dataType == kAudio && m_pins[i].variable) {
      *static_cast<float**>(m_pins[i].variable) = m_audio[i].data();
    }
  }
  m_descriptor->process(m_descriptor, bufferOffset, sampleFrames);
  if (sampleFrames > 0) m_clock += static_cast<uint32_t>(sampleFrames);
}

std::ostream& operator<<(std::ostream& out, const SentMidi& sent) {
  return out << sent.time << " pin " << sent.pin << ": " << MidiHex(sent.message);
}

std::vector<SentMidi> Host::Sent() const {
  std::vector<SentMidi> sent;
  for (const auto& r : m_requests) {
    if (r.opcode == kHostSendMidi)
      sent.push_back({static_cast<uint32_t>(r.pointer), r.index, r.value});
  }
  return sent;
}

int Host::SleepRequests() const {
  int count = 0;
  for (const auto& r : m_requests) count += r.opcode == kHostSleep;
  return count;
}

int32_t SE_CALL Host::Callback(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                               int32_t value, void* ptr, float option) {
  Host* host = FindHost(descriptor);
  if (!host) return 0;
  if (host->m_observer && host->m_observer->OnRequest(descriptor, opcode, index, value, ptr))
    return 0;
  return host->Answer(opcode, index, value, ptr, option);
}

int32_t Host::Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float option) {
  m_requests.push_back({opcode, index, value, reinterpret_cast<uintptr_t>(ptr), option});
  switch (opcode) {
    case kHostRefreshText: {
      void* variable = VariableOf(index);
      if (variable && value >= 0 && static_cast<size_t>(value) < m_texts.size()) {
        *static_cast<const char**>(variable) = m_texts[static_cast<size_t>(value)].c_str();
      }
      return 0;
    }
    case kHostSampleClock:
      return static_cast<int32_t>(m_clock);
    case kHostPinCount:
      return m_pinCount;
    default:
      return 0;
  }
}

}  // namespace sehost
