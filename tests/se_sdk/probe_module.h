// A small module for framework tests: declares the pins it is given and
// records every routine call, pin update and MIDI message with the clock.
#pragma once

#include <string>
#include <vector>

#include "se_sdk/se_module_base.h"

namespace probe {

struct PinDeclaration {
  int32_t direction;
  int32_t dataType;
  const char* name;
};

struct Call {
  std::string what;  // "routine", "pin", "midi", "deferred"
  uint32_t clock;
  int32_t a;  // routine: offset; pin: index; midi: message
  int32_t b;  // routine: frames; pin: status seen by OnPinUpdate; midi: value
  bool operator==(const Call&) const = default;
};

class ProbeModule : public SEModule_base {
 public:
  explicit ProbeModule(HostCallback callback,
                       SeFurtherPins furtherPins = SeFurtherPins::kOwnPosition);

  bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept override;
  void OnPinUpdate(SEPin* pin) noexcept override;
  void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept override;

  void Record(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  void RecordOther(int32_t bufferOffset, int32_t sampleFrames) noexcept;

  // Test access to what the framework keeps.
  SEPin* Pins() { return m_pins; }
  SeEvent* Head() { return m_events; }
  using SEModule_base::HandleEvent;

  std::vector<PinDeclaration> declarations;
  std::vector<Call> calls;
  // Pin index whose update switches the routine to RecordOther; -1: never.
  int32_t switchRoutineOnPin = -1;

  // The variables the declared pins are bound to, one per pin.
  int32_t listValue = 0x7FFF0000;
  const char* text = nullptr;
  unsigned char flag = 0xAA;
  int32_t number = 0;
  float* audio = nullptr;
};

// Pins of the default probe: one of each kind the framework stores differently.
enum ProbePin : int32_t {
  kList = 0,
  kTextPin = 1,
  kMidiIn = 2,
  kFlag = 3,
  kNumber = 4,
  kAudioIn = 5,
  kMidiOut = 6
};

SEModDescriptor* SE_CALL ProbeMain(HostCallback callback);

}  // namespace probe
