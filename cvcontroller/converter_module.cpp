#include "cvcontroller/converter_module.h"

#include <array>
#include <optional>

#include "cvcontroller/fpu_control.h"

namespace cvcontroller {
namespace {

constexpr const char* kName = "Pelwick";
constexpr const char* kUniqueId = "velquor Pelwick";
constexpr const char* kAbout =
    "Pelwick V1.2\n"
    "Made by velquor.\n"
    "A velquor module that turns control voltages into MIDI Control Change messages.\n"
    "For help, read the documentation that came with this module;\n"
    "questions and fault reports go to velquor, through the place you obtained it from.";

constexpr int32_t kAudioInputFlags = 512;

// A field left empty (nullopt) is not written: the host's record keeps what it held.
struct PinDeclaration {
  PinIndex index;
  const char* name;
  SePinDirection direction;
  SePinDataType dataType;
  std::optional<const char*> defaultText;
  std::optional<const char*> listText;
  std::optional<int32_t> flags;
};

constexpr std::array<PinDeclaration, kPinCount> kPins = {{
    {kGate, "Gate", kPinInput, kAudio, nullptr, std::nullopt, kAudioInputFlags},
    {kControllerCV, "Controller CV", kPinInput, kAudio, nullptr, std::nullopt, kAudioInputFlags},
    {kController, "Controller", kPinInput, kListValue, "1", "range:0,127", std::nullopt},
    {kValueCV, "Value CV", kPinInput, kAudio, nullptr, std::nullopt, kAudioInputFlags},
    {kChannel, "Channel", kPinInput, kListValue, nullptr, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
     std::nullopt},
    {kMidiOut, "MIDI Out", kPinOutput, kMidi, std::nullopt, std::nullopt, std::nullopt},
    {kSelectMode, "Controller Select Mode", kPinDirection3, kListValue, nullptr, "List,CV",
     std::nullopt},
}};

constexpr bool InIndexOrder() {
  for (size_t i = 0; i < kPins.size(); ++i) {
    if (kPins[i].index != static_cast<int32_t>(i)) return false;
  }
  return true;
}
static_assert(kPins.size() == kPinCount);
static_assert(InIndexOrder(), "GetPinProperties looks pins up by position");

}  // namespace

Module::Module(HostCallback callback) noexcept
    : SEModule_base(callback, SeFurtherPins::kOwnPosition) {
  SetProcessRoutine(static_cast<ProcessRoutine>(&Module::ProcessList));
  CaptureControlWords();
}

Module::~Module() = default;  // the pins go with the base

bool Module::GetModuleProperties(SEModuleProperties* properties) noexcept {
  properties->name = kName;
  properties->uniqueId = kUniqueId;
  properties->about = kAbout;
  return true;
}

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  // Unsigned, so that a negative index is just another one beyond the pins.
  if (static_cast<uint32_t>(index) >= kPins.size()) return false;
  const PinDeclaration& pin = kPins[static_cast<size_t>(index)];
  properties->variable = VariableOf(pin.index);
  properties->direction = pin.direction;
  properties->dataType = pin.dataType;
  properties->name = pin.name;
  if (pin.defaultText) properties->defaultText = *pin.defaultText;
  if (pin.listText) properties->listText = *pin.listText;
  if (pin.flags) properties->flags = *pin.flags;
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
