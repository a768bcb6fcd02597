// worst_case_hunter [--seed N] [--starts N] [--steps N] [--out FILE]
//
// Looks for the ten-rule set that costs the checker most: from random sets
// (random_rule_sets.h) it climbs, one field at a time, keeping each change
// that makes the check slower. A benchmark tool, not a test: what it finds is
// measured again in instructions (scripts/instruction-budget), since a time
// measured here depends on the machine's load; it only guides the search.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "benchmarks/worst_case/random_rule_sets.h"
#include "checker/rule_report.h"

namespace {

// The fastest of a few runs of the check rulecheck makes, in microseconds:
// the least disturbed by whatever else the machine does.
double CostOf(const hunter::RuleSet& set) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const rulecheck::Report report = rulecheck::CheckRules(set);
    const auto end = std::chrono::steady_clock::now();
    if (report.rules.empty()) return 0;
    best = std::min(best, std::chrono::duration<double, std::micro>(end - start).count());
  }
  return best;
}

void Print(const hunter::RuleSet& set, std::ostream& out) {
  for (const std::string& rule : set) out << rule << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t seed = 1;
  int starts = 30;
  int steps = 60;
  std::string outPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seed") {
      seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    } else if (arg == "--starts") {
      starts = std::atoi(argv[i + 1]);
    } else if (arg == "--steps") {
      steps = std::atoi(argv[i + 1]);
    } else if (arg == "--out") {
      outPath = argv[i + 1];
    } else {
      std::cerr << "usage: worst_case_hunter [--seed N] [--starts N] [--steps N] [--out FILE]\n";
      return 2;
    }
  }
  hunter::RuleSetGenerator generator(seed);
  hunter::RuleSet worst;
  double worstCost = -1;
  for (int s = 0; s < starts; ++s) {
    hunter::RuleSet set = generator.Set(10);
    double cost = CostOf(set);
    for (int step = 0; step < steps; ++step) {
      const hunter::RuleSet next = generator.Mutated(set);
      const double nextCost = CostOf(next);
      if (nextCost > cost) {
        set = next;
        cost = nextCost;
      }
    }
    std::cout << "start " << s + 1 << ": " << cost / 1000 << " ms\n" << std::flush;
    if (cost > worstCost) {
      worst = set;
      worstCost = cost;
    }
  }
  std::cout << "worst set found (seed " << seed << "), " << worstCost / 1000 << " ms:\n";
  Print(worst, std::cout);
  if (!outPath.empty()) {
    std::ofstream out(outPath);
    out << "# Found by benchmarks/worst_case/worst_case_hunter --seed " << seed << "\n";
    Print(worst, out);
  }
  return 0;
}
