/*
 * Binds each declared pin to a member chosen by its data type and logs what the framework calls
 * into one list. Routine calls, pin updates and MIDI messages share that list, so a test can
 * compare their order across kinds. The declarations may be replaced after construction but must
 * be final before Open reads them.
 */
#include "tests/se_sdk/probe_module.h"

namespace probe {

ProbeModule::ProbeModule(HostCallback callback, SeFurtherPins furtherPins)
    : SEModule_base(callback, furtherPins) {
  // A pin's index is its position here, so the order has to match the ProbePin values.
  declarations = {
      {kPinInput, kListValue, "List"}, {kPinInput, kText, "Text"},    {kPinInput, kMidi, "MIDI In"},
      {kPinInput, kBool, "Flag"},      {kPinInput, kInt32, "Number"}, {kPinInput, kAudio, "Audio"},
      {kPinOutput, kMidi, "MIDI Out"},
  };
  SetProcessRoutine(static_cast<ProcessRoutine>(&ProbeModule::Record));
}

bool ProbeModule::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  if (index < 0 || static_cast<size_t>(index) >= declarations.size()) return false;
  const PinDeclaration& pin = declarations[static_cast<size_t>(index)];
  // Two declared pins of the same type share one variable.
  switch (pin.dataType) {
    case kListValue:
      properties->variable = &listValue;
      break;
    case kText:
      properties->variable = &text;
      break;
    case kBool:
      properties->variable = &flag;
      break;
    case kInt32:
      properties->variable = &number;
      break;
    case kAudio:
      properties->variable = &audio;
      break;
    // MIDI pins come here, as they have no value to store.
    default:
      properties->variable = nullptr;
      break;
  }
  properties->direction = pin.direction;
  properties->dataType = pin.dataType;
  properties->name = pin.name;
  return true;
}

void ProbeModule::OnPinUpdate(SEPin* pin) noexcept {
  // Logged before the routine may change, with the status the pin has during the update.
  calls.push_back({"pin", SampleClock(), pin->Index(), pin->Status()});
  if (pin->Index() == switchRoutineOnPin) {
    SetProcessRoutine(static_cast<ProcessRoutine>(&ProbeModule::RecordOther));
  }
}

void ProbeModule::OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept {
  calls.push_back({"midi", clock, message, value});
  // Both clocks must agree while a message is handled; otherwise this additional entry makes a
  // comparison of the calls fail.
  if (SampleClock() != clock) calls.push_back({"midi clock differs", SampleClock(), 0, 0});
}

void ProbeModule::Record(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  calls.push_back({"routine", SampleClock(), bufferOffset, sampleFrames});
}

void ProbeModule::RecordOther(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  calls.push_back({"other routine", SampleClock(), bufferOffset, sampleFrames});
}

SEModDescriptor* SE_CALL ProbeMain(HostCallback callback) {
  return SeCreateModule<ProbeModule>(callback);
}

}  // namespace probe
