// The event queue and the block loop of SEModule_base.
//
// Events wait in a singly linked list in time order (equal times in arrival
// order). A block is cut at each due event: the process routine runs for the
// samples before it, the clock moves to its sample, the event is carried out,
// and processing goes on from there. Handled records go to a spare list and are
// reused, so a module allocates only while its queue grows past its largest size.
//
// The host's clock is a 32-bit count that wraps (after 27 hours at 44.1 kHz), so
// no time here is compared as a plain number. The queue is ordered by each
// event's distance ahead of the module's clock, and a time counts as earlier
// than another when their difference, taken as a signed 32-bit value, is below
// 0. Wherever all the times lie within 2^31 samples of each other and no block
// crosses the wrap, this gives the plain comparison's results exactly.
#include <cstdlib>

#include "se_sdk/se_contract.h"
#include "se_sdk/se_module_base.h"
#include "se_sdk/se_time.h"

void SEModule_base::AddEvent(const SeEvent* p_event) noexcept {
  // A kind we do not know is still queued and consumed at its time, so that the
  // queue looks the same to the host as for any other event; only the report is extra.
  SE_EXPECT(p_event->kind == kPinUpdateEvent || p_event->kind == kMidiEvent ||
            p_event->kind == kCallEvent);
  if (p_event->kind == kPinUpdateEvent) {
    // A pin that does not exist can never be updated: drop the event now.
    if (!GetPin(static_cast<int32_t>(p_event->data))) return;
  } else if (p_event->kind == kMidiEvent || p_event->kind == kCallEvent) {
    // Early, but harmless: it waits and is handled once the module is open.
    SE_EXPECT(m_isOpen);
  }
  uint32_t time = p_event->time_stamp;
  if (!SE_EXPECT_PROMISE(SeNotBefore(p_event->time_stamp, SampleClock()),
                         "p_event->time_stamp >= SampleClock()")) {
    time = m_sampleClock;  // overdue: handled at the next sample, as Resume would
  }
  SeEvent* e = TakeEventRecord();
  if (!e) {  // out of memory: the event is lost, the host is not
    // A deferred call's record became ours with the call; lost with it, it is released.
    if (p_event->kind == kCallEvent) std::free(reinterpret_cast<SeDeferredCall*>(p_event->data));
    return;
  }
  e->time_stamp = time;
  e->kind = p_event->kind;
  e->int1 = p_event->int1;
  e->int2 = p_event->int2;
  e->data = p_event->data;
  e->next = nullptr;

  if (!m_events) {
    m_events = m_lastEvent = e;
    return;
  }
  // Every queued time lies at or ahead of the clock, so distances from it order
  // the queue the same across the wrap as anywhere else.
  const uint32_t clock = m_sampleClock;
  const uint32_t ahead = time - clock;
  if (ahead >= m_lastEvent->time_stamp - clock) {  // the common case: no walk
    m_lastEvent->next = e;
    m_lastEvent = e;
    return;
  }
  if (ahead < m_events->time_stamp - clock) {
    e->next = m_events;
    m_events = e;
    return;
  }
  SeEvent* before = m_events;
  while (before->next->time_stamp - clock <= ahead) before = before->next;
  e->next = before->next;
  before->next = e;
}

void SEModule_base::ProcessBlock(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  if (!SE_EXPECT(m_isOpen)) return;
  if (!SE_EXPECT(sampleFrames > 0)) return;
  if (m_events) {
    ProcessBlockWithEvents(bufferOffset, sampleFrames);
    return;
  }
  // The common block, nothing queued: one routine call and no loop state to
  // keep across it, so that it costs the same whatever its length.
  m_blockEnd = m_sampleClock + static_cast<uint32_t>(sampleFrames);
  (this->*m_processRoutine)(bufferOffset, sampleFrames);
  m_sampleClock = m_blockEnd;
}

void SEModule_base::ProcessBlockWithEvents(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  uint32_t current_sample_clock = m_sampleClock;
  const uint32_t blockEnd = current_sample_clock + static_cast<uint32_t>(sampleFrames);
  uint32_t remaining = static_cast<uint32_t>(sampleFrames);

  // A loop, not a test of the head alone: several events may share one sample.
  while (m_events) {
    SeEvent* next_event = m_events;
    // Measured from the clock, not against the block's end, which may have wrapped.
    uint32_t ahead = next_event->time_stamp - current_sample_clock;
    if (!SE_EXPECT_PROMISE(SeNotBefore(next_event->time_stamp, current_sample_clock),
                           "next_event->time_stamp >= current_sample_clock")) {
      next_event->time_stamp = current_sample_clock;
      ahead = 0;
    }
    const uint32_t stretch = ahead < remaining ? ahead : remaining;
    if (stretch != 0) {
      (this->*m_processRoutine)(bufferOffset, static_cast<int32_t>(stretch));
      // Raised only now, so that the routine saw the clock of its first sample.
      current_sample_clock += stretch;
      m_sampleClock = current_sample_clock;
      remaining -= stretch;
      if (remaining == 0) return;  // the head lies at or after the block's end
      bufferOffset = static_cast<int32_t>(static_cast<uint32_t>(bufferOffset) + stretch);
    }
    m_events = next_event->next;
    if (!m_events) m_lastEvent = nullptr;
    HandleEvent(next_event);
    RecycleEventRecord(next_event);
  }
  (this->*m_processRoutine)(bufferOffset, static_cast<int32_t>(remaining));
  m_sampleClock = blockEnd;
}

void SEModule_base::HandleEvent(SeEvent* e) noexcept {
  if (!SE_EXPECT(e->time_stamp == SampleClock())) e->time_stamp = m_sampleClock;
  switch (e->kind) {
    case kPinUpdateEvent:
      if (SEPin* pin = GetPin(static_cast<int32_t>(e->data))) pin->Update(e->int1, e->int2);
      break;
    case kMidiEvent:
      OnMidiMessage(e->time_stamp, e->int1, static_cast<int16_t>(e->int2));
      break;
    case kCallEvent:
      if (auto* call = reinterpret_cast<SeDeferredCall*>(e->data)) {
        if (call->routine) call->routine(call->userData);
        std::free(call);  // handed over by the host, allocated with malloc
      }
      break;
    default:  // unknown kinds were reported when added; consumed without effect
      break;
  }
}

void SEModule_base::Resume() noexcept {
  SE_EXPECT(m_isOpen);  // nothing was paused yet; reading the clock does no harm
  TakeHostClock();
}

void SEModule_base::TakeHostClock() noexcept {
  m_sampleClock = static_cast<uint32_t>(CallHost(kHostSampleClock, 0, 0, nullptr, 0.0f));
  // Overdue events move up to the clock; they stay in order, so the queue stays sorted.
  for (SeEvent* e = m_events; e; e = e->next) {
    if (!SeNotBefore(e->time_stamp, m_sampleClock)) e->time_stamp = m_sampleClock;
  }
}

SeEvent* SEModule_base::TakeEventRecord() noexcept {
  if (SeEvent* spare = m_spareEvents) {
    m_spareEvents = spare->next;
    return spare;
  }
  return new (std::nothrow) SeEvent;
}

void SEModule_base::RecycleEventRecord(SeEvent* e) noexcept {
  e->next = m_spareEvents;
  m_spareEvents = e;
}

void SEModule_base::ReleaseEvents() noexcept {
  while (SeEvent* e = m_events) {
    m_events = e->next;
    if (e->kind == kCallEvent) std::free(reinterpret_cast<SeDeferredCall*>(e->data));
    delete e;
  }
  m_lastEvent = nullptr;
  while (SeEvent* e = m_spareEvents) {
    m_spareEvents = e->next;
    delete e;
  }
}
