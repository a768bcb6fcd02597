/*
 * Sends each incoming MIDI message out again with the clock it came with, and adds up the frames
 * of every routine call. The constructor installs the counting routine, and LeanModuleMain makes
 * the module through SeCreateModule.
 */
#include "tests/se_sdk/lean_module.h"

namespace lean {

LeanModule::LeanModule(HostCallback callback) noexcept : SEModule_base(callback) {
  SetProcessRoutine(static_cast<ProcessRoutine>(&LeanModule::CountFrames));
}

bool LeanModule::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  switch (index) {
    case kLeanMidiIn:
      *properties = {nullptr, kPinInput, kMidi, "MIDI In", nullptr, nullptr, 0, 0};
      return true;
    case kLeanMidiOut:
      *properties = {nullptr, kPinOutput, kMidi, "MIDI Out", nullptr, nullptr, 0, 0};
      return true;
    // The pin is bound to the member itself, so an update is stored there without any code in this
    // class.
    case kLeanNumber:
      *properties = {&number, kPinInput, kInt32, "Number", nullptr, nullptr, 0, 0};
      return true;
    // For an unknown index the caller's record stays untouched.
    default:
      return false;
  }
}

void LeanModule::OnMidiMessage(uint32_t clock, PackedMidi message, int16_t) noexcept {
  GetPin(kLeanMidiOut)->SendMidi(clock, message);
}

void LeanModule::CountFrames(int32_t, int32_t sampleFrames) noexcept {
  framesProcessed += static_cast<uint32_t>(sampleFrames);
}

SEModDescriptor* SE_CALL LeanModuleMain(HostCallback callback) {
  return SeCreateModule<LeanModule>(callback);
}

}  // namespace lean
