#include "tests/oracle/twin_modules.h"

#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "mapper/rule_parser.h"
#include "tests/oracle/engine_sweep.h"

namespace rulecheck {
namespace {

constexpr int kMarkerBase = 200;

// Rule k's text with a marker for its output: fields 1 to 6 as typed, field 7
// as typed (n for a Discard rule, y when every rule is to go on).
std::optional<std::string> MarkerText(const std::string& text, int k, bool allGoOn) {
  mapper::MappingRule rule{};
  if (!mapper::ReadRuleText(text.c_str(), rule)) return text;  // cleared either way
  const std::vector<std::string> fields = ModuleFields(text);
  std::string marker;
  for (int f = 0; f < 6; ++f) marker += fields[f] + ",";
  marker += allGoOn ? "y" : rule.outType == mapper::kTypeDiscard ? "n" : fields[6];
  const std::string value = std::to_string(kMarkerBase + k);
  marker += ",*,Ctrl,*,*," + value + "," + value;
  if (marker.size() >= mapper::kRuleTextCapacity) return std::nullopt;
  return marker;
}

}  // namespace

DirectModule::DirectModule(const std::vector<std::string>& texts) : m_host(&MIDITovrelMain) {
  m_host.Open();
  for (size_t k = 0; k < texts.size(); ++k) {
    m_host.Text(0, mapper::kFirstRulePin + static_cast<int32_t>(k), texts[k]);
  }
  m_host.Process(1);
}

void DirectModule::Send(PackedMidi message, std::vector<PackedMidi>& sent) {
  m_host.ClearRecords();
  static_cast<mapper::Module*>(m_host.Descriptor()->object)->OnMidiMessage(1, message, 0);
  sent.clear();
  for (const sehost::HostRequest& r : m_host.Requests()) {
    if (r.opcode == kHostSendMidi) sent.push_back(r.value);
  }
}

std::optional<std::vector<std::string>> MarkerTexts(const std::vector<std::string>& texts,
                                                    bool allGoOn) {
  std::vector<std::string> markers;
  for (size_t k = 0; k < texts.size(); ++k) {
    const auto marker = MarkerText(texts[k], static_cast<int>(k), allGoOn);
    if (!marker) return std::nullopt;
    markers.push_back(*marker);
  }
  return markers;
}

uint16_t MarkersIn(const std::vector<PackedMidi>& sent) {
  uint16_t rules = 0;
  for (const PackedMidi m : sent) {
    const auto bits = static_cast<uint32_t>(m);
    const int value = static_cast<int>((bits >> 16) & 0xFF);
    if ((bits & 0xF0) == 0xB0 && value >= kMarkerBase && value < kMarkerBase + 16) {
      rules = static_cast<uint16_t>(rules | 1u << (value - kMarkerBase));
    }
  }
  return rules;
}

PackedMidi Message(uint32_t status, int data1, int data2) {
  return static_cast<PackedMidi>(status | static_cast<uint32_t>(data1) << 8 |
                                 static_cast<uint32_t>(data2) << 16);
}

void CompareExamples(const std::vector<std::string>& texts, const RuleAnalysis& analysis,
                     std::ostringstream& out) {
  // One module plays the examples in turn, as PlayThroughModule would, each
  // held to its claim as it is sent: a finding at every place makes thousands
  // of examples, and keeping what each was sent cost an allocation each.
  DirectModule module(texts);
  std::vector<PackedMidi> sent;
  const auto sendsAsClaimed = [&](PackedMidi message, const std::vector<PackedMidi>& claimed) {
    module.Send(message, sent);
    if (sent == claimed) return true;
    out << "the module sends something else for the example " << MessageBytes(message) << "\n";
    return false;
  };
  for (const NoteFinding& f : analysis.notes) {
    if (!f.Hangs()) continue;
    if (!sendsAsClaimed(f.example, f.exampleSends)) return;
    if (f.ending && !sendsAsClaimed(f.ending, f.endingSends)) return;
    if (f.other && !sendsAsClaimed(f.other, f.otherSends)) return;
  }
}

}  // namespace rulecheck
