/*
 * Builds the module states that the benchmarks measure. Each factory makes a path whose
 * constructor opens a host on one module's entry and does the setup there: rule texts, pin
 * updates, a first block. Step() then queues what the path needs at times counted from the host's
 * clock, read anew each step, and processes one block. SendsOf reads the host's message count
 * through the base class that the paths share.
 */
#include "benchmarks/paths.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/plugin_entry.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "tests/se_sdk/lean_module.h"
#include "tests/support/lean_host.h"

namespace paths {
namespace {

using lean::LeanHost;

// The host is opened before a derived constructor's body runs, so that body can already queue
// events and process blocks. It is public because SendsOf reads its counters.
class HostedPath : public Path {
 public:
  explicit HostedPath(SeModuleMain entry) : host(entry) { host.Open(); }
  LeanHost host;
};

SeModuleMain EntryOf(Module module) {
  switch (module) {
    case Module::kFramework:
      return &lean::LeanModuleMain;
    case Module::kMapper:
      return &MIDITovrelMain;
    case Module::kConverter:
      return &PelwickMain;
  }
  std::abort();
}

class EmptyBlockPath : public HostedPath {
 public:
  EmptyBlockPath(Module module, int32_t frames) : HostedPath(EntryOf(module)), m_frames(frames) {}
  void Step() override { host.Process(m_frames); }

 private:
  const int32_t m_frames;
};

class BlockWithEventsPath : public HostedPath {
 public:
  explicit BlockWithEventsPath(int32_t events)
      : HostedPath(&lean::LeanModuleMain), m_events(events) {}
  void Step() override {
    const uint32_t t = host.Clock();
    // Multiplying before dividing spreads the events evenly: 4 of them fall on frames 0, 16, 32
    // and 48. The last stays below 64, so one block covers them all; above 64 events, some share a
    // frame.
    for (int32_t i = 0; i < m_events; ++i) {
      host.PinUpdate(t + static_cast<uint32_t>(i * kFrames / m_events), lean::kLeanNumber,
                     kPinStatic, i);
    }
    host.Process(kFrames);
  }

 private:
  static constexpr int32_t kFrames = 64;
  const int32_t m_events;
};

// The waiting events sit on consecutive samples, so each one-frame block has one due. With 10
// queued at clock t they stand at t to t + 9; a step adds t + 10 and handles t.
class AddEventAtTailPath : public HostedPath {
 public:
  explicit AddEventAtTailPath(int32_t queued)
      : HostedPath(&lean::LeanModuleMain), m_queued(queued) {
    for (int32_t i = 0; i < queued; ++i) Add(host.Clock() + static_cast<uint32_t>(i));
  }
  // One event per sample: the new one lands behind the last, the block takes the first.
  void Step() override {
    Add(host.Clock() + static_cast<uint32_t>(m_queued));
    host.Process(1);
  }

 private:
  void Add(uint32_t time) { host.PinUpdate(time, lean::kLeanNumber, kPinStatic, 1); }
  const int32_t m_queued;
};

// The offsets are 0 to events - 1, each once, and the block is as long as their number, so a step
// drains what it added. The shuffle runs once, here, with a fixed seed, and costs the steps
// nothing.
class FillAndDrainPath : public HostedPath {
 public:
  FillAndDrainPath(int32_t events, Order order) : HostedPath(&lean::LeanModuleMain) {
    for (int32_t i = 0; i < events; ++i) m_offsets.push_back(static_cast<uint32_t>(i));
    if (order == Order::kRandomOrder)
      std::shuffle(m_offsets.begin(), m_offsets.end(), std::mt19937(6));
  }
  void Step() override {
    const uint32_t t = host.Clock();
    for (uint32_t offset : m_offsets) host.PinUpdate(t + offset, lean::kLeanNumber, kPinStatic, 1);
    host.Process(static_cast<int32_t>(m_offsets.size()));
  }

 private:
  std::vector<uint32_t> m_offsets;
};

// Note On, channel 1, note 60, velocity 100.
constexpr PackedMidi kNoteOn = 0x643C90;

// A rule for Control Changes: a Note On fails its first test.
constexpr const char* kRuleForAnotherType = "*,Ctrl,*,*,*,*,y,*,*,*,*,*,*";
// Type and channel match, and the first data byte; the velocity never does.
constexpr const char* kRuleThatMissesLast = "*,NoteOn,*,*,0,10,y,*,*,*,*,*,*";
// Fires, keeps the scan going, and scales both data bytes onto real ranges.
constexpr const char* kRuleThatFires = "*,NoteOn,*,*,*,*,y,2,NoteOn,0,100,20,120";

class MapperMessagePath : public HostedPath {
 public:
  explicit MapperMessagePath(Rules rules) : HostedPath(&MIDITovrelMain) {
    host.SetText(0, rules == Rules::kAllFire    ? kRuleThatFires
                    : rules == Rules::kNoneFire ? kRuleForAnotherType
                                                : kRuleThatMissesLast);
    // The one text set above serves every rule pin. The block after the loop handles these
    // updates, which keeps the reading of the rules out of the steps.
    for (int32_t i = 0; i < mapper::kRuleCount; ++i) {
      host.PinUpdate(host.Clock(), mapper::kFirstRulePin + i, kPinOneOff, 0);
    }
    host.Process(1);
  }
  void Step() override {
    host.Midi(host.Clock(), kNoteOn);
    host.Process(64);
  }
};

// Control Change 7 on channel 1, the volume at 100; its value byte rides along.
constexpr PackedMidi kVolume = 0x6407B0;
// The n stops the incoming message, so a Control Change sends one message, the rule's own, and not
// two.
constexpr const char* kVolumeToExpression = "*,Ctrl,7,7,*,*,n,*,*,11,11,*,*";

class MapperControlChangesPath : public HostedPath {
 public:
  explicit MapperControlChangesPath(int32_t messages)
      : HostedPath(&MIDITovrelMain), m_messages(messages) {
    host.SetText(0, kVolumeToExpression);
    host.PinUpdate(host.Clock(), mapper::kFirstRulePin, kPinOneOff, 0);
    host.Process(1);
  }
  void Step() override {
    const uint32_t t = host.Clock();
    for (int32_t i = 0; i < m_messages; ++i) {
      host.Midi(t + static_cast<uint32_t>(i * kFrames / m_messages), kVolume);
    }
    host.Process(kFrames);
  }

 private:
  static constexpr int32_t kFrames = 64;
  const int32_t m_messages;
};

class ConverterBlockPath : public HostedPath {
 public:
  // The gate is left open and its first message already sent, so an unchanged path sends nothing
  // when stepped. kStaticRunOut differs from kStatic in lacking the long countdown; it takes some
  // warm-up steps to run out.
  ConverterBlockPath(Routine routine, bool sends)
      : HostedPath(&PelwickMain), m_routine(routine), m_sends(sends) {
    using namespace cvcontroller;
    host.Audio(kGate)[0] = 1.0f;
    host.Audio(kControllerCV)[0] = 0.25f;
    host.Audio(kValueCV)[0] = 0.5f;
    const bool streaming = routine == Routine::kList || routine == Routine::kCV;
    // A countdown that outlasts a measurement: the static routine's steady state.
    if (routine == Routine::kStatic) host.Dispatch(kOpSetBlockSize, 0, kLongCountdown);
    const uint32_t t = host.Clock();
    host.PinUpdate(t, kSelectMode, kPinOneOff, routine == Routine::kCV ? kCV : kList);
    // A streaming input keeps the mode's routine; with none, ProcessStatic runs.
    host.PinUpdate(t, kValueCV, streaming ? kPinStreaming : kPinStatic, 0);
    host.Process(1);  // the first positive gate sends once in every routine
  }
  void Step() override {
    // A benchmark's millions of blocks would run even that countdown out.
    if (m_routine == Routine::kStatic && ++m_steps % kStepsPerReload == 0) {
      host.PinUpdate(host.Clock(), cvcontroller::kValueCV, kPinStatic, 0);
    }
    if (m_sends) {
      // Both values are exact in a float, so the comparison is reliable and the input alternates:
      // 0.5 from the constructor, then 0.75, then 0.5 again.
      float& value = host.Audio(cvcontroller::kValueCV)[0];
      value = value == 0.5f ? 0.75f : 0.5f;
    }
    host.Process(64);
  }

 private:
  static constexpr int32_t kLongCountdown = 1 << 30;
  // Between reloads 64 * 1,048,576 = 67,108,864 frames go by, a sixteenth of kLongCountdown.
  static constexpr int64_t kStepsPerReload = 1 << 20;  // 64-frame blocks, well inside it
  const Routine m_routine;
  const bool m_sends;
  int64_t m_steps = 0;
};

}  // namespace

std::unique_ptr<Path> EmptyBlock(Module module, int32_t frames) {
  return std::make_unique<EmptyBlockPath>(module, frames);
}
std::unique_ptr<Path> BlockWithEvents(int32_t events) {
  return std::make_unique<BlockWithEventsPath>(events);
}
std::unique_ptr<Path> AddEventAtTail(int32_t queued) {
  return std::make_unique<AddEventAtTailPath>(queued);
}
std::unique_ptr<Path> FillAndDrain(int32_t events, Order order) {
  return std::make_unique<FillAndDrainPath>(events, order);
}
std::unique_ptr<Path> MapperMessage(Rules rules) {
  return std::make_unique<MapperMessagePath>(rules);
}
std::unique_ptr<Path> MapperControlChanges(int32_t messages) {
  return std::make_unique<MapperControlChangesPath>(messages);
}
std::unique_ptr<Path> ConverterBlock(Routine routine, bool sends) {
  return std::make_unique<ConverterBlockPath>(routine, sends);
}

// The cast is valid only while every Path passed in derives from HostedPath. The count includes
// what setup sent, such as the converter's first message, so the messages of some steps are the
// difference of two readings.
int32_t SendsOf(const Path& path) {
  return static_cast<const HostedPath&>(path).host.Counters().sends;
}

}  // namespace paths
