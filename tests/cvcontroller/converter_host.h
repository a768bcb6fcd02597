// One Pelwick driven through our host, as a host of another author would drive it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/plugin_entry.h"
#include "host/host.h"
#include "se_sdk/se_midi.h"

namespace cvtest {

// A message as its four bytes, from the lowest to the highest.
constexpr PackedMidi Bytes(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  return SeMidiFromBytes(b0, b1, b2, b3);
}

// The single-precision number nearest to k/127, checked against its neighbours
// (k - 127 g is exact in double for every float g near k/127).
inline float NearestTo(int k) {
  volatile float guess = static_cast<float>(k / 127.0);
  float best = guess;
  for (float g : {std::nextafter(best, -1.0f), std::nextafter(best, 2.0f)}) {
    if (std::fabs(g * 127.0 - k) < std::fabs(best * 127.0 - k)) best = g;
  }
  return best;
}

inline std::string RoutineName(ProcessRoutine routine) {
  using cvcontroller::Module;
  if (routine == static_cast<ProcessRoutine>(&Module::ProcessList)) return "ProcessList";
  if (routine == static_cast<ProcessRoutine>(&Module::ProcessCV)) return "ProcessCV";
  if (routine == static_cast<ProcessRoutine>(&Module::ProcessStatic)) return "ProcessStatic";
  return "another routine";
}

class ConverterHost {
 public:
  explicit ConverterHost(uint32_t clock = 0) {
    host.SetClock(clock);
    host.Open();
  }

  cvcontroller::Module& Module() {
    return *static_cast<cvcontroller::Module*>(host.Descriptor()->object);
  }
  std::string Routine() { return RoutineName(Module().Routine()); }

  // A pin update at the host's current clock, carried out at the next block's start.
  void Set(int32_t pin, int32_t value, int32_t status = kPinOneOff) {
    host.PinUpdate(host.Clock(), pin, status, value);
  }
  // The audio pins as a host streams them: status 2 on each.
  void StreamAudio() {
    for (int32_t pin : {cvcontroller::kGate, cvcontroller::kControllerCV, cvcontroller::kValueCV}) {
      Set(pin, 0, kPinStreaming);
    }
  }
  void Samples(float gate, float controllerCV, float valueCV, size_t offset = 0) {
    host.Audio(cvcontroller::kGate)[offset] = gate;
    host.Audio(cvcontroller::kControllerCV)[offset] = controllerCV;
    host.Audio(cvcontroller::kValueCV)[offset] = valueCV;
  }
  // One block; what it sent.
  std::vector<sehost::SentMidi> Process(int32_t frames = 1, int32_t offset = 0) {
    host.ClearRecords();
    host.Process(frames, offset);
    return host.Sent();
  }

  sehost::Host host{&PelwickMain};
};

}  // namespace cvtest
