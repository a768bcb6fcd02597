// MIDITovrel, the MIDI message mapper: up to ten text rules rewrite the MIDI
// short messages arriving on "MIDI In" and send the results on "MIDI Out".
#pragma once

#include <cstdint>

#include "mapper/compiled_rules.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_module_base.h"

namespace mapper {

enum MapperPin : int32_t {
  kMidiInPin = 0,
  kMidiOutPin = 1,
  kFirstRulePin = 2,  // "Rule 1"; rule i is on pin kFirstRulePin + i
  kMapperPinCount = kFirstRulePin + kRuleCount,
};

class Module : public SEModule_base {
 public:
  explicit Module(HostCallback callback) noexcept;

  // [audio-thread, no-alloc] Re-parses a changed rule pin's rule, then sleeps if nothing is queued.
  void OnPinUpdate(SEPin* pin) noexcept override;
  // [control-thread, may-allocate]
  ~Module() override;
  // [control-thread, may-allocate] The base's Open, then the rule scan starts again at rule 0 only.
  void Open() noexcept override;
  // [control-thread, may-allocate] The module's texts, and its pin table.
  bool GetModuleProperties(SEModuleProperties* properties) noexcept override;
  bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept override;
  // [audio-thread, no-alloc] The mapping engine.
  void OnMidiMessage(uint32_t clock, PackedMidi message, int16_t value) noexcept override;
  // [audio-thread, no-alloc] The process routine: there is no audio, only the chance to sleep.
  virtual void SleepWhenIdle(int32_t bufferOffset, int32_t sampleFrames) noexcept;

  int32_t HighestRule() const noexcept { return m_highestRule; }
  const MappingRule& Rule(int32_t ruleIndex) const noexcept { return m_rules[ruleIndex]; }

 private:
  // Reads rule `ruleIndex` afresh from its pin's text; a text that gives no rule clears it.
  void ParseRule(int32_t ruleIndex) noexcept;
  // Asks the host to stop calling us until the next event, if none is waiting.
  void SleepIfIdle() noexcept;
  // Brings what the engine derives from rule `ruleIndex` in step with it.
  void PrepareRule(int32_t ruleIndex) noexcept;
  // Rules 0..highest are tried from now on.
  void TryRulesUpTo(int32_t highest) noexcept;
  // Sends what the rules of `firing` make, in index order, then the incoming
  // message unless one of them stopped it.
  void ApplyRules(uint32_t firing, uint32_t clock, PackedMidi message, SEPin& out) noexcept;

  // The rule pins' variables. The host stores its texts' addresses here; null
  // until it does, which reads as an empty text.
  const char* m_ruleText[kRuleCount] = {};
  int32_t m_highestRule = 0;  // rules 0..m_highestRule are tried
  uint32_t m_triedRules = 1;  // one bit per rule tried: 0..m_highestRule
  MappingRule m_rules[kRuleCount] = {};
  // Derived from m_rules by PrepareRule, for the engine alone: which rules catch
  // a message, by its bytes, and what each sends.
  CompiledRules m_compiled;
};

}  // namespace mapper
