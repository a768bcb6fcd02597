// A host for measurements and for the steady-state tests: it answers a module's
// requests from fixed storage and keeps only counters, so that driving a module
// through it allocates nothing once the module is open, and its own share of
// every block is a handful of instructions.
#pragma once

#include <cstdint>

#include "se_sdk/se_abi.h"

// The host callback. A plain C name, so that the instruction counter can leave
// its body out of the module's cost by name.
extern "C" int32_t SE_CALL lean_host_callback(SEModDescriptor* descriptor, int32_t opcode,
                                              int32_t index, int32_t value, void* ptr,
                                              float option);

namespace lean {

inline constexpr int kMaxPins = 16;
inline constexpr int kMaxFrames = 4096;
inline constexpr int kMaxTexts = 16;

// What the module asked of the host since the last ResetCounters.
struct HostCounters {
  int32_t sends = 0;
  PackedMidi lastSent = 0;
  uint32_t lastSentTime = 0;
  int32_t lastSentPin = -1;
  int32_t sleeps = 0;
  PackedMidi sentLog[64] = {};  // the first 64 messages sent, in order
};

class LeanHost {
 public:
  // Calls the module's `main` with lean_host_callback; a null entry result aborts.
  explicit LeanHost(SeModuleMain entry);
  LeanHost(const LeanHost&) = delete;
  LeanHost& operator=(const LeanHost&) = delete;
  ~LeanHost();  // closes the module

  SEModDescriptor* Descriptor() const { return m_descriptor; }

  // Learns the pins' variables, binds the audio buffers to them, then opens.
  void Open();
  int32_t Dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                   float option = 0.0f);

  void AddEvent(uint32_t time, int32_t kind, int32_t int1, int32_t int2, intptr_t data);
  void PinUpdate(uint32_t time, int32_t pin, int32_t status, int32_t value);
  void Midi(uint32_t time, PackedMidi message);
  // Text number `slot` is what request 2 hands out for an update whose value is `slot`.
  void SetText(int32_t slot, const char* text);

  // The input samples of an Audio pin (kMaxFrames of them), bound by Open.
  float* Audio(int32_t pin) { return m_audio + pin * kMaxFrames; }

  // One process call; the host clock moves on by the frames.
  void Process(int32_t sampleFrames, int32_t bufferOffset = 0);
  uint32_t Clock() const { return m_clock; }
  void SetClock(uint32_t clock) { m_clock = clock; }

  const HostCounters& Counters() const { return m_counters; }
  void ResetCounters() { m_counters = HostCounters{}; }

  int32_t Answer(int32_t opcode, int32_t index, int32_t value, void* ptr);

 private:
  SEModDescriptor* m_descriptor = nullptr;
  uint32_t m_clock = 0;
  int32_t m_declaredPins = 0;
  void* m_variables[kMaxPins] = {};
  const char* m_texts[kMaxTexts] = {};
  float* m_audio;  // kMaxFrames samples per pin, allocated with the host
  HostCounters m_counters;
};

}  // namespace lean
