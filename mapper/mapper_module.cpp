#include "mapper/mapper_module.h"

#include <iterator>

#include "mapper/rule_parser.h"

namespace mapper {
namespace {

constexpr char kName[] = "MIDI Tovrel";
constexpr char kUniqueId[] = "velquor MIDI message mapper";
constexpr char kAbout[] =
    "MIDITovrel SE module v 0.2 beta\n"
    "Made by velquor.\n"
    "Maps MIDI messages by up to ten rules typed into the rule pins.\n"
    "Help: see the README that comes with the module.\n"
    "Questions and bug reports: contact velquor where you got the module.";
constexpr char kEmptyText[] = "";

constexpr int32_t kNoRule = -1;

struct PinDeclaration {
  const char* name;
  SePinDirection direction;
  SePinDataType dataType;
  int32_t ruleIndex;  // whose text the pin carries, or kNoRule
};

constexpr PinDeclaration kPins[] = {
    {"MIDI In", kPinInput, kMidi, kNoRule}, {"MIDI Out", kPinOutput, kMidi, kNoRule},
    {"Rule 1", kPinInput, kText, 0},        {"Rule 2", kPinInput, kText, 1},
    {"Rule 3", kPinInput, kText, 2},        {"Rule 4", kPinInput, kText, 3},
    {"Rule 5", kPinInput, kText, 4},        {"Rule 6", kPinInput, kText, 5},
    {"Rule 7", kPinInput, kText, 6},        {"Rule 8", kPinInput, kText, 7},
    {"Rule 9", kPinInput, kText, 8},        {"Rule 10", kPinInput, kText, 9},
};
static_assert(std::size(kPins) == kMapperPinCount);

}  // namespace

Module::Module(HostCallback callback) noexcept
    : SEModule_base(callback, SeFurtherPins::kLastDeclaredIndex) {
  SetProcessRoutine(static_cast<ProcessRoutine>(&Module::SleepWhenIdle));
  for (int32_t i = 0; i < kRuleCount; ++i) NoteRule(i);
}

Module::~Module() = default;

void Module::OnPinUpdate(SEPin* pin) noexcept {
  // Every update of a rule pin re-reads its text, whatever the update's status.
  if (pin->Index() >= kFirstRulePin) ParseRule(pin->Index() - kFirstRulePin);
  SleepIfIdle();
}

void Module::Open() noexcept {
  SEModule_base::Open();
  m_highestRule = 0;
}

bool Module::GetModuleProperties(SEModuleProperties* properties) noexcept {
  properties->name = kName;
  properties->uniqueId = kUniqueId;
  properties->about = kAbout;
  return true;
}

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  // Unsigned, so that a negative index is just another pin we do not have.
  const auto position = static_cast<uint32_t>(index);
  if (position >= std::size(kPins)) return false;
  // Only these fields: the host's record keeps whatever else it holds.
  const PinDeclaration& pin = kPins[position];
  properties->variable = pin.ruleIndex == kNoRule ? nullptr : &m_ruleText[pin.ruleIndex];
  properties->direction = pin.direction;
  properties->dataType = pin.dataType;
  properties->name = pin.name;
  if (pin.dataType == kText) properties->defaultText = kEmptyText;
  return true;
}

void Module::SleepWhenIdle(int32_t, int32_t) noexcept { SleepIfIdle(); }

void Module::SleepIfIdle() noexcept {
  if (!m_events) CallHost(kHostSleep, 0, 0, nullptr, 0.0f);
}

void Module::ParseRule(int32_t ruleIndex) noexcept {
  if (ruleIndex < 0 || ruleIndex >= kRuleCount) return;
  MappingRule& rule = m_rules[ruleIndex];
  if (!ReadRuleText(m_ruleText[ruleIndex], rule)) {
    rule = MappingRule{};  // neither the new text's values nor the old rule's survive
  } else if (ruleIndex > m_highestRule) {
    // Only a rule that parsed widens the scan; a cleared one inside it matches nothing.
    m_highestRule = ruleIndex;
  }
  NoteRule(ruleIndex);
}

}  // namespace mapper
