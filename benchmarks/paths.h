// The measured paths, shared by the benchmark suite and the instruction
// counter so that both measure the same work. Each path sets a module up in
// one state; Step() then does one unit of that path's work (a block, an event,
// a message) and leaves the module in the same state, ready for the next Step.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "se_sdk/se_abi.h"

namespace paths {

class Path {
 public:
  virtual ~Path() = default;
  virtual void Step() = 0;
};

enum class Module { kFramework, kMapper, kConverter };
// kStatic counts down towards sleep, as in every block a host calls it for;
// kStaticRunOut has run its countdown out and asks the host to sleep every block.
enum class Routine { kList, kCV, kStatic, kStaticRunOut };
// kNoneFire: rules for another message type, the common way for a rule not to
// fire; kNoneFireOnTheLastTest: type, channel and first data byte match, the
// second does not, so every rule runs its whole match.
enum class Rules { kNoneFire, kNoneFireOnTheLastTest, kAllFire };
enum class Order { kTimeOrder, kRandomOrder };

// A block of `frames` with nothing queued (the converter's gate closed).
std::unique_ptr<Path> EmptyBlock(Module module, int32_t frames);

// `events` pin updates spread over a block of 64 frames, added and then processed.
std::unique_ptr<Path> BlockWithEvents(int32_t events);

// With `queued` events waiting, one more at the tail, then a one-frame block
// that handles the head: the queue stays at `queued`.
std::unique_ptr<Path> AddEventAtTail(int32_t queued);

// `events` events added to an empty queue in time order or in random order,
// then all handled by one block.
std::unique_ptr<Path> FillAndDrain(int32_t events, Order order);

// The mapper with ten rules: one Note On added, its block, the messages sent.
std::unique_ptr<Path> MapperMessage(Rules rules);

// The mapper with one rule that turns Control Change 7 into 11 and stops the
// incoming message: `messages` Control Changes 7 spread over a 64-frame block,
// added and then processed, each sending one message.
std::unique_ptr<Path> MapperControlChanges(int32_t messages);

// A converter block of 64 frames in `routine`, its input unchanged or changed
// (and so a message sent) every block.
std::unique_ptr<Path> ConverterBlock(Routine routine, bool sends);

// What ran since the path was made: how many messages went to the host.
int32_t SendsOf(const Path& path);

}  // namespace paths
