// The base class of every module: the host's view of it (descriptor and
// dispatcher), its pins, its time-ordered event queue and the block loop.
//
// Threads: the host calls one module from one thread at a time. Everything here
// runs on that thread; nothing takes a lock, and the block loop allocates nothing.
#pragma once

#include <cstdint>
#include <new>

#include "se_abi.h"
#include "se_pin.h"

class SEModule_base;

// A module's per-stretch audio work. May name a virtual routine of a derived class.
typedef void (SEModule_base::*ProcessRoutine)(int32_t bufferOffset, int32_t sampleFrames) noexcept;

// Which index a pin reports when the host has more pins than the module declares.
enum class SeFurtherPins {
  kLastDeclaredIndex,  // a second instance of the last declared pin
  kOwnPosition,        // its own position in the pin array
};

class SEModule_base {
 public:
  explicit SEModule_base(HostCallback callback,
                         SeFurtherPins furtherPins = SeFurtherPins::kOwnPosition) noexcept;
  SEModule_base(const SEModule_base&) = delete;
  SEModule_base& operator=(const SEModule_base&) = delete;

  // Virtual operations, in the order of their slots.
  virtual void OnPinUpdate(SEPin* pin) noexcept;
  virtual ~SEModule_base();
  virtual void ProcessBlock(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  virtual int32_t Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr,
                           float option) noexcept;
  virtual void Open() noexcept;
  virtual void Close() noexcept;
  virtual void ReservedHook() noexcept;
  virtual void SetSampleRate(float rate) noexcept;
  virtual void SetBlockSize(int32_t size) noexcept;
  virtual float SampleRate() noexcept;
  virtual int32_t BlockSize() noexcept;
  virtual void HandleEvent(SeEvent* e) noexcept;
  virtual bool GetModuleProperties(SEModuleProperties* properties) noexcept;
  virtual bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept;
  virtual bool OptionalQuery5(void* record) noexcept;
  virtual bool OptionalQuery4(void* record) noexcept;
  virtual void Resume() noexcept;
  virtual void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept;

  // Passes a request to the host; answers 0 when the host gave no callback.
  // Inline, as GetPin: both lie on the path of every message a module sends.
  int32_t CallHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float option) noexcept {
    if (!m_hostCallback) return 0;
    return m_hostCallback(&m_descriptor, opcode, index, value, ptr, option);
  }

  // Queues a copy of the host's event in time order. Drops it when no record can be had.
  void AddEvent(const SeEvent* p_event) noexcept;

  // The pin with that index, or null (reported) before Open or beyond the pin array.
  SEPin* GetPin(int32_t index) noexcept {
    // Inline: modules look their output pin up for every message they send.
    if (m_pins && static_cast<uint32_t>(index) < static_cast<uint32_t>(m_pinCount)) {
      return &m_pins[index];
    }
    return MissingPin(index);
  }
  int32_t PinCount() const noexcept { return m_pinCount; }

  uint32_t SampleClock() const noexcept { return m_sampleClock; }
  SEModDescriptor* Descriptor() noexcept { return &m_descriptor; }
  bool EventsQueued() const noexcept { return m_events != nullptr; }

 protected:
  void SetProcessRoutine(ProcessRoutine routine) noexcept { m_processRoutine = routine; }
  void DoNothing(int32_t bufferOffset, int32_t sampleFrames) noexcept;

  HostCallback m_hostCallback;
  SEModDescriptor m_descriptor;
  float m_sampleRate;
  int32_t m_blockSize;
  SEPin* m_pins;
  uint32_t m_sampleClock;
  ProcessRoutine m_processRoutine;
  SeEvent* m_events;

 private:
  void BuildPins() noexcept;
  void ReleasePins() noexcept;
  SEPin* MissingPin(int32_t index) noexcept;  // reports why GetPin has no pin, and gives null
  // The block loop once an event is queued; kept apart so that the empty block stays lean.
  __attribute__((noinline)) void ProcessBlockWithEvents(int32_t bufferOffset,
                                                        int32_t sampleFrames) noexcept;
  SeEvent* TakeEventRecord() noexcept;
  void RecycleEventRecord(SeEvent* e) noexcept;
  void ReleaseEvents() noexcept;

  static int32_t SE_CALL DispatcherEntry(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                                         int32_t value, void* ptr, float option);
  static void SE_CALL ProcessEntry(SEModDescriptor* descriptor, int32_t bufferOffset,
                                   int32_t sampleFrames);

  const SeFurtherPins m_furtherPins;
  int32_t m_pinCount = 0;          // entries of m_pins
  bool m_isOpen = false;
  // End of the empty block in progress. A member, not a local, so that only
  // `this` lives across the routine call and the block's entry saves one register.
  uint32_t m_blockEnd = 0;
  SeEvent* m_lastEvent = nullptr;  // queue tail: most events arrive in time order
  SeEvent* m_spareEvents = nullptr;  // handled records, reused before allocating
};

// `main` of a deliverable: one new module per call, or null when it cannot be made.
template <class ModuleT>
SEModDescriptor* SeCreateModule(HostCallback callback) noexcept {
  SEModule_base* module = new (std::nothrow) ModuleT(callback);
  return module ? module->Descriptor() : nullptr;
}
