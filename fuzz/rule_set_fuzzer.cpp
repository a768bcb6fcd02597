// A whole rule set: the input's lines (up to ten) are the texts of "Rule 1" to
// "Rule 10", each up to its first zero byte.
//
// Checked: the rule checker's analysis agrees with the module (engine_sweep.h).
// Every input is held to the module on a sample: the corners of every block
// the analysis gives and of every rule's ranges, and messages drawn from the
// input, through twin copies of the real module (which rules fire, each rule's
// fired and taken boxes, what the examples say the module sends). One input in
// kFullSweepEvery, chosen by its bytes so that a finding replays alike, and
// every input when SE_RULE_SET_FULL_SWEEP is set (the corpus and regression
// replays), gets the brute-force pass of every channel message, which also
// holds each place's hang verdict to the module: seconds an input under the
// sanitizers, where the sample takes milliseconds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "mapper/mapping_rule.h"
#include "tests/oracle/engine_sweep.h"

namespace {

constexpr uint32_t kFullSweepEvery = 256;
constexpr int kDrawnMessages = 2000;

uint32_t Fnv1a(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

bool FullSweepAsked() {
  static const bool asked = std::getenv("SE_RULE_SET_FULL_SWEEP") != nullptr;
  return asked;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> rules;
  size_t at = 0;
  while (rules.size() < static_cast<size_t>(mapper::kRuleCount) && at < size) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    const std::string line(reinterpret_cast<const char*>(data + at), end - at);
    rules.push_back(line.substr(0, line.find('\0')));
    at = end + 1;
  }
  const uint32_t hash = Fnv1a(data, size);
  const auto difference = FullSweepAsked() || hash % kFullSweepEvery == 0
                              ? rulecheck::DifferenceFromSweep(rules)
                              : rulecheck::DifferenceOnSample(rules, hash, kDrawnMessages);
  if (difference && !difference->empty()) std::fprintf(stderr, "%s", difference->c_str());
  FUZZ_CHECK(!difference || difference->empty(), "the analysis differs from the module");
  return 0;
}
