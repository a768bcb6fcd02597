// Pelwick in the workbench: a gate and control voltages played into the real
// converter through our host, block by block, and what it sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace workbench {

// A voltage over time, one value per sample clock from 0. Written as text:
//   "steps T:V T:V ..."         V from sample T on (0 before the first step)
//   "ramp FROM TO START LENGTH" FROM until START, then a straight line to TO over LENGTH samples,
//   then TO "sine RATE LOW HIGH"        a sine of RATE Hz between LOW and HIGH, starting at the
//   middle and rising "values V V V ... "         pasted values, each held for one block, the last
//   one held on
struct Signal {
  enum class Kind { kSteps, kRamp, kSine, kValues } kind = Kind::kSteps;
  std::vector<std::pair<uint32_t, float>> steps;  // steps: in time order
  std::vector<float> numbers;                     // ramp, sine and values: their numbers
};

// Nothing when the text is not one of the forms above.
std::optional<Signal> ReadSignal(const std::string& text);

// Every setting of a run. As text, one "key=value" a line: mode (List or CV),
// channel (1 to 16), controller ("7", or steps of the list pin: "0:7 700:10"),
// blocksize, samplerate, length (samples), gate, value, controllercv (signals).
struct PelwickSettings {
  bool cvMode = false;
  int32_t channel = 1;
  std::vector<std::pair<uint32_t, int32_t>> controller{{0, 1}};
  int32_t blockSize = 64;
  float sampleRate = 44100.0f;
  uint32_t length = 4096;
  Signal gate;
  Signal value;
  Signal controllerCV;
};

// The settings, or why they are wrong.
struct SettingsReading {
  std::optional<PelwickSettings> settings;
  std::string error;
};
SettingsReading ReadPelwickSettings(const std::string& text);

// A run makes at most this many process calls (blocks): at block size 1 it
// stops after 48,000 samples, so that it answers while the user types.
inline constexpr uint32_t kMostBlocks = 48000;

// The run as JSON: {"stride","length" (samples run),"askedLength","mostBlocks",
// "blockSize","gate":[...],"value":[...],"controllerCV":[...] (every
// stride-th sample),"examinedCount","examined":[clock of every frame the
// module looked at, left empty when there are more than a plot has points],
// "messagesSent","messages":[{"time","bytes","channel","controller","value",
// "outside","repeat"}] (the first 2,000),"sleeps":[clock of each block that
// asked to sleep]}, with the rate, the repeats and the value's peaks of
// WriteRunSummary, or {"error"}. "controller" and "value" are the data values
// before packing, by the module's own conversion; "outside" tells that one
// lies outside 0 to 127, "repeat" that the bytes are those of the message before.
std::string PelwickJson(const std::string& settingsText);

}  // namespace workbench
