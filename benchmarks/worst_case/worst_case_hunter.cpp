// worst_case_hunter [--seed N] [--starts N] [--steps N] [--cookbook FILE] [--from FILE]...
//                   [--out FILE]
// worst_case_hunter --count FILE...
// worst_case_hunter --write DIR [--sets N] [--seed N] [--from FILE]...
//
// Looks for the ten-rule set that costs the checker most. It climbs, one
// field at a time, keeping each change that makes the check dearer, from
// every cookbook recipe (with --cookbook), from sets of the velocity-split
// shape (random_rule_sets.h) and from random sets. The cost is the checker's
// step count (checker/check_steps.h): the same on every run, whatever else
// the machine does, and held to the instructions of a check by
// scripts/instruction-budget. --count prints the steps of each rules file.
// --from adds a rules file to the starts. --write puts N sets in DIR
// without climbing, for comparing verdicts: by turns of the velocity-split
// shape, a start (--from, else a velocity split) changed a few fields, and
// random sets of one to ten rules.
// A benchmark tool, not a test: what it finds is measured again in
// instructions and, when it is the worst yet, replaces
// benchmarks/rule_sets/hunter_worst.rules.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "benchmarks/worst_case/random_rule_sets.h"
#include "checker/check_steps.h"
#include "checker/cookbook.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"

namespace {

uint64_t CostOf(const hunter::RuleSet& set) {
  rulecheck::CheckSteps() = 0;
  const rulecheck::Report report = rulecheck::CheckRules(set);
  return report.rules.empty() ? 0 : rulecheck::CheckSteps();
}

void Print(const hunter::RuleSet& set, std::ostream& out) {
  for (const std::string& rule : set) out << rule << "\n";
}

hunter::RuleSet ReadSet(const std::string& path) {
  std::ifstream in(path);
  return rulecheck::ReadRuleLines(in);
}

std::vector<hunter::RuleSet> Recipes(const std::string& path) {
  std::vector<hunter::RuleSet> sets;
  if (path.empty()) return sets;
  std::ifstream file(path);
  const rulecheck::Cookbook cookbook = rulecheck::ReadCookbook(file);
  if (!cookbook.error.empty()) {
    std::cerr << "worst_case_hunter: cannot read " << path << ": " << cookbook.error << "\n";
    std::exit(2);
  }
  for (const rulecheck::Recipe& recipe : cookbook.recipes) {
    const rulecheck::FilledRecipe filled = rulecheck::FillRecipe(recipe);
    if (filled.error.empty()) sets.push_back(filled.rules);
  }
  return sets;
}

void WriteSets(const std::string& dir, int count, hunter::RuleSetGenerator& generator,
               const std::vector<hunter::RuleSet>& froms) {
  for (int i = 0; i < count; ++i) {
    hunter::RuleSet set;
    if (i % 3 == 0) {
      set = generator.VelocitySplits(i % 2 == 0 ? 10 : 6);
    } else if (i % 3 == 1) {
      set = froms.empty() ? generator.VelocitySplits(10) : froms[(i / 3) % froms.size()];
      for (int change = 0; change <= i % 8; ++change) set = generator.Mutated(set);
    } else {
      set = generator.Set(1 + i % 10);
    }
    std::ofstream out(dir + "/set-" + std::to_string(i) + ".rules");
    Print(set, out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--count") {
    for (int i = 2; i < argc; ++i) std::cout << argv[i] << " " << CostOf(ReadSet(argv[i])) << "\n";
    return 0;
  }
  uint32_t seed = 1;
  int starts = 30;
  int steps = 60;
  std::string outPath;
  std::string cookbookPath;
  std::string writeDir;
  int sets = 300;
  std::vector<hunter::RuleSet> froms;
  std::string fromArgs;  // as typed, for the found set's first line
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
    } else if (arg == "--cookbook") {
      cookbookPath = argv[i + 1];
    } else if (arg == "--from") {
      froms.push_back(ReadSet(argv[i + 1]));
      fromArgs += std::string(" --from ") + argv[i + 1];
    } else if (arg == "--write") {
      writeDir = argv[i + 1];
    } else if (arg == "--sets") {
      sets = std::atoi(argv[i + 1]);
    } else {
      std::cerr << "usage: worst_case_hunter [--seed N] [--starts N] [--steps N] [--cookbook FILE] "
                   "[--from FILE]... [--out FILE]\n"
                   "       worst_case_hunter --count FILE...\n"
                   "       worst_case_hunter --write DIR [--sets N] [--seed N] [--from FILE]...\n";
      return 2;
    }
  }
  hunter::RuleSetGenerator generator(seed);
  if (!writeDir.empty()) {
    WriteSets(writeDir, sets, generator, froms);
    return 0;
  }
  std::vector<hunter::RuleSet> firsts = Recipes(cookbookPath);
  firsts.insert(firsts.end(), froms.begin(), froms.end());
  for (int s = 0; s < starts; ++s) {
    // Every other start has the velocity-split shape, the rest are random.
    firsts.push_back(s % 2 == 0 ? generator.VelocitySplits(10) : generator.Set(10));
  }
  hunter::RuleSet worst;
  uint64_t worstCost = 0;
  for (size_t s = 0; s < firsts.size(); ++s) {
    hunter::RuleSet set = firsts[s];
    uint64_t cost = CostOf(set);
    for (int step = 0; step < steps; ++step) {
      const hunter::RuleSet next = generator.Mutated(set);
      const uint64_t nextCost = CostOf(next);
      if (nextCost > cost) {
        set = next;
        cost = nextCost;
      }
    }
    std::cout << "start " << s + 1 << ": " << cost << " steps\n" << std::flush;
    if (cost > worstCost) {
      worst = set;
      worstCost = cost;
    }
  }
  std::cout << "worst set found (seed " << seed << "), " << worstCost << " steps:\n";
  Print(worst, std::cout);
  if (!outPath.empty()) {
    std::ofstream out(outPath);
    out << "# The worst the hunter found: benchmarks/worst_case/worst_case_hunter --seed " << seed
        << " --starts " << starts << " --steps " << steps
        << (cookbookPath.empty() ? "" : " --cookbook " + cookbookPath) << fromArgs << "\n";
    Print(worst, out);
  }
  return 0;
}
