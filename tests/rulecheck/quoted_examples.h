// The examples that the checker's words quote ("B0 01 05 -> C0 FF 04"), played
// through the real module and compared: a rule's "sends" line against a module
// holding that rule alone (its own message, first), a warning against a module
// holding the whole set (everything sent, in order).
#pragma once

#include <string>
#include <vector>

#include "checker/rule_report.h"

namespace rulecheck_test {

struct Quoted {
  PackedMidi incoming;
  std::vector<PackedMidi> sent;  // empty for "nothing"
};

// Every "IN -> OUT[, OUT...]" in `text`, with IN and each OUT three or four hex bytes.
std::vector<Quoted> QuotedExamples(const std::string& text);

// Fails the current test for each quoted example that the module does not send
// as quoted; `texts` are the rule texts that gave `report`. The number of
// examples checked, so that a caller can tell that some were there.
int ExpectQuotedExamplesAreWhatTheModuleSends(const std::vector<std::string>& texts,
                                              const rulecheck::Report& report);

}  // namespace rulecheck_test
