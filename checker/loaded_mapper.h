// The real mapper, driven by our host: the rule texts arrive on its rule pins
// and messages as MIDI events, as in a patch. Whatever the checker says about a
// rule or a message comes from this module, not from a copy of its logic.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {

class LoadedMapper {
 public:
  // texts[k] goes to "Rule k+1"; at most ten. before[k], where given, is the
  // rule that pin held before it was given texts[k] (a fresh pin's is cleared).
  explicit LoadedMapper(const std::vector<std::string>& texts,
                        const std::vector<mapper::MappingRule>& before = {});

  // The rule table as the module parsed it.
  const mapper::MappingRule& Rule(int32_t index) const;
  int32_t HighestRule() const;

  // The last sample a message can have: the clock's last samples are kept
  // free so that it cannot wrap.
  static constexpr uint32_t kLastTime = UINT32_MAX - 2;

  // What the module sends for `message` at sample `time` of the mapping, in
  // order; nothing when `time` lies before the previous message's or beyond kLastTime.
  std::optional<std::vector<PackedMidi>> Map(PackedMidi message, uint32_t time);
  // At the sample after the previous message.
  std::vector<PackedMidi> Map(PackedMidi message);
  uint32_t NextTime() const;

 private:
  sehost::Host m_host;
};

}  // namespace rulecheck
