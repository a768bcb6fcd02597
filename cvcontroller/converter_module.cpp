#include "cvcontroller/converter_module.h"

#include <iterator>

#include "cvcontroller/fpu_control.h"
#include "se_sdk/se_pin_declaration.h"

namespace cvcontroller {
namespace {

constexpr SEModuleProperties kTexts = {
    .name = "Pelwick",
    .uniqueId = "velquor Pelwick",
    .about =
        "Pelwick V1.2\n"
        "Made by velquor.\n"
        "A velquor module that turns control voltages into MIDI Control Change messages.\n"
        "Help: read guide.html, the user guide that comes with the module;\n"
        "questions and fault reports go to velquor, through the place you obtained it from.",
};

constexpr int32_t kAudioInputFlags = 512;

constexpr SePinDeclaration AudioInput(PinIndex index, const char* name) {
  return {.index = index,
          .name = name,
          .direction = kPinInput,
          .dataType = kAudio,
          .defaultText = nullptr,
          .flags = kAudioInputFlags};
}

constexpr SePinDeclaration kPins[] = {
    AudioInput(kGate, "Gate"),
    AudioInput(kControllerCV, "Controller CV"),
    {.index = kController,
     .name = "Controller",
     .direction = kPinInput,
     .dataType = kListValue,
     .defaultText = "1",
     .listText = "range:0,127"},
    AudioInput(kValueCV, "Value CV"),
    {.index = kChannel,
     .name = "Channel",
     .direction = kPinInput,
     .dataType = kListValue,
     .defaultText = nullptr,
     .listText = "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
    {.index = kMidiOut, .name = "MIDI Out", .direction = kPinOutput, .dataType = kMidi},
    {.index = kSelectMode,
     .name = "Controller Select Mode",
     .direction = kPinHostDefinedDirection,
     .dataType = kListValue,
     .defaultText = nullptr,
     .listText = "List,CV"},
};
static_assert(std::size(kPins) == kPinCount);
static_assert(SeInIndexOrder(kPins), "SeDeclaredPin looks pins up by position");

}  // namespace

Module::Module(HostCallback callback) noexcept
    : SEModule_base(callback, SeFurtherPins::kOwnPosition) {
  SetProcessRoutine(static_cast<ProcessRoutine>(&Module::ProcessList));
  CaptureControlWords();
}

Module::~Module() = default;  // the pins go with the base

bool Module::GetModuleProperties(SEModuleProperties* properties) noexcept {
  *properties = kTexts;
  return true;
}

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  const SePinDeclaration* pin = SeDeclaredPin(kPins, index);
  if (!pin) return false;
  SeWritePinProperties(*pin, VariableOf(static_cast<PinIndex>(pin->index)), properties);
  return true;
}

void* Module::VariableOf(PinIndex pin) noexcept {
  switch (pin) {
    case kGate:
      return &m_gate;
    case kControllerCV:
      return &m_controllerCV;
    case kController:
      return &m_controller;
    case kValueCV:
      return &m_valueCV;
    case kChannel:
      return &m_channel;
    case kMidiOut:
      return nullptr;
    case kSelectMode:
      return &m_selectMode;
    case kPinCount:  // not a pin: GetPinProperties stops before it
      break;
  }
  return nullptr;
}

// The routine is chosen afresh after every update, whichever pin it was for.
// While an input streams, the mode's routine runs on every call; while none
// does, ProcessStatic runs and lets the module sleep after a block's worth.
void Module::OnPinUpdate(SEPin*) noexcept {
  // The controller number changes only here, by its pin: the send test reads
  // it as a float once per update, not once per block.
  m_controllerAsFloat = AsFloat(m_controller);
  if (AnInputStreams()) {
    SetProcessRoutine(m_selectMode == kList ? static_cast<ProcessRoutine>(&Module::ProcessList)
                                            : static_cast<ProcessRoutine>(&Module::ProcessCV));
    return;
  }
  m_sleepCountdown = BlockSize();
  SetProcessRoutine(static_cast<ProcessRoutine>(&Module::ProcessStatic));
}

// The mode pin and MIDI Out are not inputs that stream.
bool Module::AnInputStreams() noexcept {
  for (int32_t i = kGate; i <= kChannel; ++i) {
    const SEPin* pin = GetPin(i);
    if (pin && pin->Status() == kPinStreaming) return true;
  }
  return false;
}

}  // namespace cvcontroller
