// The rule checker's whole analysis, as the workbench page redoes it while the
// user types: exact over every channel message, for each rule set of
// benchmarks/rule_sets (the sets the instruction budget counts too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_analysis.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"

namespace {

using Texts = std::vector<std::string>;

struct RuleSet {
  std::string name;
  Texts texts;
};

std::vector<RuleSet> ReadRuleSets() {
  std::vector<RuleSet> sets;
  for (const auto& entry : std::filesystem::directory_iterator(SE_RULE_SETS_DIR)) {
    if (entry.path().extension() != ".rules") continue;
    std::ifstream file(entry.path());
    sets.push_back({entry.path().stem().string(), rulecheck::ReadRuleLines(file)});
  }
  std::sort(sets.begin(), sets.end(),
            [](const RuleSet& a, const RuleSet& b) { return a.name < b.name; });
  return sets;
}

std::vector<mapper::MappingRule> Parsed(const Texts& texts, int32_t& highest) {
  const rulecheck::LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size(); ++k) rules.push_back(module.Rule(static_cast<int32_t>(k)));
  highest = module.HighestRule();
  return rules;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<RuleSet> sets = ReadRuleSets();
  for (const RuleSet& set : sets) {
    // The analysis alone, on the rules as the module holds them.
    benchmark::RegisterBenchmark(
        ("AnalyseRules/" + set.name).c_str(),
        [texts = set.texts](benchmark::State& state) {
          int32_t highest = 0;
          const auto rules = Parsed(texts, highest);
          for (auto _ : state) benchmark::DoNotOptimize(rulecheck::AnalyseRules(rules, highest));
        })
        ->Unit(benchmark::kMillisecond);
    // All that rulecheck does before it prints: the module reads the rules,
    // the analysis, the words and their examples played through the module.
    benchmark::RegisterBenchmark(("CheckRules/" + set.name).c_str(), [texts = set.texts](
                                                                         benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(rulecheck::CheckRules(texts));
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
