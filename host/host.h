// Our host: drives one module instance through `main`, its dispatcher and its
// process entry only, answers the module's requests and records them in order.
//
// It answers request 2 (text refresh), 3 (sample clock), 4 (send MIDI), 10
// (sleep) and 14 (pin count); every other request is recorded and answered 0.
// An observer, if given, sees each request first, on the module's own thread
// while the module is still inside the call: the validator checks there what
// only that moment shows, and a fuzzer hands the module a text of its own.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

#include "se_sdk/se_abi.h"

namespace sehost {

struct HostRequest {
  int32_t opcode;
  int32_t index;
  int32_t value;
  uintptr_t pointer;
  float option;
};

struct SentMidi {
  uint32_t time;
  int32_t pin;
  PackedMidi message;
  bool operator==(const SentMidi&) const = default;
};

// "1024 pin 1: 91 3C 64 00", as sehost prints a sent message; gtest prints a
// SentMidi with it too, so that a failed comparison shows the bytes.
std::ostream& operator<<(std::ostream& out, const SentMidi& sent);

class RequestObserver {
 public:
  virtual ~RequestObserver() = default;
  // True when the observer has answered the request itself (with 0); the host
  // then neither answers nor records it.
  virtual bool OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t index, int32_t value,
                         void* ptr) = 0;
};

class Host {
 public:
  // Calls the module's `main`; Created() tells whether it gave a descriptor.
  explicit Host(SeModuleMain entry, bool withCallback = true);
  // The same, with every request the module makes shown to `observer` first,
  // until the module is closed.
  Host(SeModuleMain entry, RequestObserver* observer);
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();  // closes the module if it is still alive

  bool Created() const { return m_descriptor != nullptr; }
  SEModDescriptor* Descriptor() const { return m_descriptor; }

  // Host state that the module asks for.
  void SetClock(uint32_t clock) { m_clock = clock; }
  uint32_t Clock() const { return m_clock; }
  void SetPinCount(int32_t count) { m_pinCount = count; }
  // The length of each audio buffer (4096 until set); lengthened, the new samples are 0.
  // A caller whose blocks may end beyond it sets it first (the scenario player does).
  void SetMaxFrames(int32_t frames);
  int32_t MaxFrames() const { return m_maxFrames; }

  // Dispatcher calls.
  int32_t Dispatch(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                   float option = 0.0f);
  void Open();      // also learns the pins' variables, as a host does before opening
  int32_t Close();  // the dispatcher's answer (1), or 0 when already closed
  void Resume() { Dispatch(kOpResume); }
  void SetSampleRate(float rate) { Dispatch(kOpSetSampleRate, 0, 0, nullptr, rate); }
  void SetBlockSize(int32_t size) { Dispatch(kOpSetBlockSize, 0, size); }
  bool QueueEmpty() { return Dispatch(kOpQueueEmpty) == 1; }
  bool ModuleProperties(SEModuleProperties* properties);
  bool PinProperties(int32_t index, SEPinProperties* properties);

  // Events (opcode 7). The host's record is a local copy, as a real host's would be.
  void AddEvent(uint32_t time, int32_t kind, int32_t int1, int32_t int2, intptr_t data);
  void PinUpdate(uint32_t time, int32_t pin, int32_t status, int32_t value);
  void Text(uint32_t time, int32_t pin, const std::string& text, int32_t status = kPinOneOff);
  void Midi(uint32_t time, PackedMidi message, int32_t value = 0);
  // A deferred call whose record is malloc'ed and handed to the module.
  void DeferredCall(uint32_t time, void(SE_CALL* routine)(void*), void* userData);

  // Audio: the input block of an Audio pin, filled by the caller before Process.
  std::vector<float>& Audio(int32_t pin);

  // One process call; places the audio buffers first and advances the host clock.
  // The buffers are not lengthened here: a test may count frames far beyond
  // them for a module that reads only the first sample.
  void Process(int32_t sampleFrames, int32_t bufferOffset = 0);

  const std::vector<HostRequest>& Requests() const { return m_requests; }
  std::vector<SentMidi> Sent() const;
  int SleepRequests() const;
  void ClearRecords() { m_requests.clear(); }

  // The pins as the module declared them, learnt through opcode 6.
  const std::vector<SEPinProperties>& Pins() const { return m_pins; }

 private:
  static int32_t SE_CALL Callback(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                                  int32_t value, void* ptr, float option);
  int32_t Answer(int32_t opcode, int32_t index, int32_t value, void* ptr, float option);
  void LearnPins();
  void* VariableOf(int32_t pin) const;

  SEModDescriptor* m_descriptor = nullptr;
  RequestObserver* m_observer = nullptr;
  uint32_t m_clock = 0;
  int32_t m_pinCount = 0;
  int32_t m_maxFrames = 4096;
  std::vector<SEPinProperties> m_pins;
  std::deque<std::string> m_texts;          // every text handed out stays valid for the host's life
  std::vector<std::vector<float>> m_audio;  // by pin index
  std::vector<HostRequest> m_requests;
};

}  // namespace sehost
