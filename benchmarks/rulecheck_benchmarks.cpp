// The rule checker's whole analysis of ten rules, as the workbench page redoes
// it while the user types: exact over every channel message.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "checker/loaded_mapper.h"
#include "checker/rule_analysis.h"
#include "checker/rule_report.h"

namespace {

using Texts = std::vector<std::string>;

// A keyboard split with velocity layers, controllers and program changes: what users write.
const Texts kEveryday = {
    "1,NoteOn,*,59,1,127,n,2,*,*,*,*,*",
    "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
    "1,NoteOn,60,*,101,127,n,4,*,*,*,*,*",
    "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*",
    "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*",
    "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0",
    "*,Ctrl,64,64,64,127,n,*,NoteOn,36,36,100,100",
    "*,ProgChg,1,8,*,*,y,*,NoteOn,36,43,100,100",
    "*,ProgChg,1,8,*,*,n,*,NoteOff,36,43,0,0",
    "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<",
};

// Every rule fires on every message and sends a Note On, so every note hangs.
const Texts kEverythingSounds(10, "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>");

// The most work: every message sends Note Ons and then ends them, so no note
// hangs and every message of every type has to be played.
const Texts kEverythingEnded = {
    "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOff,*,*,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOff,*,*,*,*,<,>", "*,*,*,*,*,*,y,*,NoteOff,*,*,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOff,*,*,*,*,<,>", "*,*,*,*,*,*,n,*,NoteOff,*,*,*,*,<,>",
};

// As kEverythingEnded, but the notes land on half of each channel's keys only,
// so no channel is ever done with and every message of every type is played.
const Texts kHalfTheKeysEnded = {
    "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>",  "*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>", "*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>",
    "*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>", "*,*,*,*,*,*,n,*,NoteOff,0,63,*,*,<,>",
};

std::vector<mapper::MappingRule> Parsed(const Texts& texts, int32_t& highest) {
  const rulecheck::LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size(); ++k) rules.push_back(module.Rule(static_cast<int32_t>(k)));
  highest = module.HighestRule();
  return rules;
}

void BM_AnalyseTenRules(benchmark::State& state, const Texts* texts) {
  int32_t highest = 0;
  const std::vector<mapper::MappingRule> rules = Parsed(*texts, highest);
  for (auto _ : state) benchmark::DoNotOptimize(rulecheck::AnalyseRules(rules, highest));
}
BENCHMARK_CAPTURE(BM_AnalyseTenRules, everyday, &kEveryday)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalyseTenRules, everything_sounds, &kEverythingSounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalyseTenRules, everything_ended, &kEverythingEnded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalyseTenRules, half_the_keys_ended, &kHalfTheKeysEnded)
    ->Unit(benchmark::kMillisecond);

// All that rulecheck does before it prints: the module reads the rules, the
// analysis, the words and their examples played through the module.
void BM_CheckTenRules(benchmark::State& state, const Texts* texts) {
  for (auto _ : state) benchmark::DoNotOptimize(rulecheck::CheckRules(*texts));
}
BENCHMARK_CAPTURE(BM_CheckTenRules, everyday, &kEveryday)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckTenRules, everything_sounds, &kEverythingSounds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckTenRules, everything_ended, &kEverythingEnded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CheckTenRules, half_the_keys_ended, &kHalfTheKeysEnded)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
