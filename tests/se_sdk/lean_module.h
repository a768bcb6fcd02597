// The smallest module that does what a real one does on the audio path: it
// passes each MIDI message straight on, keeps a number pin, and its process
// routine only counts frames. Nothing it adds allocates, so any heap call or
// instruction seen around it belongs to the framework.
#pragma once

#include "se_sdk/se_module_base.h"

namespace lean {

enum LeanPin : int32_t { kLeanMidiIn = 0, kLeanMidiOut = 1, kLeanNumber = 2 };

class LeanModule : public SEModule_base {
 public:
  explicit LeanModule(HostCallback callback) noexcept;

  bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept override;
  void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept override;

  int32_t number = 0;
  uint32_t framesProcessed = 0;

 private:
  void CountFrames(int32_t bufferOffset, int32_t sampleFrames) noexcept;
};

SEModDescriptor* SE_CALL LeanModuleMain(HostCallback callback);

}  // namespace lean
