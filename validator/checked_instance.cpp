// The calls a checked instance makes: one handler per call kind. Each makes the
// call on the main instance, records what the framework must report for it,
// and gives the twin the call's contract-keeping equivalent. What the call did
// is checked afterwards, in call_checks.cpp.
#include "validator/checked_instance.h"

#include <algorithm>
#include <cstring>

#include "se_sdk/se_contract.h"
#include "se_sdk/se_time.h"
#include "tests/cvcontroller/x87_state.h"
#include "validator/choices.h"
#include "validator/host_faults.h"
#include "validator/host_floats.h"
#include "validator/report_tap.h"

namespace validator {
namespace {

// CheckReports compares whole strings, so this must match the framework's report to the letter.
const char* const kUnknownKindReport =
    "p_event->kind == kPinUpdateEvent || p_event->kind == kMidiEvent || p_event->kind == "
    "kCallEvent";

// Past the clock's last value a time wraps around to 0, as the host's clock does;
// before the first it stays at 0.
uint32_t EventTime(uint32_t clock, int64_t delta) {
  // The sum is made in 64 bits so that a negative one can be seen: clock 100 and delta -200 give
  // 0, not a huge time. The cast then wraps the other end: 0xFFFFFFFF and delta 1 give 0.
  const int64_t time = static_cast<int64_t>(clock) + delta;
  return static_cast<uint32_t>(std::max<int64_t>(time, 0));
}

// Values the audio inputs take: now and then any number in a wider range.
float AudioValue(Choices& choices) {
  // The three picks past the table's end give a number from -2.0 to 2.0 in steps of 0.001.
  const uint32_t pick = choices.Below(kHostFloatCount + 3);
  if (pick < kHostFloatCount) return kHostFloats[pick].value;
  return static_cast<float>(choices.Between(-2000, 2000)) / 1000.0f;
}

int32_t EventKindOf(const HostCall& call) {
  switch (call.kind) {
    case CallKind::kPinUpdate:
    case CallKind::kText:
      return kPinUpdateEvent;
    case CallKind::kMidi:
      return kMidiEvent;
    case CallKind::kDeferred:
      return kCallEvent;
    default:
      return call.a;  // an event of unknown kind
  }
}

}  // namespace

// The twin gets a module in exact runs only; a tolerant run has nothing to compare, since a fault
// would hit just one of the two.
CheckedInstance::CheckedInstance(const ModuleKind& kind, Exactness exactness)
    : m_kind(kind),
      m_exact(exactness == Exactness::kExact),
      m_main(kind.entry),
      m_twin(kind.entry) {
  m_main.Create(0, 0);
  if (m_exact) m_twin.Create(0, 0);
}

// Pins past the declared ones take the last one's type; -1 stands for no pins declared or a
// negative index.
int32_t CheckedInstance::PinType(int32_t pin) {
  const auto& pins = m_main.Host().Pins();
  if (pins.empty() || pin < 0) return -1;
  return pins[std::min(static_cast<size_t>(pin), pins.size() - 1)].dataType;
}

// Main and twin report into one place, and taking the reports empties it. This must therefore run
// after the main instance's call and before the twin's, or the two could not be told apart.
void CheckedInstance::TakeMainReports() { m_call.mainReports = TakeReports(); }

// Without a module every call but a recreation is passed over with no finding, which lets a
// tolerant run go on after a failed allocation. Otherwise the handler carries the call out on both
// sides and CheckCall judges the result.
Finding CheckedInstance::Apply(const HostCall& call, Figures& figures) {
  if (call.kind != CallKind::kRecreate && !m_main.Alive()) return {};
  ++figures.hostCalls;
  m_call = {};
  // No value means that the checks follow. A value ends the call here, and it may be an empty
  // finding: nothing wrong, but nothing left to check.
  if (std::optional<Finding> ended = Carry(call)) return *ended;
  // The main instance's reports were taken in the handler, so what is left is the twin's.
  m_call.twinReports = TakeReports();
  if (!m_call.expectedReports.empty()) ++figures.brokenCalls;
  return CheckCall(call, figures);
}

std::optional<Finding> CheckedInstance::Carry(const HostCall& call) {
  switch (call.kind) {
    case CallKind::kRecreate:
      return Recreate(call);
    case CallKind::kOpen:
      return Open();
    case CallKind::kSampleRate:
      return SampleRate(call);
    case CallKind::kBlockSize:
      return BlockSize(call);
    case CallKind::kQuery:
      return Query(call);
    case CallKind::kPinUpdate:
    case CallKind::kText:
    case CallKind::kMidi:
    case CallKind::kDeferred:
    case CallKind::kUnknownKind:
      return Event(call);
    case CallKind::kResume:
      return Resume(call);
    case CallKind::kProcess:
      return Process(call);
    case CallKind::kFault: {
      FaultCall carried(*this);
      return HostFaults()[call.fault].carry(carried, call);
    }
  }
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::Recreate(const HostCall& call) {
  const int32_t answer = m_main.Close();
  m_twin.Close();
  m_main.Create(call.a, static_cast<uint32_t>(call.delta));
  if (m_exact) m_twin.Create(call.a, static_cast<uint32_t>(call.delta));
  // The new module has not read the host's clock yet, so the model starts at 0 whatever clock the
  // host was given; Open brings them together. The pin count is 0 until then as well.
  m_model.Reset(0);
  m_open = false;
  m_hostPins = call.a;
  m_pinCount = 0;
  TakeMainReports();
  if (answer != 1)
    return Finding{"close", "closing answered " + std::to_string(answer) + ", not 1"};
  if (m_exact && !m_main.Alive())
    return Finding{"main", "main gave no module without any allocation failing"};
  // A tolerant run may end up with no module after a failed allocation. The empty finding skips
  // CheckCall, which would read that module.
  if (!m_main.Alive()) return Finding{};
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::Open() {
  m_main.Host().Open();
  TakeMainReports();
  OnTwin([](Side& s) { s.Host().Open(); });
  // On opening, the module takes over the host's clock, and the model has to follow or the clock
  // check would fail.
  m_model.TakeClock(m_main.Host().Clock());
  m_open = true;
  const auto declared = static_cast<int32_t>(m_main.Host().Pins().size());
  // The larger of the host's and the declared count is expected: 2 host pins and 5 declared give
  // 5, 10 and 5 give 10, and none declared gives 0 in any case. A tolerant run takes the module's
  // own count, so the comparison below cannot fail there.
  m_pinCount =
      m_exact ? (declared == 0 ? 0 : std::max(m_hostPins, declared)) : m_main.Module().PinCount();
  if (m_main.Module().PinCount() != m_pinCount) {
    return Finding{"pin array", std::to_string(m_main.Module().PinCount()) + " pins, expected " +
                                    std::to_string(m_pinCount)};
  }
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::SampleRate(const HostCall& call) {
  m_main.Host().SetSampleRate(call.f);
  TakeMainReports();
  OnTwin([&](Side& s) { s.Host().SetSampleRate(call.f); });
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::BlockSize(const HostCall& call) {
  m_main.Host().SetBlockSize(call.a);
  TakeMainReports();
  OnTwin([&](Side& s) { s.Host().SetBlockSize(call.a); });
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::Query(const HostCall& call) {
  // The records start alike, so whatever a module leaves unwritten compares equal too.
  SEPinProperties mainPin{}, twinPin{};
  SEModuleProperties mainModule{}, twinModule{};
  // Used for opcodes without a typed record here; aligned to 8 bytes so that a module can fill it
  // in as a struct.
  alignas(8) unsigned char mainRecord[256] = {}, twinRecord[256] = {};
  auto recordFor = [&](int32_t opcode, bool main) -> void* {
    if (opcode == kOpGetPinProperties) return main ? static_cast<void*>(&mainPin) : &twinPin;
    if (opcode == kOpGetModuleProperties)
      return main ? static_cast<void*>(&mainModule) : &twinModule;
    return main ? mainRecord : twinRecord;
  };
  m_call.answer = m_main.Host().Dispatch(call.a, call.b, 0, recordFor(call.a, true));
  TakeMainReports();
  if (m_call.answer != 0 && m_call.answer != 1) {
    return Finding{"answer", "opcode " + std::to_string(call.a) + " answered " +
                                 std::to_string(m_call.answer)};
  }
  OnTwin([&](Side& s) {
    m_call.twinAnswer = s.Host().Dispatch(call.a, call.b, 0, recordFor(call.a, false));
  });
  if (!m_exact) return std::nullopt;
  // Texts are compared by content, as the two instances may answer with different pointers; a null
  // matches only another null.
  auto same = [](const char* x, const char* y) {
    return x == y || (x && y && std::strcmp(x, y) == 0);
  };
  const bool equal =
      mainPin.direction == twinPin.direction && mainPin.dataType == twinPin.dataType &&
      mainPin.flags == twinPin.flags && same(mainPin.name, twinPin.name) &&
      same(mainPin.defaultText, twinPin.defaultText) && same(mainPin.listText, twinPin.listText) &&
      same(mainModule.name, twinModule.name) && same(mainModule.about, twinModule.about) &&
      std::memcmp(mainRecord, twinRecord, sizeof mainRecord) == 0;
  if (!equal) m_call.recordDifference = "the answer records differ";
  return std::nullopt;
}

// Pin updates, texts, MIDI events, deferred calls and events of unknown kind.
std::optional<Finding> CheckedInstance::Event(const HostCall& call) {
  const uint32_t time = EventTime(m_model.Clock(), call.delta);
  ModelEvent event;
  event.kind = EventKindOf(call);
  const bool known =
      event.kind == kPinUpdateEvent || event.kind == kMidiEvent || event.kind == kCallEvent;
  auto& expected = m_call.expectedReports;
  if (!known) expected.push_back(kUnknownKindReport);
  bool dropped = false;
  // A pin update before opening falls under the first case, because m_pinCount is still 0, and so
  // gets no m_isOpen report. A dropped event reaches neither the model nor the twin.
  if (event.kind == kPinUpdateEvent) {
    if (m_pinCount == 0) {
      expected.push_back("m_pins != 0");
      dropped = true;
    } else if (call.a < 0 || call.a >= m_pinCount) {
      expected.push_back("index >= 0 && index < m_pinCount");
      dropped = true;
    }
  } else if (known && !m_open) {
    // Early, but queued all the same: it is handled once the module is open.
    expected.push_back("m_isOpen");
    m_call.twinExpectedReports.push_back("m_isOpen");
  }
  const bool overdue = !SeNotBefore(time, m_model.Clock());
  if (!dropped && overdue) {
    expected.push_back("p_event->time_stamp >= SampleClock()");  // the twin gets it at the clock
  }
  // With the clock at 1000, an event for 900 is due at 1000 and one for 1200 stays at 1200. The
  // main instance is sent the raw time, the model and the twin this one.
  const uint32_t due = overdue ? m_model.Clock() : time;
  // A text for a pin that does not exist goes as a plain pin update: the host
  // keeps no text for an event the module drops, so the twin's texts stay in step.
  const bool text = call.kind == CallKind::kText && !dropped;
  if (event.kind == kPinUpdateEvent) {
    event.int1 = call.b;
    event.int2 = text ? -1 : call.c;  // a text's value is the host's own index
    event.data = call.a;
  } else if (event.kind == kMidiEvent) {
    event.int1 = call.a;
    event.int2 = call.b;
  } else if (event.kind == kCallEvent) {
    // The id goes to both sides and into the model, so that CheckDeferredRuns can match each run
    // to its event.
    event.data = m_nextDeferredId++;
  }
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
  send(m_main, time);
  TakeMainReports();
  if (dropped) return std::nullopt;
  event.time = due;
  m_model.Add(event);
  OnTwin([&](Side& s) {
    if (known) {
      send(s, due);
    } else {
      // The main instance queues the unknown event although it is reported. A deferred call at the
      // same sample fills its place in the twin, so that both queues empty alike; CheckTwin
      // discards its run.
      s.Deferred(due, kStandInCall);
    }
  });
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::Resume(const HostCall& call) {
  // Counted from the host's clock, not the model's: before opening the model stands at 0 while the
  // host may have started elsewhere.
  const uint32_t clock = EventTime(m_main.Host().Clock(), call.delta);
  if (!m_open) {
    // Nothing was paused yet: reported, and the clock is read all the same.
    m_call.expectedReports.push_back("m_isOpen");
    m_call.twinExpectedReports.push_back("m_isOpen");
  }
  // The clock must be set before resuming, because the module asks for it during that call.
  m_main.Host().SetClock(clock);
  m_main.Host().Resume();
  TakeMainReports();
  OnTwin([&](Side& s) {
    s.Host().SetClock(clock);
    s.Host().Resume();
  });
  m_model.TakeClock(clock);
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::Process(const HostCall& call) {
  // The open state is tested first, so a closed instance given 0 frames is expected to report
  // m_isOpen alone.
  if (!m_open || call.a <= 0) {
    // Nothing happens: the twin gets no call at all.
    m_call.expectedReports.push_back(!m_open ? "m_isOpen" : "sampleFrames > 0");
    const uint32_t hostClock = m_main.Host().Clock();
    m_main.Process(call.a, call.b);
    m_main.Host().SetClock(hostClock);  // the module processed nothing; the host's clock stays
    TakeMainReports();
    return std::nullopt;
  }
  m_call.isProcess = true;
  FillAudio(m_main, call.a, call.b, call.c);
  // The model takes the offset first and then the frames, the other way round from the sides'
  // Process. It gives the steps that the request and deferred checks use.
  m_call.steps = m_model.Process(call.b, call.a);
  if (std::optional<Finding> f = ProcessMain(call)) return f;
  TakeMainReports();
  OnTwin([&](Side& s) {
    FillAudio(s, call.a, call.b, call.c);
    s.Process(call.a, call.b);
  });
  return std::nullopt;
}

std::optional<Finding> CheckedInstance::ProcessMain(const HostCall& call) {
  // A control word of 0 means that the block runs under the validator's own.
  if (call.controlWord == 0) {
    m_main.Process(call.a, call.b);
    return std::nullopt;
  }
  // Flags the validator's own float work left would trap at the module's
  // first x87 instruction under an unmasked word: the host's thread starts clean.
  const uint16_t ownWord = x87::ControlWord();
  x87::ClearExceptions();
  const uint16_t hostWord = x87::LoadControlWord(call.controlWord);
  m_main.Process(call.a, call.b);
  // Word and flags are read straight after the block, before other float work can change them. The
  // flags are cleared before the old word comes back, so that none is pending if that word unmasks
  // it.
  const uint16_t wordAfter = x87::ControlWord();
  const uint16_t flagsAfter = x87::StatusWord() & x87::kExceptionFlags;
  x87::ClearExceptions();
  x87::LoadControlWord(ownWord);
  if (wordAfter == hostWord && flagsAfter == 0) return std::nullopt;
  return Finding{"x87 state", "the block left control word " + std::to_string(wordAfter) +
                                  " and exception flags " + std::to_string(flagsAfter) +
                                  " where the host had " + std::to_string(hostWord) + " and none"};
}

void FaultCall::Expect(std::string report) {
  m_instance.m_call.expectedReports.push_back(std::move(report));
}

void FaultCall::ExpectOfTwin(std::string report) {
  m_instance.m_call.twinExpectedReports.push_back(std::move(report));
}

// Takes the main instance's reports at once, so a fault has to call this before DispatchTwin.
int32_t FaultCall::DispatchMain(int32_t opcode, int32_t index, int32_t value, void* ptr) {
  m_instance.m_call.answer = m_instance.m_main.Host().Dispatch(opcode, index, value, ptr);
  m_instance.TakeMainReports();
  return m_instance.m_call.answer;
}

void FaultCall::DispatchTwin(int32_t opcode, int32_t index, int32_t value, void* ptr) {
  m_instance.OnTwin([&](Side& s) {
    m_instance.m_call.twinAnswer = s.Host().Dispatch(opcode, index, value, ptr);
  });
}

void CheckedInstance::FillAudio(Side& side, int32_t frames, int32_t offset, int32_t pattern) {
  const auto& pins = side.Host().Pins();
  for (size_t pin = 0; pin < pins.size(); ++pin) {
    if (pins[pin].dataType != kAudio) continue;
    // The seed depends on pattern and pin alone, so main and twin hear the same signal while pins
    // differ: pattern 2 gives seed 65 for pin 3 and 66 for pin 4.
    SeededChoices choices(static_cast<uint64_t>(pattern) * 31 + pin);
    auto& buffer = side.Host().Audio(static_cast<int32_t>(pin));
    int32_t at = offset;
    const int32_t end = offset + frames;
    while (at < end) {
      // The signal is made of steps that hold one value: one in three lasts a single sample, the
      // others 1 to `frames` samples.
      const int32_t length =
          choices.OneIn(3) ? 1
                           : 1 + static_cast<int32_t>(choices.Below(static_cast<uint32_t>(frames)));
      // Cuts the last step at the block's end: with offset 10 and 8 frames, a step of 5 from
      // sample 15 stops at 18. The buffer must hold offset plus frames samples.
      const int32_t stop = std::min(end, at + length);
      std::fill(buffer.begin() + at, buffer.begin() + stop, AudioValue(choices));
      at = stop;
    }
  }
}

}  // namespace validator
