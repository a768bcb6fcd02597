// A whole rule set: the input's lines (up to ten) are the texts of "Rule 1" to
// "Rule 10", each up to its first zero byte.
//
// Checked: the rule checker's analysis agrees with the brute-force pass of
// every channel message through the real module (engine_sweep.h): the rules
// that fire on each message, each rule's fired and taken boxes, the places
// where notes hang, and what the examples say the module sends.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "mapper/mapping_rule.h"
#include "tests/oracle/engine_sweep.h"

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
  const auto difference = rulecheck::DifferenceFromSweep(rules);
  if (difference && !difference->empty()) std::fprintf(stderr, "%s", difference->c_str());
  FUZZ_CHECK(!difference || difference->empty(), "the analysis differs from the module");
  return 0;
}
