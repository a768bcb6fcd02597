// What the validator expects of a module's event queue and clock, kept apart
// from the module: events in time order (equal times in arrival order), the
// clock moved by Open, Resume and process calls only, and each block cut into
// stretches at the times of the events it handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace validator {

struct ModelEvent {
  uint32_t time = 0;
  int32_t kind = 0;
  int32_t int1 = 0;
  int32_t int2 = 0;
  intptr_t data = 0;  // pin index, or the validator's id of a deferred call
};

// One step of a block, in the order the module must take them.
struct BlockStep {
  bool isStretch = false;
  uint32_t clock = 0;  // stretch: its first sample; event: the sample it is handled at
  int32_t offset = 0;  // stretch only
  int32_t frames = 0;  // stretch only
  ModelEvent event;    // event only
};

class QueueModel {
 public:
  void Reset(uint32_t clock) {
    m_events.clear();
    m_clock = clock;
  }
  uint32_t Clock() const { return m_clock; }
  bool Empty() const { return m_events.empty(); }
  size_t Size() const { return m_events.size(); }

  // Queues an event whose time is already corrected (not before the clock).
  void Add(const ModelEvent& event);
  // Open and Resume: the clock becomes the host's; overdue events move up to it.
  void TakeClock(uint32_t clock);
  // A process call of `frames` > 0: the steps the module must take.
  std::vector<BlockStep> Process(int32_t bufferOffset, int32_t frames);

 private:
  std::deque<ModelEvent> m_events;
  uint32_t m_clock = 0;
};

}  // namespace validator
