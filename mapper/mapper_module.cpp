/*
 * Ties the mapper to its host: describes the module and its pins, keeps the rules in step with the
 * pins' texts and asks for sleep when no event waits. GetPinProperties hands out the address of a
 * text pointer, which ParseRule reads when OnPinUpdate reports that pin. ParseRule then renews the
 * rule, the range of rules tried and the compiled form the engine uses.
 */
#include "mapper/mapper_module.h"

#include <iterator>

#include "mapper/rule_parser.h"
#include "se_sdk/se_pin_declaration.h"

namespace mapper {
namespace {

constexpr SEModuleProperties kTexts = {
    .name = "MIDI Tovrel",
    .uniqueId = "velquor MIDI message mapper",
    .about =
        "MIDITovrel SE module v 0.2 beta\n"
        "Made by velquor.\n"
        "Maps MIDI messages by up to ten rules typed into the rule pins.\n"
        "Help: read guide.html, the user guide that comes with the module.\n"
        "Questions and bug reports: contact velquor where you got the module.",
};

constexpr char kEmptyText[] = "";

constexpr SePinDeclaration RulePin(int32_t index, const char* name) {
  return {.index = index,
          .name = name,
          .direction = kPinInput,
          .dataType = kText,
          .defaultText = kEmptyText};
}

constexpr SePinDeclaration kPins[] = {
    {.index = kMidiInPin, .name = "MIDI In", .direction = kPinInput, .dataType = kMidi},
    {.index = kMidiOutPin, .name = "MIDI Out", .direction = kPinOutput, .dataType = kMidi},
    RulePin(kFirstRulePin + 0, "Rule 1"),
    RulePin(kFirstRulePin + 1, "Rule 2"),
    RulePin(kFirstRulePin + 2, "Rule 3"),
    RulePin(kFirstRulePin + 3, "Rule 4"),
    RulePin(kFirstRulePin + 4, "Rule 5"),
    RulePin(kFirstRulePin + 5, "Rule 6"),
    RulePin(kFirstRulePin + 6, "Rule 7"),
    RulePin(kFirstRulePin + 7, "Rule 8"),
    RulePin(kFirstRulePin + 8, "Rule 9"),
    RulePin(kFirstRulePin + 9, "Rule 10"),
};
// The pin count grows with kRuleCount, so one more rule needs one more row above.
static_assert(std::size(kPins) == kMapperPinCount);
static_assert(SeInIndexOrder(kPins), "SeDeclaredPin looks pins up by position");

}  // namespace

Module::Module(HostCallback callback) noexcept
    : SEModule_base(callback, SeFurtherPins::kLastDeclaredIndex) {
  SetProcessRoutine(static_cast<ProcessRoutine>(&Module::SleepWhenIdle));
  // Compiles the still cleared rules, so that the engine's derived data agrees with m_rules from
  // the start.
  for (int32_t i = 0; i < kRuleCount; ++i) PrepareRule(i);
}

Module::~Module() = default;

void Module::OnPinUpdate(SEPin* pin) noexcept {
  // Every update of a rule pin re-reads its text, whatever the update's status.
  if (pin->Index() >= kFirstRulePin) ParseRule(pin->Index() - kFirstRulePin);
  SleepIfIdle();
}

void Module::Open() noexcept {
  SEModule_base::Open();
  // The rules keep their contents, but one above 0 is tried again only once its own text, or a
  // higher rule's, parses in ParseRule.
  TryRulesUpTo(0);
}

bool Module::GetModuleProperties(SEModuleProperties* properties) noexcept {
  *properties = kTexts;
  return true;
}

bool Module::GetPinProperties(int32_t index, SEPinProperties* properties) noexcept {
  const SePinDeclaration* pin = SeDeclaredPin(kPins, index);
  if (!pin) return false;
  // Only rule pins are of type kText, so the subtraction cannot go negative: pin 5 gets
  // m_ruleText[3].
  void* variable = pin->dataType == kText ? &m_ruleText[index - kFirstRulePin] : nullptr;
  SeWritePinProperties(*pin, variable, properties);
  return true;
}

void Module::SleepWhenIdle(int32_t, int32_t) noexcept { SleepIfIdle(); }

void Module::SleepIfIdle() noexcept {
  if (!m_events) CallHost(kHostSleep, 0, 0, nullptr, 0.0f);
}

void Module::ParseRule(int32_t ruleIndex) noexcept {
  if (ruleIndex < 0 || ruleIndex >= kRuleCount) return;
  MappingRule& rule = m_rules[ruleIndex];
  // Only a rule that parsed widens the scan; a cleared one inside it matches nothing.
  if (GiveRuleText(m_ruleText[ruleIndex], rule) && ruleIndex > m_highestRule) {
    TryRulesUpTo(ruleIndex);
  }
  // Needed after a failed parse too: the rule is then cleared, and without this the engine would
  // go on firing its old compiled form.
  PrepareRule(ruleIndex);
}

void Module::TryRulesUpTo(int32_t highest) noexcept {
  m_highestRule = highest;
  // One bit for each rule up to highest: 3 gives 16 - 1 = 15, bits 0 to 3.
  m_triedRules = (2u << highest) - 1u;
}

}  // namespace mapper
