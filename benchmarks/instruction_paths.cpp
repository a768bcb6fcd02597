// Runs every budgeted path under callgrind for scripts/instruction-budget.
//
// Callgrind is started with collection off and toggles it on the module's two
// entries (dispatcher and process) and off again inside lean_host_callback, so
// what it counts is the module's own work and nothing of the host's. For each
// path this program warms the path up, zeroes the counts, runs kSteps steps
// and dumps the counts under the path's name; it prints "path NAME STEPS UNITS" for
// each dump, UNITS the units of one step that its count is reported per (a
// step's messages, for a path that measures per message; 1 otherwise). Outside callgrind the client
// requests do nothing.
//
// Each path also states how many messages one step sends, and the program
// fails when that is not so: a rule that did not parse, say, would otherwise
// make "all rules fire" a cheap path that measures nothing.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "benchmarks/paths.h"

namespace {

// Enough for every path to reach its steady state: the converter's static
// routine counts 1024 frames down in blocks of 64 before it asks to sleep.
constexpr int kWarmUpSteps = 32;
constexpr int kSteps = 16;

void Measure(const char* name, int sendsPerStep, std::unique_ptr<paths::Path> path,
             int unitsPerStep = 1) {
  for (int i = 0; i < kWarmUpSteps; ++i) path->Step();
  const int32_t sendsBefore = paths::SendsOf(*path);
  CALLGRIND_ZERO_STATS;
  for (int i = 0; i < kSteps; ++i) path->Step();
  CALLGRIND_DUMP_STATS_AT(name);
  const int32_t sent = paths::SendsOf(*path) - sendsBefore;
  if (sent != sendsPerStep * kSteps) {
    std::fprintf(stderr, "%s: %d messages sent in %d steps, expected %d per step\n", name, sent,
                 kSteps, sendsPerStep);
    std::exit(1);
  }
  std::printf("path %s %d %d\n", name, kSteps, unitsPerStep);
}

}  // namespace

int main() {
  using paths::Module;
  using paths::Routine;
  using paths::Rules;
  Measure("framework.empty_block.1_frame", 0, paths::EmptyBlock(Module::kFramework, 1));
  Measure("framework.empty_block.4096_frames", 0, paths::EmptyBlock(Module::kFramework, 4096));
  Measure("framework.add_event_at_tail.10_queued", 0, paths::AddEventAtTail(10));
  Measure("framework.add_event_at_tail.10000_queued", 0, paths::AddEventAtTail(10000));
  Measure("mapper.empty_block.1_frame", 0, paths::EmptyBlock(Module::kMapper, 1));
  Measure("mapper.empty_block.4096_frames", 0, paths::EmptyBlock(Module::kMapper, 4096));
  Measure("mapper.event_through_ten_rules_none_fire", 1, paths::MapperMessage(Rules::kNoneFire));
  Measure("mapper.event_through_ten_rules_none_fire_on_the_last_test", 1,
          paths::MapperMessage(Rules::kNoneFireOnTheLastTest));
  Measure("mapper.message_through_ten_rules_all_fire", 11, paths::MapperMessage(Rules::kAllFire));
  Measure("mapper.ctrl_7_to_11.16_a_64_frame_block", 16, paths::MapperControlChanges(16), 16);
  Measure("converter.empty_block_gate_closed.1_frame", 0, paths::EmptyBlock(Module::kConverter, 1));
  Measure("converter.empty_block_gate_closed.4096_frames", 0,
          paths::EmptyBlock(Module::kConverter, 4096));
  Measure("converter.list.unchanged", 0, paths::ConverterBlock(Routine::kList, false));
  Measure("converter.list.sends", 1, paths::ConverterBlock(Routine::kList, true));
  Measure("converter.cv.unchanged", 0, paths::ConverterBlock(Routine::kCV, false));
  Measure("converter.cv.sends", 1, paths::ConverterBlock(Routine::kCV, true));
  Measure("converter.static.unchanged", 0, paths::ConverterBlock(Routine::kStatic, false));
  Measure("converter.static.sends", 1, paths::ConverterBlock(Routine::kStatic, true));
  Measure("converter.static_run_out.unchanged", 0,
          paths::ConverterBlock(Routine::kStaticRunOut, false));
  return 0;
}
