// The base class of every module: the host's view of it (descriptor and
// dispatcher), its pins, its time-ordered event queue and the block loop.
//
// Threads: the host calls one module from one thread at a time. Everything here
// runs on that thread; nothing takes a lock, and the block loop allocates nothing
// once the queue has reached its largest size. Each virtual operation below
// carries its contract as a tag (the tag set is listed in se_sdk/README.md),
// and says in prose where there is more to it, with its default.
#pragma once

#include <cstdint>
#include <new>

#include "se_sdk/se_abi.h"
#include "se_sdk/se_pin.h"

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

  // Virtual operations, in the order of their slots. The slot order is part of
  // the binary interface that modules are built against: add a virtual only
  // after the last one, never between, and never reorder them.
  // tests/se_sdk/virtual_slots_test.cpp fails when the order changes.
  //
  // Each carries its contract as a tag (the tags are listed in se_sdk/README.md),
  // says what calls it where that matters, and what the default does. The host
  // calls one module from one thread at a time, so none of these runs while
  // another does. Nothing here may throw.

  // [audio-thread, no-alloc] After a pin-update event has stored the pin's new
  // value, with the new status, inside ProcessBlock. Default: nothing.
  virtual void OnPinUpdate(SEPin* pin) noexcept;
  // [control-thread, may-allocate] Opcode 1, after Close; releases memory, so
  // not real time. Default: releases the queued events and the pin array.
  virtual ~SEModule_base();
  // [audio-thread, no-alloc] One host block, from the process entry; no
  // system calls either (the queue's records are allocated when events are
  // added, not here). Default: the block loop, cut at each due event
  // (se_event_queue.cpp).
  virtual void ProcessBlock(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  // [any-thread] Every dispatcher call, on the thread of that call. Opcodes 7
  // and 8 may come from the audio thread, just ahead of the audio, so the path
  // to them must not block or allocate beyond the event record; the other
  // opcodes come from the control thread. Default: the opcode switch; unknown
  // opcodes are reported and answered 0.
  virtual int32_t Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr,
                           float option) noexcept;
  // [control-thread, may-allocate] Opcode 0, once. Allocates the pin array and
  // makes requests 3 and 14, which the host may answer slowly.
  // Default: takes the host's clock (moving events queued before Open up to
  // it, as Resume does), then builds the pins.
  virtual void Open() noexcept;
  // [control-thread, may-allocate] Opcode 1, just before the object is
  // destroyed; may block. Default: nothing.
  virtual void Close() noexcept;
  // [any-thread] Called by nothing in the framework; a slot kept for the
  // binary interface. Default: nothing.
  virtual void ReservedHook() noexcept;
  // [control-thread, may-allocate] Opcode 2; should not block.
  // Default: stores the rate.
  virtual void SetSampleRate(float rate) noexcept;
  // [control-thread, may-allocate] Opcode 3; should not block.
  // Default: stores the size.
  virtual void SetBlockSize(int32_t size) noexcept;
  // [any-thread] From whichever of the module's calls asks.
  // Default: the rate last set, 44100 at construction.
  virtual float SampleRate() noexcept;
  // [any-thread] As SampleRate. Default: the size last set, 1024 at construction.
  virtual int32_t BlockSize() noexcept;
  // [audio-thread, no-alloc] One due event, unlinked from the queue, from
  // ProcessBlock. Default: a pin update goes to the pin's Update, a MIDI event
  // to OnMidiMessage, a deferred call runs once and its record is freed;
  // unknown kinds do nothing.
  virtual void HandleEvent(SeEvent* e) noexcept;
  // [control-thread, may-allocate] Opcode 9; may block, but must not allocate
  // what the host keeps (the texts live as long as the module).
  // Default: writes nothing, false.
  virtual bool GetModuleProperties(SEModuleProperties* properties) noexcept;
  // [control-thread, may-allocate] Opcode 6, and Open while it builds the
  // pins; as GetModuleProperties. Modules answer from their pin table
  // (se_pin_declaration.h). Default: writes nothing, false (no pins).
  virtual bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept;
  // [control-thread, may-allocate] Opcode 5; may block. Default: writes nothing, false.
  virtual bool OptionalQuery5(void* record) noexcept;
  // [control-thread, may-allocate] Opcode 4; may block. Default: writes nothing, false.
  virtual bool OptionalQuery4(void* record) noexcept;
  // [any-thread] Opcode 8, when processing starts again after a pause, often
  // from the audio thread; makes request 3. Default: re-reads the host's clock
  // and moves overdue events up to it.
  virtual void Resume() noexcept;
  // [audio-thread, no-alloc] Each MIDI event, from HandleEvent at the event's
  // sample. Default: nothing.
  virtual void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept;

  // [any-thread] Passes a request to the host; answers 0 when the host gave no callback.
  // Inline, as GetPin: both lie on the path of every message a module sends.
  int32_t CallHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float option) noexcept {
    if (!m_hostCallback) return 0;
    return m_hostCallback(&m_descriptor, opcode, index, value, ptr, option);
  }

  // [any-thread] Queues a copy of the host's event in time order, from opcode 7.
  // It allocates a record only while the queue grows past its largest size so
  // far; handled records are reused. Drops the event when no record can be had.
  void AddEvent(const SeEvent* p_event) noexcept;

  // [any-thread] The pin with that index, or null (reported) before Open or beyond the pin array.
  SEPin* GetPin(int32_t index) noexcept {
    // Inline: modules look their output pin up for every message they send.
    if (m_pins && static_cast<uint32_t>(index) < static_cast<uint32_t>(m_pinCount)) {
      return &m_pins[index];
    }
    // Null here, not from the report, so that a caller's path past the test
    // keeps nothing alive across the call.
    ReportMissingPin(index);
    return nullptr;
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
  // Open and Resume: the clock from host request 3, overdue events moved up to it.
  void TakeHostClock() noexcept;
  void ReleasePins() noexcept;
  void ReportMissingPin(int32_t index) noexcept;  // why GetPin has no pin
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
  int32_t m_pinCount = 0;  // entries of m_pins
  bool m_isOpen = false;
  // End of the empty block in progress. A member, not a local, so that only
  // `this` lives across the routine call and the block's entry saves one register.
  uint32_t m_blockEnd = 0;
  SeEvent* m_lastEvent = nullptr;    // queue tail: most events arrive in time order
  SeEvent* m_spareEvents = nullptr;  // handled records, reused before allocating
};

int32_t SEPin::SendMidi(uint32_t time, PackedMidi message) noexcept {
  void* timeArgument = reinterpret_cast<void*>(static_cast<uintptr_t>(time));
  return m_module->CallHost(kHostSendMidi, m_index, message, timeArgument, 0.0f);
}

// `main` of a deliverable: one new module per call, or null when it cannot be made.
template <class ModuleT>
SEModDescriptor* SeCreateModule(HostCallback callback) noexcept {
  SEModule_base* module = new (std::nothrow) ModuleT(callback);
  return module ? module->Descriptor() : nullptr;
}
