#include "validator/queue_model.h"

#include <algorithm>

#include "se_sdk/se_time.h"

namespace validator {

void QueueModel::Add(const ModelEvent& event) {
  // Behind every event with the same time: equal times keep their arrival order.
  // Every time lies at or after the clock: ordered by distance from it, across the wrap too.
  const uint32_t clock = m_clock;
  auto place = std::upper_bound(
      m_events.begin(), m_events.end(), event.time,
      [clock](uint32_t time, const ModelEvent& e) { return time - clock < e.time - clock; });
  m_events.insert(place, event);
}

void QueueModel::TakeClock(uint32_t clock) {
  m_clock = clock;
  for (ModelEvent& e : m_events) {
    if (!SeNotBefore(e.time, clock)) e.time = clock;
  }
}

std::vector<BlockStep> QueueModel::Process(int32_t bufferOffset, int32_t frames) {
  std::vector<BlockStep> steps;
  const uint32_t end = m_clock + static_cast<uint32_t>(frames);
  uint32_t clock = m_clock;
  int32_t offset = bufferOffset;
  while (!m_events.empty() && m_events.front().time - m_clock < static_cast<uint32_t>(frames)) {
    const ModelEvent e = m_events.front();
    m_events.pop_front();
    if (e.time != clock) {
      const auto length = static_cast<int32_t>(e.time - clock);
      steps.push_back({true, clock, offset, length, {}});
      offset += length;
      clock = e.time;
    }
    steps.push_back({false, clock, 0, 0, e});
  }
  steps.push_back({true, clock, offset, static_cast<int32_t>(end - clock), {}});
  m_clock = end;
  return steps;
}

}  // namespace validator
