#include "checked_instance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "choices.h"
#include "report_tap.h"
#include "se_contract.h"

namespace validator {
namespace {

thread_local Side* t_processing = nullptr;

const char* const kUnknownKindReport =
    "p_event->kind == kPinUpdateEvent || p_event->kind == kMidiEvent || p_event->kind == kCallEvent";

std::string Join(const std::vector<std::string>& texts) {
  std::string joined = "[";
  for (const auto& t : texts) joined += (joined.size() > 1 ? ", \"" : "\"") + t + "\"";
  return joined + "]";
}

std::string RequestText(const sehost::HostRequest& r) {
  return "request " + std::to_string(r.opcode) + " (" + std::to_string(r.index) + ", " + std::to_string(r.value) +
         ", " + std::to_string(r.pointer) + ")";
}

uint32_t EventTime(uint32_t clock, int64_t delta) {
  const int64_t time = static_cast<int64_t>(clock) + delta;
  return static_cast<uint32_t>(std::clamp<int64_t>(time, 0, std::numeric_limits<uint32_t>::max()));
}

// Values the audio inputs take: the usual range, just outside it, and every
// kind of float a host may pass on from another module.
float AudioValue(Choices& choices) {
  static const float kValues[] = {0.0f, 0.5f, 1.0f, 0.25f, -0.1f, 1.5f, 2.1f, 1.0f / 127.0f, -0.0f,
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(),
                                  -std::numeric_limits<float>::denorm_min(), FLT_MIN / 2, 1e30f, -1e30f};
  const uint32_t pick = choices.Below(sizeof kValues / sizeof kValues[0] + 3);
  if (pick < sizeof kValues / sizeof kValues[0]) return kValues[pick];
  return static_cast<float>(choices.Between(-2000, 2000)) / 1000.0f;
}

}  // namespace

void Side::Create(int32_t hostPins, uint32_t hostClock) {
  Close();
  m_host = MakeTappedHost(m_entry, this);
  if (!m_host->Created()) return;
  m_host->SetMaxFrames(8192);  // offsets up to 4096 plus blocks up to 4096
  m_host->SetPinCount(hostPins);
  m_host->SetClock(hostClock);
}

int32_t Side::Close() {
  if (!m_host) return 1;
  const int32_t answer = m_host->Created() ? CloseTappedHost(*m_host) : 1;
  m_host.reset();
  return answer;
}

void Side::Process(int32_t frames, int32_t offset) {
  t_processing = this;
  m_host->Process(frames, offset);
  t_processing = nullptr;
}

void Side::Deferred(uint32_t time, intptr_t id) {
  m_host->DeferredCall(time, &Side::DeferredRoutine, reinterpret_cast<void*>(id));
}

void SE_CALL Side::DeferredRoutine(void* userData) {
  Side* side = t_processing;
  if (!side) return;  // cannot happen: a routine runs inside ProcessBlock
  side->m_deferredRuns.push_back({reinterpret_cast<intptr_t>(userData), side->Module().SampleClock()});
}

std::vector<sehost::HostRequest> Side::TakeRequests() {
  std::vector<sehost::HostRequest> requests;
  if (!Alive()) return requests;
  requests = m_host->Requests();
  m_host->ClearRecords();
  return requests;
}

bool Side::OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t, int32_t, void*) {
  if (opcode == kHostSleep && m_violation.empty() &&
      static_cast<SEModule_base*>(descriptor->object)->EventsQueued()) {
    m_violation = "sleep requested while an event is queued";
  }
  return false;
}

CheckedInstance::CheckedInstance(const ModuleKind& kind, Exactness exactness)
    : m_kind(kind), m_exact(exactness == Exactness::kExact), m_main(kind.entry), m_twin(kind.entry) {
  m_main.Create(0, 0);
  if (m_exact) m_twin.Create(0, 0);
}

int32_t CheckedInstance::PinType(int32_t pin) {
  const auto& pins = m_main.Host().Pins();
  if (pins.empty() || pin < 0) return -1;
  return pins[std::min(static_cast<size_t>(pin), pins.size() - 1)].dataType;
}

void CheckedInstance::FillAudio(Side& side, int32_t frames, int32_t offset, int32_t pattern) {
  const auto& pins = side.Host().Pins();
  for (size_t pin = 0; pin < pins.size(); ++pin) {
    if (pins[pin].dataType != kAudio) continue;
    SeededChoices choices(static_cast<uint64_t>(pattern) * 31 + pin);
    auto& buffer = side.Host().Audio(static_cast<int32_t>(pin));
    int32_t at = offset;
    const int32_t end = offset + frames;
    while (at < end) {
      const int32_t length = choices.OneIn(3) ? 1 : 1 + static_cast<int32_t>(choices.Below(static_cast<uint32_t>(frames)));
      const int32_t stop = std::min(end, at + length);
      std::fill(buffer.begin() + at, buffer.begin() + stop, AudioValue(choices));
      at = stop;
    }
  }
}

Finding CheckedInstance::Apply(const HostCall& call, Figures& figures) {
  if (call.kind != CallKind::kRecreate && !m_main.Alive()) return {};
  ++figures.hostCalls;
  std::vector<std::string> expectedReports;
  std::vector<BlockStep> steps;
  bool isProcess = false;
  m_answer = m_twinAnswer = 0;
  m_recordDifference.clear();

  // First the main instance; the twin gets its contract-keeping equivalent
  // only after the main instance's reports have been taken.
  auto twin = [&](auto&& action) {
    if (m_exact && m_twin.Alive()) action(m_twin);
  };
  std::vector<std::string> mainReports;
  std::vector<std::string> twinReports;
  auto takeMainReports = [&] { mainReports = TakeReports(); };

  switch (call.kind) {
    case CallKind::kRecreate: {
      const int32_t answer = m_main.Close();
      m_twin.Close();
      m_main.Create(call.a, static_cast<uint32_t>(call.delta));
      if (m_exact) m_twin.Create(call.a, static_cast<uint32_t>(call.delta));
      m_model.Reset(0);
      m_open = false;
      m_hostPins = call.a;
      m_pinCount = 0;
      takeMainReports();
      if (answer != 1) return {"close", "closing answered " + std::to_string(answer) + ", not 1"};
      if (m_exact && !m_main.Alive()) return {"main", "main gave no module without any allocation failing"};
      if (!m_main.Alive()) return {};
      break;
    }
    case CallKind::kOpen: {
      m_main.Host().Open();
      takeMainReports();
      twin([](Side& s) { s.Host().Open(); });
      m_model.TakeClock(m_main.Host().Clock());
      m_open = true;
      const auto declared = static_cast<int32_t>(m_main.Host().Pins().size());
      m_pinCount = m_exact ? (declared == 0 ? 0 : std::max(m_hostPins, declared)) : m_main.Module().PinCount();
      if (m_main.Module().PinCount() != m_pinCount) {
        return {"pin array", std::to_string(m_main.Module().PinCount()) + " pins, expected " + std::to_string(m_pinCount)};
      }
      break;
    }
    case CallKind::kSampleRate:
      m_main.Host().SetSampleRate(call.f);
      takeMainReports();
      twin([&](Side& s) { s.Host().SetSampleRate(call.f); });
      break;
    case CallKind::kBlockSize:
      m_main.Host().SetBlockSize(call.a);
      takeMainReports();
      twin([&](Side& s) { s.Host().SetBlockSize(call.a); });
      break;
    case CallKind::kQuery: {
      // The records start alike, so whatever a module leaves unwritten compares equal too.
      SEPinProperties mainPin{}, twinPin{};
      SEModuleProperties mainModule{}, twinModule{};
      alignas(8) unsigned char mainRecord[256] = {}, twinRecord[256] = {};
      auto recordFor = [&](int32_t opcode, bool main) -> void* {
        if (opcode == kOpGetPinProperties) return main ? static_cast<void*>(&mainPin) : &twinPin;
        if (opcode == kOpGetModuleProperties) return main ? static_cast<void*>(&mainModule) : &twinModule;
        return main ? mainRecord : twinRecord;
      };
      m_answer = m_main.Host().Dispatch(call.a, call.b, 0, recordFor(call.a, true));
      takeMainReports();
      if (m_answer != 0 && m_answer != 1) {
        return {"answer", "opcode " + std::to_string(call.a) + " answered " + std::to_string(m_answer)};
      }
      twin([&](Side& s) { m_twinAnswer = s.Host().Dispatch(call.a, call.b, 0, recordFor(call.a, false)); });
      if (m_exact) {
        auto same = [](const char* x, const char* y) { return x == y || (x && y && std::strcmp(x, y) == 0); };
        const bool equal = mainPin.direction == twinPin.direction && mainPin.dataType == twinPin.dataType &&
                           mainPin.flags == twinPin.flags && same(mainPin.name, twinPin.name) &&
                           same(mainPin.defaultText, twinPin.defaultText) && same(mainPin.listText, twinPin.listText) &&
                           same(mainModule.name, twinModule.name) && same(mainModule.about, twinModule.about) &&
                           std::memcmp(mainRecord, twinRecord, sizeof mainRecord) == 0;
        if (!equal) m_recordDifference = "the answer records differ";
      }
      break;
    }
    case CallKind::kPinUpdate:
    case CallKind::kText:
    case CallKind::kMidi:
    case CallKind::kDeferred:
    case CallKind::kUnknownKind: {
      uint32_t time = EventTime(m_model.Clock(), call.delta);
      ModelEvent event;
      event.kind = call.kind == CallKind::kPinUpdate || call.kind == CallKind::kText ? kPinUpdateEvent
                   : call.kind == CallKind::kMidi                                     ? kMidiEvent
                   : call.kind == CallKind::kDeferred                                 ? kCallEvent
                                                                                      : call.a;
      const bool known = event.kind == kPinUpdateEvent || event.kind == kMidiEvent || event.kind == kCallEvent;
      if (!known) expectedReports.push_back(kUnknownKindReport);
      bool dropped = false;
      if (event.kind == kPinUpdateEvent) {
        if (m_pinCount == 0) {
          expectedReports.push_back("m_pins != 0");
          dropped = true;
        } else if (call.a < 0 || call.a >= m_pinCount) {
          expectedReports.push_back("index >= 0 && index < m_pinCount");
          dropped = true;
        }
      }
      if (!dropped && time < m_model.Clock()) {
        expectedReports.push_back("p_event->time_stamp >= SampleClock()");
      }
      const uint32_t due = std::max(time, m_model.Clock());
      // A text for a pin that does not exist goes as a plain pin update: the host
      // keeps no text for an event the module drops, so the twin's texts stay in step.
      const bool text = call.kind == CallKind::kText && !dropped;
      auto send = [&](Side& s, uint32_t at) {
        if (text) {
          s.Host().Text(at, call.a, call.text, call.b);
        } else if (event.kind == kPinUpdateEvent) {
          s.Host().PinUpdate(at, call.a, call.b, call.c);
        } else if (event.kind == kMidiEvent) {
          s.Host().Midi(at, call.a, call.b);
        } else if (event.kind == kCallEvent) {
          s.Deferred(at, event.data);
        } else {
          s.Host().AddEvent(at, event.kind, call.b, call.c, 0);
        }
      };
      if (event.kind == kPinUpdateEvent) {
        event.int1 = call.b;
        event.int2 = text ? -1 : call.c;  // a text's value is the host's own index
        event.data = call.a;
      } else if (event.kind == kMidiEvent) {
        event.int1 = call.a;
        event.int2 = call.b;
      } else if (event.kind == kCallEvent) {
        event.data = m_nextDeferredId++;
      }
      send(m_main, time);
      takeMainReports();
      if (!dropped) {
        event.time = due;
        m_model.Add(event);
        twin([&](Side& s) {
          if (known) {
            send(s, due);
          } else {
            s.Deferred(due, kStandInCall);
          }
        });
      }
      break;
    }
    case CallKind::kResume: {
      const uint32_t clock = EventTime(m_main.Host().Clock(), call.delta);
      m_main.Host().SetClock(clock);
      m_main.Host().Resume();
      takeMainReports();
      twin([&](Side& s) {
        s.Host().SetClock(clock);
        s.Host().Resume();
      });
      m_model.TakeClock(clock);
      break;
    }
    case CallKind::kProcess: {
      if (!m_open || call.a <= 0) {
        expectedReports.push_back(!m_open ? "m_isOpen" : "sampleFrames > 0");
        const uint32_t hostClock = m_main.Host().Clock();
        m_main.Process(call.a, call.b);
        m_main.Host().SetClock(hostClock);  // the module processed nothing; the host's clock stays
        takeMainReports();
        break;
      }
      isProcess = true;
      FillAudio(m_main, call.a, call.b, call.c);
      steps = m_model.Process(call.b, call.a);
      m_main.Process(call.a, call.b);
      takeMainReports();
      twin([&](Side& s) {
        FillAudio(s, call.a, call.b, call.c);
        s.Process(call.a, call.b);
      });
      break;
    }
    case CallKind::kBadOpcode: {
      if (call.a >= 0 && call.a < kOpcodeCount) return {};
      expectedReports.push_back(kUnknownOpcodeReport);
      m_answer = m_main.Host().Dispatch(call.a, 0, 0, nullptr);
      takeMainReports();
      if (m_answer != 0) return {"answer", "opcode " + std::to_string(call.a) + " answered " + std::to_string(m_answer)};
      break;
    }
  }
  twinReports = TakeReports();
  if (!expectedReports.empty()) ++figures.brokenCalls;

  if (m_exact && mainReports != expectedReports) {
    return {"reports", "reported " + Join(mainReports) + ", expected " + Join(expectedReports)};
  }
  if (m_exact && !twinReports.empty()) {
    return {"reports", "the twin, given only calls that keep the contract, reported " + Join(twinReports)};
  }
  return CheckCall(call, expectedReports, isProcess ? &steps : nullptr, figures);
}

Finding CheckedInstance::CheckCall(const HostCall& call, const std::vector<std::string>&,
                                   const std::vector<BlockStep>* steps, Figures& figures) {
  const auto requests = m_main.TakeRequests();
  if (Finding f = CheckRequests(call, requests, steps)) return f;
  if (std::string v = m_main.TakeViolation(); !v.empty()) return {"sleep", v};

  if (m_main.Module().SampleClock() != m_model.Clock()) {
    return {"clock", "module clock " + std::to_string(m_main.Module().SampleClock()) + ", expected " +
                         std::to_string(m_model.Clock())};
  }

  // Deferred calls run once each, in queue order, at their sample.
  std::vector<std::pair<intptr_t, uint32_t>> expectedRuns;
  if (steps) {
    for (const BlockStep& s : *steps) {
      if (!s.isStretch && s.event.kind == kCallEvent) expectedRuns.push_back({s.event.data, s.clock});
    }
  }
  const auto runs = m_main.TakeDeferredRuns();
  const bool runsFit = m_exact ? runs == expectedRuns
                               : std::all_of(runs.begin(), runs.end(), [&](const auto& run) {
                                   return std::find(expectedRuns.begin(), expectedRuns.end(), run) != expectedRuns.end();
                                 });
  if (!runsFit) {
    return {"deferred", std::to_string(runs.size()) + " deferred calls ran, " + std::to_string(expectedRuns.size()) +
                            " expected (or at other samples)"};
  }

  CallView view;
  view.exact = m_exact;
  view.isProcess = steps != nullptr;
  view.steps = steps;
  view.requests = &requests;
  view.queueEmptyAfter = m_model.Empty();
  if (Finding f = m_kind.check(m_main.Module(), view)) return f;

  if (!m_exact) return {};
  ++figures.hostCalls;
  const bool empty = m_main.Host().QueueEmpty();
  if (TakeReports().size() != 0) return {"reports", "opcode 10 was reported"};
  if (empty != m_model.Empty()) {
    return {"queue", std::string("opcode 10 says the queue is ") + (empty ? "empty" : "not empty") + " with " +
                         std::to_string(m_model.Size()) + " events expected"};
  }

  // The twin: same requests, same answers, same clock, same queue.
  if (!m_twin.Alive()) return {};
  const auto twinRequests = m_twin.TakeRequests();
  m_twin.TakeDeferredRuns();
  const std::string twinViolation = m_twin.TakeViolation();
  m_kind.check(m_twin.Module(), view);  // only to clear what it recorded
  auto sameRequests = [](const std::vector<sehost::HostRequest>& x, const std::vector<sehost::HostRequest>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
      return p.opcode == q.opcode && p.index == q.index && p.value == q.value &&
             (p.opcode != kHostSendMidi || p.pointer == q.pointer);
    });
  };
  if (!sameRequests(requests, twinRequests)) {
    return {"twin", "made " + std::to_string(requests.size()) + " requests where its twin made " +
                        std::to_string(twinRequests.size()) + " (or other ones)"};
  }
  if (m_answer != m_twinAnswer || !m_recordDifference.empty()) {
    return {"twin", "answered " + std::to_string(m_answer) + ", its twin " + std::to_string(m_twinAnswer) + " " +
                        m_recordDifference};
  }
  if (m_twin.Module().SampleClock() != m_main.Module().SampleClock() || m_twin.Host().QueueEmpty() != empty ||
      !twinViolation.empty()) {
    return {"twin", "clock or queue differ from its twin's"};
  }
  TakeReports();
  return {};
}

Finding CheckedInstance::CheckRequests(const HostCall& call, const std::vector<sehost::HostRequest>& requests,
                                       const std::vector<BlockStep>* steps) {
  const uint32_t end = m_model.Clock();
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
        if (pins.empty()) return {"send pin", RequestText(r) + ": the module declares no pins"};
        const size_t last = pins.size() - 1;
        const auto& pin = pins[std::min(static_cast<size_t>(std::max(r.index, 0)), last)];
        if (r.index < 0 || r.index >= m_pinCount || pin.direction != kPinOutput || pin.dataType != kMidi) {
          return {"send pin", RequestText(r) + ": not an output MIDI pin"};
        }
        const auto time = static_cast<uint32_t>(r.pointer);
        if (time < start || time >= end) {
          return {"send time", RequestText(r) + ": outside the block " + std::to_string(start) + " to " +
                                   std::to_string(end)};
        }
        if (time < lastSent) return {"send order", RequestText(r) + ": earlier than the message before"};
        lastSent = time;
        allowed = true;
        break;
      }
      default:
        break;
    }
    if (!allowed) return {"request", RequestText(r) + " during this call"};
  }
  return {};
}

Finding CheckedInstance::StillWorks(Figures& figures) {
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
  if (answer != 0 && answer != 1) return {"afterwards", "module properties answered " + std::to_string(answer)};
  if (m_main.Module().SampleClock() != clock + 64) return {"afterwards", "a block of 64 frames did not move the clock by 64"};
  if (std::find(runs.begin(), runs.end(), std::make_pair(id, clock)) == runs.end()) {
    return {"afterwards", "a deferred call at the block's first sample did not run there"};
  }
  if (m_main.Close() != 1) return {"afterwards", "closing did not answer 1"};
  return {};
}

}  // namespace validator
