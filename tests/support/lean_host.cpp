/*
 * Drives one module through its descriptor and answers the requests the module makes in return.
 * Those requests reach a plain C function that is given only the descriptor, so a static table
 * leads from the descriptor to its LeanHost; the constructor fills the entry and the destructor
 * clears it. Open records the variables of the pins, and text requests are answered through these,
 * so it has to run before them.
 */
#include "tests/support/lean_host.h"

#include <cstdlib>

namespace lean {
namespace {

// The callback names the module only by its descriptor. A few hosts live at
// once at most, so a fixed table and a scan are enough, and never allocate.
constexpr int kMaxHosts = 8;
struct Binding {
  const SEModDescriptor* descriptor;
  LeanHost* host;
};
Binding g_bindings[kMaxHosts] = {};

void Bind(const SEModDescriptor* descriptor, LeanHost* host) {
  for (Binding& b : g_bindings) {
    if (b.descriptor == nullptr) {
      b = {descriptor, host};
      return;
    }
  }
  std::abort();  // more hosts alive than a measurement needs
}

void Unbind(const SEModDescriptor* descriptor) {
  for (Binding& b : g_bindings) {
    if (b.descriptor == descriptor) b = {nullptr, nullptr};
  }
}

LeanHost* HostOf(const SEModDescriptor* descriptor) {
  for (const Binding& b : g_bindings) {
    if (b.descriptor == descriptor) return b.host;
  }
  return nullptr;
}

}  // namespace

// The trailing parentheses zero the buffer, so the inputs start silent. Binding needs the
// descriptor that the entry returns, so a callback made during the entry call finds no host and
// gets 0.
LeanHost::LeanHost(SeModuleMain entry) : m_audio(new float[kMaxPins * kMaxFrames]()) {
  m_descriptor = entry(&lean_host_callback);
  if (!m_descriptor) std::abort();
  Bind(m_descriptor, this);
}

LeanHost::~LeanHost() {
  // The close goes out while the binding and the audio buffer still exist, so that the module can
  // still call back and its audio pointers stay valid.
  Dispatch(kOpClose);
  Unbind(m_descriptor);
  delete[] m_audio;
}

void LeanHost::Open() {
  // The member itself is the loop counter: a module that answers 0 for index 5 leaves it at 5, the
  // number of pins found. The loop stops at kMaxPins at the latest.
  for (m_declaredPins = 0; m_declaredPins < kMaxPins; ++m_declaredPins) {
    SEPinProperties properties{};
    if (!Dispatch(kOpGetPinProperties, m_declaredPins, 0, &properties)) break;
    m_variables[m_declaredPins] = properties.variable;
    if (properties.dataType == kAudio && properties.variable) {
      *static_cast<float**>(properties.variable) = Audio(m_declaredPins);
    }
  }
  Dispatch(kOpOpen);
}

int32_t LeanHost::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr, float option) {
  return m_descriptor->dispatcher(m_descriptor, opcode, index, value, ptr, option);
}

void LeanHost::AddEvent(uint32_t time, int32_t kind, int32_t int1, int32_t int2, intptr_t data) {
  // The event lives in this stack frame and is gone once the call returns.
  SeEvent event{time, kind, int1, int2, data, nullptr};
  Dispatch(kOpAddEvent, 0, 0, &event);
}

void LeanHost::PinUpdate(uint32_t time, int32_t pin, int32_t status, int32_t value) {
  AddEvent(time, kPinUpdateEvent, status, value, pin);
}

void LeanHost::Midi(uint32_t time, PackedMidi message) {
  AddEvent(time, kMidiEvent, message, 0, 0);
}

// Only the pointer is kept, so the text must live as long as the module may read it.
void LeanHost::SetText(int32_t slot, const char* text) { m_texts[slot] = text; }

void LeanHost::Process(int32_t sampleFrames, int32_t bufferOffset) {
  m_descriptor->process(m_descriptor, bufferOffset, sampleFrames);
  // The clock moves after the call, so a module that asks for it during the block gets the time at
  // which the block began.
  m_clock += static_cast<uint32_t>(sampleFrames);
}

int32_t LeanHost::Answer(int32_t opcode, int32_t index, int32_t value, void* ptr) {
  switch (opcode) {
    case kHostRefreshText: {
      // Further pins share the variable of the last declared one.
      const int32_t pin = index < m_declaredPins ? index : m_declaredPins - 1;
      // With 5 declared pins, index 7 writes through the variable of pin 4. With none declared,
      // pin is -1 and nothing is written.
      if (pin >= 0 && m_variables[pin] && value >= 0 && value < kMaxTexts) {
        *static_cast<const char**>(m_variables[pin]) = m_texts[value];
      }
      return 0;
    }
    case kHostSampleClock:
      return static_cast<int32_t>(m_clock);
    case kHostSendMidi:
      // The log stops at 64 entries while the count goes on.
      if (m_counters.sends < 64) m_counters.sentLog[m_counters.sends] = value;
      ++m_counters.sends;
      m_counters.lastSent = value;
      m_counters.lastSentPin = index;
      // The pointer argument carries the send time as a number, not an address.
      m_counters.lastSentTime = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
      return 0;
    case kHostSleep:
      ++m_counters.sleeps;
      return 0;
    default:  // the pin count included: as many pins as the module declares
      return 0;
  }
}

}  // namespace lean

extern "C" int32_t SE_CALL lean_host_callback(SEModDescriptor* descriptor, int32_t opcode,
                                              int32_t index, int32_t value, void* ptr, float) {
  lean::LeanHost* host = lean::HostOf(descriptor);
  return host ? host->Answer(opcode, index, value, ptr) : 0;
}
