// Time per block, per event and per message on the paths of paths.h.
#include <benchmark/benchmark.h>

#include "benchmarks/paths.h"

namespace {

using paths::Module;
using paths::Order;
using paths::Routine;
using paths::Rules;

void Run(benchmark::State& state, paths::Path& path) {
  for (auto _ : state) path.Step();
}

// Flat in the frames: a block without events is one routine call.
void BM_EmptyBlock(benchmark::State& state, Module module) {
  auto path = paths::EmptyBlock(module, static_cast<int32_t>(state.range(0)));
  Run(state, *path);
}
BENCHMARK_CAPTURE(BM_EmptyBlock, framework, Module::kFramework)->Arg(1)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_EmptyBlock, mapper, Module::kMapper)->Arg(1)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(BM_EmptyBlock, converter_gate_closed, Module::kConverter)
    ->Arg(1)
    ->Arg(64)
    ->Arg(4096);

void BM_BlockWithEvents(benchmark::State& state) {
  auto path = paths::BlockWithEvents(static_cast<int32_t>(state.range(0)));
  Run(state, *path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BlockWithEvents)->Arg(1)->Arg(4)->Arg(16)->Arg(64);

// Flat in the queue's length: the tail is reached without a walk.
void BM_AddEventAtTail(benchmark::State& state) {
  auto path = paths::AddEventAtTail(static_cast<int32_t>(state.range(0)));
  Run(state, *path);
}
BENCHMARK(BM_AddEventAtTail)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Per event: flat in time order, growing with the queue in random order.
void BM_AddEventFillAndDrain(benchmark::State& state, Order order) {
  auto path = paths::FillAndDrain(static_cast<int32_t>(state.range(0)), order);
  Run(state, *path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(BM_AddEventFillAndDrain, time_order, Order::kTimeOrder)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK_CAPTURE(BM_AddEventFillAndDrain, random_order, Order::kRandomOrder)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);

void BM_MapperTenRules(benchmark::State& state, Rules rules) {
  auto path = paths::MapperMessage(rules);
  Run(state, *path);
}
BENCHMARK_CAPTURE(BM_MapperTenRules, none_fire, Rules::kNoneFire);
BENCHMARK_CAPTURE(BM_MapperTenRules, none_fire_on_the_last_test, Rules::kNoneFireOnTheLastTest);
BENCHMARK_CAPTURE(BM_MapperTenRules, all_fire, Rules::kAllFire);

// Per message: Control Changes 7 sent as 11 by one rule, a 64-frame block of them.
void BM_MapperControlChanges(benchmark::State& state) {
  auto path = paths::MapperControlChanges(static_cast<int32_t>(state.range(0)));
  Run(state, *path);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapperControlChanges)->Arg(16);

void BM_ConverterBlock(benchmark::State& state, Routine routine, bool sends) {
  auto path = paths::ConverterBlock(routine, sends);
  Run(state, *path);
}
BENCHMARK_CAPTURE(BM_ConverterBlock, list_unchanged, Routine::kList, false);
BENCHMARK_CAPTURE(BM_ConverterBlock, list_sends, Routine::kList, true);
BENCHMARK_CAPTURE(BM_ConverterBlock, cv_unchanged, Routine::kCV, false);
BENCHMARK_CAPTURE(BM_ConverterBlock, cv_sends, Routine::kCV, true);
BENCHMARK_CAPTURE(BM_ConverterBlock, static_unchanged, Routine::kStatic, false);
BENCHMARK_CAPTURE(BM_ConverterBlock, static_sends, Routine::kStatic, true);
BENCHMARK_CAPTURE(BM_ConverterBlock, static_run_out_unchanged, Routine::kStaticRunOut, false);

}  // namespace

BENCHMARK_MAIN();
