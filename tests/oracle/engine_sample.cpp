// The sampled comparison: the twins play a few thousand messages chosen where
// faults of an analysis by blocks would show, at the edges of the blocks.
#include <algorithm>
#include <random>
#include <sstream>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_analysis.h"
#include "checker/rule_table.h"
#include "tests/oracle/engine_sweep.h"
#include "tests/oracle/twin_modules.h"

namespace rulecheck {
namespace {

constexpr size_t kSampledKeys = 16;

// The ends of a range and the values just outside it, where they are values.
void AddEdges(std::vector<int>& values, int low, int high, int top) {
  for (const int v : {low - 1, low, high, high + 1}) {
    if (v >= 0 && v <= top) values.push_back(v);
  }
}

// The range a rule field tests: the wildcard, or a value out of range, tests nothing here.
void AddRuleEdges(std::vector<int>& values, int32_t low, int32_t high, int top) {
  AddEdges(values, low >= 0 && low <= top ? low : 0, high >= 0 && high <= top ? high : top, top);
}

class Sample {
 public:
  Sample() = default;
  Sample(Sample&& other) noexcept = default;
  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;
  Sample& operator=(Sample&&) = delete;
  // Leaves the bits of the thread's table as it found them, all clear.
  ~Sample() {
    for (const PackedMidi message : m_messages) m_seen[IndexOf(message)] = false;
  }

  void AddCorners(int32_t type, const std::vector<int>& channels, const std::vector<int>& data1,
                  const std::vector<int>& data2) {
    for (const int c : channels)
      for (const int d1 : data1)
        for (const int d2 : data2) Add(Message(static_cast<uint32_t>(type | c), d1, d2));
  }
  void Add(PackedMidi message) {
    const size_t index = IndexOf(message);
    if (m_seen[index]) return;
    m_seen[index] = true;
    m_messages.push_back(message);
  }
  const std::vector<PackedMidi>& Messages() const { return m_messages; }

 private:
  static size_t IndexOf(PackedMidi message) {
    const auto bits = static_cast<uint32_t>(message);
    return ((bits & 0xFF) - 0x80) * 128 * 128 + (bits >> 8);
  }
  // A bit for each message of the sample so far, in one table a thread that
  // each sample clears behind it: the rule-set fuzzer makes a sample for every
  // input, and would make and clear 256 kB for each.
  static std::vector<bool>& SeenTable() {
    thread_local std::vector<bool> seen(128 * 128 * 128);
    return seen;
  }
  std::vector<bool>& m_seen = SeenTable();
  std::vector<PackedMidi> m_messages;
};

void AddBoxCorners(Sample& sample, const MessageBox& b) {
  std::vector<int> channels, data1, data2;
  AddEdges(channels, b.channelLow, b.channelHigh, 15);
  AddEdges(data1, b.data1Low, b.data1High, 127);
  AddEdges(data2, b.data2Low, b.data2High, 127);
  sample.AddCorners(b.type, channels, data1, data2);
}

Sample SampleFor(const std::vector<mapper::MappingRule>& rules, const RuleAnalysis& analysis,
                 uint32_t seed, int extra) {
  Sample sample;
  for (const RuleReach& reach : analysis.rules) {
    for (const MessageBox& b : reach.fires) AddBoxCorners(sample, b);
    for (const TakenPart& t : reach.taken)
      for (const MessageBox& b : t.boxes) AddBoxCorners(sample, b);
  }
  for (const mapper::MappingRule& r : rules) {
    std::vector<int> channels, data1, data2;
    AddRuleEdges(channels, r.inChannel, r.inChannel, 15);
    AddRuleEdges(data1, r.inData1Low, r.inData1High, 127);
    AddRuleEdges(data2, r.inData2Low, r.inData2High, 127);
    for (int32_t type = 0x80; type <= 0xE0; type += 0x10)
      sample.AddCorners(type, channels, data1, data2);
  }
  std::mt19937 draw(seed);
  for (int i = 0; i < extra; ++i)
    sample.Add(SweptMessage(static_cast<int>(draw() % kSweptMessages)));
  return sample;
}

// Keys (channel * 128 + note) whose every Note On and Note Off form is played:
// the Note On messages of the sample, a few in a row, from a place drawn from `seed`.
std::vector<int> SampledKeys(const Sample& sample, uint32_t seed) {
  std::vector<int> noteOnKeys;
  for (const PackedMidi m : sample.Messages()) {
    const auto bits = static_cast<uint32_t>(m);
    const int key = static_cast<int>((bits & 0x0F) * 128 + ((bits >> 8) & 0x7F));
    if ((bits & 0xF0) == 0x90 &&
        std::find(noteOnKeys.begin(), noteOnKeys.end(), key) == noteOnKeys.end())
      noteOnKeys.push_back(key);
  }
  std::vector<int> keys;
  for (size_t i = 0; i < noteOnKeys.size() && keys.size() < kSampledKeys; ++i)
    keys.push_back(noteOnKeys[(seed + i * 7919) % noteOnKeys.size()]);
  return keys;
}

// What the boxes say of `message` for one rule, as ClaimsOfRule marks the sweep.
int8_t BoxClaim(const RuleReach& reach, PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  const auto type = static_cast<int32_t>(bits & 0xF0);
  const int channel = static_cast<int>(bits & 0x0F);
  const int data1 = static_cast<int>((bits >> 8) & 0xFF);
  const int data2 = static_cast<int>((bits >> 16) & 0xFF);
  int8_t claim = 0;
  const auto mark = [&](const MessageBox& b, int8_t what) {
    if (b.type != type || channel < b.channelLow || channel > b.channelHigh || data1 < b.data1Low ||
        data1 > b.data1High || data2 < b.data2Low || data2 > b.data2High)
      return;
    claim = claim == 0 ? what : -1;  // -1: claimed twice
  };
  for (const MessageBox& b : reach.fires) mark(b, 1);
  for (const TakenPart& t : reach.taken)
    for (const MessageBox& b : t.boxes) mark(b, static_cast<int8_t>(2 + t.byRule));
  return claim;
}

}  // namespace

std::optional<std::string> DifferenceOnSample(const std::vector<std::string>& texts, uint32_t seed,
                                              int extra) {
  const auto firing = MarkerTexts(texts, false);
  const auto catching = MarkerTexts(texts, true);
  if (!firing || !catching) return std::nullopt;
  const LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size(); ++k) rules.push_back(module.Rule(static_cast<int32_t>(k)));
  const RuleAnalysis analysis = AnalyseRules(rules, module.HighestRule());
  const Sample sample = SampleFor(rules, analysis, seed, extra);

  DirectModule fired(*firing);
  DirectModule caught(*catching);
  std::vector<PackedMidi> sent;
  std::ostringstream out;
  std::vector<bool> reported(rules.size());
  std::vector<bool> catchesAny(rules.size());
  bool firingReported = false;
  // FiringRules' table, made once for the whole sample: its messages are all
  // channel messages, which FiringRules hands to that table's Fired.
  const RuleTable matching(rules, module.HighestRule(), RuleTable::Use::kMatching);
  for (const PackedMidi message : sample.Messages()) {
    fired.Send(message, sent);
    const uint16_t firedRules = MarkersIn(sent);
    caught.Send(message, sent);
    const uint16_t caughtRules = MarkersIn(sent);
    if (!firingReported && matching.Fired(PartsOf(message)) != firedRules) {
      out << "rules firing on " << MessageBytes(message) << " differ\n";
      firingReported = true;
    }
    for (size_t k = 0; k < rules.size(); ++k) {
      catchesAny[k] = catchesAny[k] || (caughtRules & (1u << k));
      const int8_t claim = BoxClaim(analysis.rules[k], message);
      const int8_t twins = TwinClaim(firedRules, caughtRules, static_cast<int>(k));
      if (reported[k] || claim == twins) continue;
      out << "rule " << k + 1 << ": boxes say " << int{claim} << " for " << MessageBytes(message)
          << ", the module " << int{twins} << "\n";
      reported[k] = true;
    }
  }
  // A rule that catches anything has a box, whose corners were played.
  for (size_t k = 0; k < rules.size(); ++k) {
    if (catchesAny[k] != analysis.rules[k].catchesAny)
      out << "rule " << k + 1 << ": catchesAny differs\n";
  }
  // Hangs that some sampled key's own Note On and Note Off forms show are
  // hangs of the whole set; a place called fine is held to the full sweep only.
  DirectModule played(texts);
  std::vector<bool> hangs(16 * 128);
  for (const int key : SampledKeys(sample, seed))
    MarkHangsOfKey(played, key / 128, key % 128, hangs);
  for (int place = 0; place < 16 * 128; ++place) {
    if (!hangs[place] || analysis.notes[place].Hangs()) continue;
    out << "channel " << place / 128 + 1 << ", note " << place % 128
        << ": the analysis says fine, a key of the sample leaves it sounding\n";
    break;
  }
  CompareExamples(texts, analysis, out);
  return out.str();
}

}  // namespace rulecheck
