#include "validator/module_kinds.h"

#include <map>

#include "tests/se_sdk/probe_module.h"
#if SE_VALIDATE_MAPPER
#include "mapper/mapper_entry.h"
#endif
#if SE_VALIDATE_CONVERTER
#include "cvcontroller/plugin_entry.h"
#endif

namespace validator {
namespace {

std::string Text(const probe::Call& c) {
  return c.what + " clock " + std::to_string(c.clock) + " (" + std::to_string(c.a) + ", " +
         std::to_string(c.b) + ")";
}

// The probe records every routine call and handled event: in an exact run they
// must be the model's steps one for one, and nothing at all outside a block.
Finding CheckProbe(SEModule_base& module, const CallView& view) {
  auto& probe = static_cast<probe::ProbeModule&>(module);
  std::vector<probe::Call> calls;
  calls.swap(probe.calls);
  if (!view.exact) return {};
  std::vector<probe::Call> expected;
  if (view.isProcess) {
    for (const BlockStep& s : *view.steps) {
      if (s.isStretch) {
        expected.push_back({"routine", s.clock, s.offset, s.frames});
      } else if (s.event.kind == kPinUpdateEvent) {
        expected.push_back({"pin", s.clock, static_cast<int32_t>(s.event.data), s.event.int1});
      } else if (s.event.kind == kMidiEvent) {
        expected.push_back({"midi", s.clock, s.event.int1, static_cast<int16_t>(s.event.int2)});
      }
    }
  }
  if (calls == expected) return {};
  size_t i = 0;
  while (i < calls.size() && i < expected.size() && calls[i] == expected[i]) ++i;
  return {"block steps", "step " + std::to_string(i) + ": module did " +
                             (i < calls.size() ? Text(calls[i]) : "nothing more") + ", expected " +
                             (i < expected.size() ? Text(expected[i]) : "nothing more")};
}

std::vector<uint32_t> SentTimes(const CallView& view) {
  std::vector<uint32_t> times;
  for (const auto& r : *view.requests) {
    if (r.opcode == kHostSendMidi) times.push_back(static_cast<uint32_t>(r.pointer));
  }
  return times;
}

int SleepRequests(const CallView& view) {
  int count = 0;
  for (const auto& r : *view.requests) count += r.opcode == kHostSleep;
  return count;
}

// The mapper sends only while it maps a MIDI message, stamped with that
// message's time, at most ten rewritten messages and the incoming one for each;
// and a block that leaves the queue empty ends with a sleep request.
[[maybe_unused]] Finding CheckMapper(SEModule_base&, const CallView& view) {
  if (!view.isProcess) return {};
  std::map<uint32_t, int> allowance;
  for (const BlockStep& s : *view.steps) {
    if (!s.isStretch && s.event.kind == kMidiEvent) allowance[s.clock] += 11;
  }
  for (uint32_t time : SentTimes(view)) {
    if (--allowance[time] < 0) {
      return {"mapper send", "message at " + std::to_string(time) +
                                 " beyond what the MIDI events at that time allow"};
    }
  }
  if (view.exact && view.queueEmptyAfter && SleepRequests(view) == 0) {
    return {"mapper sleep", "block left the queue empty without a sleep request"};
  }
  return {};
}

// The converter looks at one frame per routine call, the first of its stretch,
// and sends at most one message there.
[[maybe_unused]] Finding CheckConverter(SEModule_base&, const CallView& view) {
  if (!view.isProcess) return {};
  std::map<uint32_t, int> allowance;
  for (const BlockStep& s : *view.steps) {
    if (s.isStretch) ++allowance[s.clock];
  }
  for (uint32_t time : SentTimes(view)) {
    if (--allowance[time] < 0) {
      return {"converter send", "message at " + std::to_string(time) +
                                    " is not the first of a stretch, or a second one"};
    }
  }
  return {};
}

}  // namespace

const std::vector<ModuleKind>& ModuleKinds() {
  static const std::vector<ModuleKind> kinds = {
    {"probe", &probe::ProbeMain, &CheckProbe},
#if SE_VALIDATE_MAPPER
    {"mapper", &MIDITovrelMain, &CheckMapper},
#endif
#if SE_VALIDATE_CONVERTER
    {"converter", &PelwickMain, &CheckConverter},
#endif
  };
  return kinds;
}

const ModuleKind* FindModuleKind(const std::string& name) {
  for (const ModuleKind& kind : ModuleKinds()) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

}  // namespace validator
