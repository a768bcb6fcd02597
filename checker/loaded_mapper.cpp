#include "checker/loaded_mapper.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"

namespace rulecheck {
namespace {

// The rules are set in the module's first sample; mapping time 0 is the next one.
constexpr uint32_t kMappingStart = 1;

// A text that leaves a pin holding `rule`'s field 7 setting. A parse takes
// nothing else from the rule before it: it writes every other field, or
// clears them all. So a pin given this and then its own text holds what the
// pin that held `rule` does. Empty for a cleared setting, which a fresh pin has.
std::string HistoryText(const mapper::MappingRule& rule) {
  if (rule.passThrough == mapper::kPassYes) return "*,NoteOn,*,*,*,*,y,*,*,*,*,*,*";
  if (rule.passThrough == mapper::kPassNo) return "*,NoteOn,*,*,*,*,n,*,*,*,*,*,*";
  return "";
}

}  // namespace

LoadedMapper::LoadedMapper(const std::vector<std::string>& texts,
                           const std::vector<mapper::MappingRule>& before)
    : m_host(&MIDITovrelMain) {
  m_host.Open();
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    const int32_t pin = mapper::kFirstRulePin + static_cast<int32_t>(k);
    if (k < before.size() && !HistoryText(before[k]).empty())
      m_host.Text(0, pin, HistoryText(before[k]));
    m_host.Text(0, pin, texts[k]);
  }
  m_host.Process(kMappingStart);
}

const mapper::MappingRule& LoadedMapper::Rule(int32_t index) const {
  return static_cast<const mapper::Module*>(m_host.Descriptor()->object)->Rule(index);
}

int32_t LoadedMapper::HighestRule() const {
  return static_cast<const mapper::Module*>(m_host.Descriptor()->object)->HighestRule();
}

uint32_t LoadedMapper::NextTime() const { return m_host.Clock() - kMappingStart; }

std::optional<std::vector<PackedMidi>> LoadedMapper::Map(PackedMidi message, uint32_t time) {
  static_assert(kLastTime == UINT32_MAX - 2 * kMappingStart);
  if (time < NextTime() || time > kLastTime) return std::nullopt;
  const uint32_t at = time + kMappingStart;
  m_host.ClearRecords();
  // Up to the event's sample first, in blocks a process call can count: the
  // module takes an event more than 2^31 - 1 samples ahead of its clock for one
  // that is overdue, as the clock wraps around.
  while (m_host.Clock() < at) {
    const uint32_t left = at - m_host.Clock();
    m_host.Process(static_cast<int32_t>(std::min<uint32_t>(left, INT_MAX)));
  }
  m_host.Midi(at, message);
  m_host.Process(1);
  std::vector<PackedMidi> sent;
  for (const sehost::SentMidi& s : m_host.Sent()) sent.push_back(s.message);
  return sent;
}

std::vector<PackedMidi> LoadedMapper::Map(PackedMidi message) { return *Map(message, NextTime()); }

}  // namespace rulecheck
