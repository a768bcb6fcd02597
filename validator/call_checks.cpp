// The checks after every call of a checked instance: the reports of broken
// promises, the requests the module made, its clock, the deferred calls that
// ran, the module's own promises, opcode 10 against the queue model, and the
// twin.
#include <algorithm>

#include "se_sdk/se_time.h"
#include "validator/checked_instance.h"
#include "validator/report_tap.h"

namespace validator {
namespace {

// Before the first text the string holds just the bracket, so the size test adds a comma from the
// second text on: no texts give [], a and b give ["a", "b"].
std::string Join(const std::vector<std::string>& texts) {
  std::string joined = "[";
  for (const auto& t : texts) joined += (joined.size() > 1 ? ", \"" : "\"") + t + "\"";
  return joined + "]";
}

std::string RequestText(const sehost::HostRequest& r) {
  return "request " + std::to_string(r.opcode) + " (" + std::to_string(r.index) + ", " +
         std::to_string(r.value) + ", " + std::to_string(r.pointer) + ")";
}

bool SameRequests(const std::vector<sehost::HostRequest>& x,
                  const std::vector<sehost::HostRequest>& y) {
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
    // The pointer counts only for a sent message, where it carries the sample time; in other
    // requests it may differ between the twins.
    return p.opcode == q.opcode && p.index == q.index && p.value == q.value &&
           (p.opcode != kHostSendMidi || p.pointer == q.pointer);
  });
}

}  // namespace

// The first finding ends the checks. The call's handler has already moved the model on, so the
// model's clock and queue stand at what is expected after the call. Tolerant runs stop before the
// queue and twin checks, as a failed allocation may have lost an event.
Finding CheckedInstance::CheckCall(const HostCall& call, Figures& figures) {
  if (Finding f = CheckReports()) return f;
  const auto requests = m_main.TakeRequests();
  if (Finding f = CheckRequests(call, requests)) return f;
  if (std::string v = m_main.TakeViolation(); !v.empty()) return {"sleep", v};

  if (m_main.Module().SampleClock() != m_model.Clock()) {
    return {"clock", "module clock " + std::to_string(m_main.Module().SampleClock()) +
                         ", expected " + std::to_string(m_model.Clock())};
  }
  if (Finding f = CheckDeferredRuns()) return f;

  // The view points into m_call and the local request list, so it must not outlive this function.
  CallView view;
  view.exact = m_exact;
  view.isProcess = m_call.isProcess;
  view.steps = m_call.isProcess ? &m_call.steps : nullptr;
  view.requests = &requests;
  view.queueEmptyAfter = m_model.Empty();
  if (Finding f = m_kind.check(m_main.Module(), view)) return f;

  if (!m_exact) return {};
  if (Finding f = CheckQueueAnswer(figures)) return f;
  return CheckTwin(view, requests);
}

// Exact runs: each broken call reported once, in order, with the failed
// expression's text; the twin reports only what its own call still breaks.
Finding CheckedInstance::CheckReports() {
  if (!m_exact) return {};
  if (m_call.mainReports != m_call.expectedReports) {
    return {"reports",
            "reported " + Join(m_call.mainReports) + ", expected " + Join(m_call.expectedReports)};
  }
  if (m_call.twinReports != m_call.twinExpectedReports) {
    return {
        "reports",
        "the twin, given only calls that keep the contract or that are carried out all the same, "
        "reported " +
            Join(m_call.twinReports) + ", expected " + Join(m_call.twinExpectedReports)};
  }
  return {};
}

// Each request only from the calls that may make it; sends on an output MIDI
// pin, inside the block, in time order.
Finding CheckedInstance::CheckRequests(const HostCall& call,
                                       const std::vector<sehost::HostRequest>& requests) {
  const std::vector<BlockStep>* steps = m_call.isProcess ? &m_call.steps : nullptr;
  const uint32_t end = m_model.Clock();
  // The model's clock has already passed the block, so it gives the end, and the first step gives
  // the start. Outside a block the two are equal.
  const uint32_t start = steps ? steps->front().clock : end;
  uint32_t lastSent = start;
  const auto& pins = m_main.Host().Pins();
  for (const auto& r : requests) {
    bool allowed = false;
    switch (r.opcode) {
      case kHostSampleClock:
        allowed = call.kind == CallKind::kOpen || call.kind == CallKind::kResume;
        break;
      case kHostPinCount:
        allowed = call.kind == CallKind::kOpen;
        break;
      case kHostRefreshText:
        allowed = steps && r.index >= 0 && r.index < m_pinCount && PinType(r.index) == kText;
        break;
      case kHostSleep:
        allowed = steps != nullptr;
        break;
      case kHostSendMidi: {
        if (!steps) break;
        // Without this return, size() - 1 below would wrap on an empty list.
        if (pins.empty()) return {"send pin", RequestText(r) + ": the module declares no pins"};
        const size_t last = pins.size() - 1;
        // The host may give more pins than are declared, and the extra ones take the last declared
        // pin's properties: with 3 declared and 5 in all, index 4 reads pins[2]. A negative index
        // is raised to 0 just to keep the lookup in range; the next test refuses it.
        const auto& pin = pins[std::min(static_cast<size_t>(std::max(r.index, 0)), last)];
        if (r.index < 0 || r.index >= m_pinCount || pin.direction != kPinOutput ||
            pin.dataType != kMidi) {
          return {"send pin", RequestText(r) + ": not an output MIDI pin"};
        }
        const auto time = static_cast<uint32_t>(r.pointer);
        // Unsigned distances from the start stay right when the block crosses the wrap. From
        // 0xFFFFFFF0 to 0x10 is 32 samples: time 0x5 lies 21 in and passes, while time 0x10 lies
        // 32 in and is refused, as the end is not part of the block.
        if (time - start >= end - start) {  // across the clock's wrap too
          return {"send time", RequestText(r) + ": outside the block " + std::to_string(start) +
                                   " to " + std::to_string(end)};
        }
        if (!SeNotBefore(time, lastSent))
          return {"send order", RequestText(r) + ": earlier than the message before"};
        lastSent = time;
        allowed = true;
        break;
      }
      default:
        break;
    }
    // An opcode without a case above ends here too, so a new request must be given its calls
    // before a module may make it.
    if (!allowed) return {"request", RequestText(r) + " during this call"};
  }
  return {};
}

// Deferred calls run once each, in queue order, at their sample.
Finding CheckedInstance::CheckDeferredRuns() {
  // Pairs of a deferred call's id and the sample at which the model ran it; stretches of audio
  // between events are left out.
  std::vector<std::pair<intptr_t, uint32_t>> expectedRuns;
  for (const BlockStep& s : m_call.steps) {
    if (!s.isStretch && s.event.kind == kCallEvent) expectedRuns.push_back({s.event.data, s.clock});
  }
  const auto runs = m_main.TakeDeferredRuns();
  // Exact runs need the same calls in the same order. In tolerant runs a failed allocation may
  // have lost a call, so missing ones pass, but a call with an unexpected id or at another sample
  // still fails.
  const bool runsFit =
      m_exact ? runs == expectedRuns : std::all_of(runs.begin(), runs.end(), [&](const auto& run) {
        return std::find(expectedRuns.begin(), expectedRuns.end(), run) != expectedRuns.end();
      });
  if (runsFit) return {};
  return {"deferred", std::to_string(runs.size()) + " deferred calls ran, " +
                          std::to_string(expectedRuns.size()) + " expected (or at other samples)"};
}

// Opcode 10 against the model's queue, and it reports nothing.
Finding CheckedInstance::CheckQueueAnswer(Figures& figures) {
  ++figures.hostCalls;
  // The answer is kept in m_call because CheckTwin compares the twin's with it, so this check has
  // to come first.
  const bool empty = m_call.queueEmpty = m_main.Host().QueueEmpty();
  if (TakeReports().size() != 0) return {"reports", "opcode 10 was reported"};
  if (empty == m_model.Empty()) return {};
  return {"queue", std::string("opcode 10 says the queue is ") + (empty ? "empty" : "not empty") +
                       " with " + std::to_string(m_model.Size()) + " events expected"};
}

// The twin: same requests, same answers, same clock, same queue.
Finding CheckedInstance::CheckTwin(const CallView& view,
                                   const std::vector<sehost::HostRequest>& requests) {
  if (!m_twin.Alive()) return {};
  const auto twinRequests = m_twin.TakeRequests();
  m_twin.TakeDeferredRuns();
  const std::string twinViolation = m_twin.TakeViolation();
  m_kind.check(m_twin.Module(), view);  // only to clear what it recorded
  if (!SameRequests(requests, twinRequests)) {
    return {"twin", "made " + std::to_string(requests.size()) + " requests where its twin made " +
                        std::to_string(twinRequests.size()) + " (or other ones)"};
  }
  if (m_call.answer != m_call.twinAnswer || !m_call.recordDifference.empty()) {
    return {"twin", "answered " + std::to_string(m_call.answer) + ", its twin " +
                        std::to_string(m_call.twinAnswer) + " " + m_call.recordDifference};
  }
  if (m_twin.Module().SampleClock() != m_main.Module().SampleClock() ||
      m_twin.Host().QueueEmpty() != m_call.queueEmpty || !twinViolation.empty()) {
    return {"twin", "clock or queue differ from its twin's"};
  }
  // Reports the twin's queue question may have left are dropped, or they would count as the next
  // call's.
  TakeReports();
  return {};
}

// Fault runs, at the end: whatever failed before, the instance still answers and processes.
Finding CheckedInstance::StillWorks(Figures& figures) {
  // The play has switched the injected faults off by now, so a main that failed earlier must
  // succeed here.
  if (!m_main.Alive()) m_main.Create(0, 0);
  if (!m_main.Alive()) return {"main", "no module without any allocation failing"};
  if (!m_open) {
    m_main.Host().Open();
    m_model.TakeClock(m_main.Host().Clock());
    ++figures.hostCalls;
  }
  SEModuleProperties properties{};
  const int32_t answer = m_main.Host().Dispatch(kOpGetModuleProperties, 0, 0, &properties);
  const uint32_t clock = m_main.Module().SampleClock();
  // A fresh id cannot be mistaken for a deferred call still queued from the scenario. Due at the
  // clock's present value, it must run at the first sample of the 64-frame block, which the pair
  // of id and clock below looks for.
  const intptr_t id = m_nextDeferredId++;
  m_main.Deferred(clock, id);
  m_main.Process(64, 0);
  figures.hostCalls += 3;
  TakeReports();
  m_main.TakeRequests();
  const auto runs = m_main.TakeDeferredRuns();
  CallView view;
  view.exact = false;
  m_kind.check(m_main.Module(), view);
  if (answer != 0 && answer != 1)
    return {"afterwards", "module properties answered " + std::to_string(answer)};
  if (m_main.Module().SampleClock() != clock + 64)
    return {"afterwards", "a block of 64 frames did not move the clock by 64"};
  if (std::find(runs.begin(), runs.end(), std::make_pair(id, clock)) == runs.end()) {
    return {"afterwards", "a deferred call at the block's first sample did not run there"};
  }
  if (m_main.Close() != 1) return {"afterwards", "closing did not answer 1"};
  return {};
}

}  // namespace validator
