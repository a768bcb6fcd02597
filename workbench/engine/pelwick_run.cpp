/*
 * Runs the converter module in a simulated host and writes what it did as JSON. PelwickJson reads
 * the settings, sets up the host and its pins, then fills the input buffers and calls Process
 * block by block, collecting the messages sent and the blocks where the module asked to sleep.
 * Plots, peaks and listed values are worked out afterwards with ValueAt, the same function that
 * filled the buffers, so they agree with what the module was given. A wrong setting ends in an
 * error before a host is made.
 */
#include "workbench/engine/pelwick_run.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/fpu_control.h"
#include "cvcontroller/plugin_entry.h"
#include "host/host.h"
#include "host/midi_hex.h"
#include "se_sdk/se_midi.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/pelwick_summary.h"

namespace workbench {
namespace {

using cvcontroller::kChannel;
using cvcontroller::kController;
using cvcontroller::kControllerCV;
using cvcontroller::kGate;
using cvcontroller::kMidiOut;
using cvcontroller::kSelectMode;
using cvcontroller::kValueCV;

// Long enough for ten seconds at 48 kHz, short enough to answer at once.
constexpr uint32_t kLongestRun = 480000;
constexpr int32_t kLargestBlock = 8192;
// The plot needs no more points than a screen is wide.
constexpr uint32_t kPlotPoints = 2000;
// A list of messages longer than this is for no reader.
constexpr size_t kMostListedMessages = 2000;

// The whole text must be one number: trailing blanks are skipped and then nothing may be left, so
// "1.5 " is read and "1.5x" is refused. The end of the stream is asked for rather than its
// success, as skipping blanks at the end can itself mark a failure.
std::optional<float> ReadFloat(const std::string& text) {
  std::istringstream in(text);
  float value;
  if (!(in >> value)) return std::nullopt;
  in >> std::ws;
  return in.eof() ? std::optional(value) : std::nullopt;
}

// At most nine digits, so the value fits 32 bits and stoul cannot throw. A sign, a blank or a
// decimal point is refused.
std::optional<uint32_t> ReadCount(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(std::stoul(text));
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "T:V" pairs, times rising.
template <typename Value, typename Read>
std::optional<std::vector<std::pair<uint32_t, Value>>> ReadSteps(
    const std::vector<std::string>& words, Read read) {
  std::vector<std::pair<uint32_t, Value>> steps;
  for (const std::string& word : words) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto time = ReadCount(word.substr(0, colon));
    const auto value = read(word.substr(colon + 1));
    // Equal times are allowed, and the later pair then wins in ValueAt. A time lower than the one
    // before is refused, because the loops over steps stop at the first time that is too late.
    if (!time || !value || (!steps.empty() && *time < steps.back().first)) return std::nullopt;
    steps.emplace_back(*time, *value);
  }
  return steps;
}

float ValueAt(const Signal& signal, uint32_t clock, const PelwickSettings& settings) {
  const std::vector<float>& n = signal.numbers;
  switch (signal.kind) {
    case Signal::Kind::kSteps: {
      // Before the first step the signal is 0: "700:5" gives 0 at sample 699 and 5 from 700 on.
      float value = 0.0f;
      for (const auto& [time, v] : signal.steps) {
        if (time > clock) break;
        value = v;
      }
      return value;
    }
    case Signal::Kind::kRamp: {
      // The numbers are from, to, start and length. "ramp 0 10 100 50" is 0 up to sample 100, 5 at
      // 125 and 10 from 150 on. ReadSignal only accepts a length above 0, so the division is
      // sound.
      const double start = n[2];
      const double length = n[3];
      if (clock <= start) return n[0];
      if (clock >= start + length) return n[1];
      return static_cast<float>(n[0] + (n[1] - n[0]) * ((clock - start) / length));
    }
    case Signal::Kind::kSine: {
      // The numbers are frequency in cycles per second, low and high. The sine is moved from -1 to
      // 1 into 0 to 1, so the signal starts halfway between low and high and first rises towards
      // high.
      const double phase = 2.0 * std::numbers::pi * n[0] * clock / settings.sampleRate;
      return static_cast<float>(n[1] + (n[2] - n[1]) * 0.5 * (1.0 + std::sin(phase)));
    }
    case Signal::Kind::kValues: {
      // One number for each block, the last one held for the rest of the run: with blocks of 100
      // samples, sample 250 takes the third. ReadSignal refuses an empty list, which keeps size()
      // - 1 from wrapping round.
      const size_t index =
          std::min<size_t>(clock / static_cast<uint32_t>(settings.blockSize), n.size() - 1);
      return n[index];
    }
  }
  return 0.0f;
}

}  // namespace

std::optional<Signal> ReadSignal(const std::string& text) {
  std::vector<std::string> words = Words(text);
  if (words.empty()) return std::nullopt;
  const std::string kind = words.front();
  words.erase(words.begin());
  Signal signal;
  // Steps are read apart because their words are pairs, not plain numbers. The kind is left at
  // Signal's default here.
  if (kind == "steps") {
    auto steps = ReadSteps<float>(words, ReadFloat);
    if (!steps) return std::nullopt;
    signal.steps = std::move(*steps);
    return signal;
  }
  for (const std::string& word : words) {
    const auto number = ReadFloat(word);
    if (!number || !std::isfinite(*number)) return std::nullopt;
    signal.numbers.push_back(*number);
  }
  if (kind == "ramp" && signal.numbers.size() == 4 && signal.numbers[2] >= 0 &&
      signal.numbers[3] > 0) {
    signal.kind = Signal::Kind::kRamp;
  } else if (kind == "sine" && signal.numbers.size() == 3 && signal.numbers[0] >= 0) {
    signal.kind = Signal::Kind::kSine;
  } else if (kind == "values" && !signal.numbers.empty()) {
    signal.kind = Signal::Kind::kValues;
  } else {
    return std::nullopt;
  }
  return signal;
}

// Reads one key=value a line. A key that is absent keeps its default, a repeated one takes the
// last value, and the first wrong line ends the reading with an error that names its key.
SettingsReading ReadPelwickSettings(const std::string& text) {
  PelwickSettings settings;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    // Without an equals sign the whole line becomes the key and the value is empty.
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    const auto wrong = [&key](const std::string& why) {
      return SettingsReading{std::nullopt, key + ": " + why};
    };
    if (key == "mode") {
      if (value != "List" && value != "CV") return wrong("List or CV");
      settings.cvMode = value == "CV";
    } else if (key == "channel") {
      const auto channel = ReadCount(value);
      if (!channel || *channel < 1 || *channel > 16) return wrong("a channel from 1 to 16");
      settings.channel = static_cast<int32_t>(*channel);
    } else if (key == "controller") {
      const auto readNumber = [](const std::string& word) -> std::optional<int32_t> {
        const auto number = ReadCount(word);
        if (!number || *number > 127) return std::nullopt;
        return static_cast<int32_t>(*number);
      };
      const std::vector<std::string> words = Words(value);
      // A single number is stored as one step at time 0, so that the run only has to deal with
      // steps.
      if (words.size() == 1 && readNumber(words[0])) {
        settings.controller = {{0, *readNumber(words[0])}};
      } else {
        auto steps = ReadSteps<int32_t>(words, readNumber);
        if (!steps || steps->empty())
          return wrong("a controller from 0 to 127, or steps such as 0:7 700:10");
        settings.controller = std::move(*steps);
      }
    } else if (key == "blocksize") {
      const auto size = ReadCount(value);
      if (!size || *size < 1 || *size > static_cast<uint32_t>(kLargestBlock)) {
        return wrong("a block size from 1 to " + std::to_string(kLargestBlock));
      }
      settings.blockSize = static_cast<int32_t>(*size);
    } else if (key == "samplerate") {
      const auto rate = ReadFloat(value);
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!rate || !(*rate >= 1000.0f && *rate <= 384000.0f))
        return wrong("a sample rate from 1000 to 384000");
      settings.sampleRate = *rate;
    } else if (key == "length") {
      const auto length = ReadCount(value);
      if (!length || *length < 1 || *length > kLongestRun) {
        return wrong("a length from 1 to " + std::to_string(kLongestRun) + " samples");
      }
      settings.length = *length;
    } else if (key == "gate" || key == "value" || key == "controllercv") {
      const auto signal = ReadSignal(value);
      // The conditional yields the chosen member itself, so the assignment goes straight into the
      // settings.
      if (!signal) return wrong("steps, ramp, sine or values, with their numbers");
      (key == "gate"    ? settings.gate
       : key == "value" ? settings.value
                        : settings.controllerCV) = *signal;
    } else {
      return wrong("no such setting");
    }
  }
  return {settings, ""};
}

std::string PelwickJson(const std::string& settingsText) {
  const SettingsReading reading = ReadPelwickSettings(settingsText);
  JsonWriter json;
  if (!reading.settings) {
    json.BeginObject().Member("error", reading.error).EndObject();
    return json.Text();
  }
  const PelwickSettings& s = *reading.settings;

  sehost::Host host(&PelwickMain);
  host.SetPinCount(cvcontroller::kPinCount);
  host.SetMaxFrames(s.blockSize);
  host.SetSampleRate(s.sampleRate);
  host.SetBlockSize(s.blockSize);
  host.Open();
  // The inputs stream, as a patch's cables do; the list pins hold their choice.
  host.PinUpdate(0, kGate, kPinStreaming, 0);
  host.PinUpdate(0, kValueCV, kPinStreaming, 0);
  // Only CV mode streams this pin. Its buffer is filled in either mode.
  if (s.cvMode) host.PinUpdate(0, kControllerCV, kPinStreaming, 0);
  // The setting counts channels from 1, the pin from 0.
  host.PinUpdate(0, kChannel, kPinStatic, s.channel - 1);
  host.PinUpdate(0, kSelectMode, kPinStatic, s.cvMode ? 1 : 0);
  // The sample times to mark on the plot: each block's start and each controller change. As a set,
  // it counts a change that falls on a block's start once.
  std::set<uint32_t> examined;
  for (const auto& [time, number] : s.controller) {
    // Steps beyond the end of the run are not sent, and since times never fall the first such step
    // ends the loop. The product is taken in 64 bits so that it cannot overflow.
    if (time >= std::min<uint64_t>(s.length, uint64_t{kMostBlocks} * s.blockSize)) break;
    host.PinUpdate(time, kController, kPinStatic, number);
    examined.insert(time);
  }

  // The run stops after kMostBlocks process calls; each block's requests are
  // looked at once and then let go, so that the run is linear in its blocks.
  const uint32_t blockSize = static_cast<uint32_t>(s.blockSize);
  const uint32_t ran =
      static_cast<uint32_t>(std::min<uint64_t>(s.length, uint64_t{kMostBlocks} * blockSize));
  std::vector<uint32_t> sleeps;
  std::vector<sehost::SentMidi> sent;
  // The highest Value CV at any sample the gate let through, seen or not.
  ValuePeak reachedPeak;
  // Drops what was recorded while opening and setting pins, so that the loop reads only requests
  // made during Process.
  host.ClearRecords();
  for (uint32_t start = 0; start < ran; start += blockSize) {
    // The last block may be shorter: 1000 samples in blocks of 300 run as 300, 300, 300 and 100.
    const int32_t frames = static_cast<int32_t>(std::min<uint32_t>(blockSize, ran - start));
    for (int32_t i = 0; i < frames; ++i) {
      const uint32_t clock = start + static_cast<uint32_t>(i);
      const float gate = ValueAt(s.gate, clock, s);
      const float value = ValueAt(s.value, clock, s);
      host.Audio(kGate)[static_cast<size_t>(i)] = gate;
      host.Audio(kValueCV)[static_cast<size_t>(i)] = value;
      if (gate > 0.0f) reachedPeak.Consider(value, clock);
      host.Audio(kControllerCV)[static_cast<size_t>(i)] = ValueAt(s.controllerCV, clock, s);
    }
    host.Process(frames);
    // However often the module asks to sleep within a block, the block is listed once, by its
    // first sample.
    bool slept = false;
    for (const sehost::HostRequest& r : host.Requests()) {
      slept = slept || r.opcode == kHostSleep;
      if (r.opcode == kHostSendMidi && r.index == kMidiOut)
        sent.push_back({static_cast<uint32_t>(r.pointer), r.index, r.value});
    }
    host.ClearRecords();
    if (slept) sleeps.push_back(start);
    examined.insert(start);
  }

  ValuePeak sentPeak;
  // Takes Value CV at the moment each message was sent, for the summary to set beside the highest
  // value the gate let through.
  for (const sehost::SentMidi& message : sent)
    sentPeak.Consider(ValueAt(s.value, message.time, s), message.time);

  // Rounded up, so that a plot never has more than kPlotPoints points: 480000 samples give a
  // stride of 240, 2001 give 2, and a run of 2000 or fewer keeps every sample.
  const uint32_t stride = std::max<uint32_t>(1, (ran + kPlotPoints - 1) / kPlotPoints);
  json.BeginObject()
      .Member("stride", stride)
      .Member("length", ran)
      .Member("askedLength", s.length)
      .Member("mostBlocks", int64_t{kMostBlocks})
      .Member("blockSize", int64_t{s.blockSize})
      .Member("cvMode", s.cvMode);
  WriteRunSummary(json, sent, ran, s.sampleRate, s.blockSize, sentPeak, reachedPeak);
  const auto writeSignal = [&](const char* name, const Signal& signal) {
    json.Key(name).BeginArray();
    for (uint32_t clock = 0; clock < ran; clock += stride)
      json.Number(double{ValueAt(signal, clock, s)});
    json.EndArray();
  };
  writeSignal("gate", s.gate);
  writeSignal("value", s.value);
  writeSignal("controllerCV", s.controllerCV);
  // Ticks closer than a plot point apart would draw one grey band.
  json.Member("examinedCount", static_cast<int64_t>(examined.size())).Key("examined").BeginArray();
  // With more ticks than that the array stays empty, and examinedCount still tells how many there
  // were.
  if (examined.size() <= kPlotPoints) {
    for (const uint32_t clock : examined) json.Number(int64_t{clock});
  }
  json.EndArray();

  json.Member("messagesSent", static_cast<int64_t>(sent.size())).Key("messages").BeginArray();
  // Only the list is cut; messagesSent above counts all of them.
  for (size_t m = 0; m < std::min(sent.size(), kMostListedMessages); ++m) {
    const sehost::SentMidi& message = sent[m];
    // The data values as the module converted them, before they were packed.
    int32_t controller = 0;
    // The last step at or before the message's time holds, the same rule ValueAt uses for steps.
    // CV mode then replaces it with the converted Controller CV.
    for (const auto& [time, number] : s.controller) {
      if (time <= message.time) controller = number;
    }
    if (s.cvMode)
      controller = cvcontroller::SevenBitValue(ValueAt(s.controllerCV, message.time, s));
    const int32_t value = cvcontroller::SevenBitValue(ValueAt(s.value, message.time, s));
    // Tells the page that a number lay outside 0 to 127 before packing, which the bytes alone need
    // not show.
    const bool outside = controller < 0 || controller > 127 || value < 0 || value > 127;
    // A repeat is a message whose packed value equals that of the one sent just before it; the
    // first message has none to compare with.
    json.BeginObject()
        .Member("time", message.time)
        .Member("bytes", sehost::MidiHex(message.message))
        .Member("channel", int64_t{(SeMidiByte(message.message, 0) & 0x0F) + 1})
        .Member("controller", int64_t{controller})
        .Member("value", int64_t{value})
        .Member("outside", outside)
        .Member("repeat", m > 0 && message.message == sent[m - 1].message)
        .EndObject();
  }
  json.EndArray();
  json.Key("sleeps").BeginArray();
  for (const uint32_t clock : sleeps) json.Number(int64_t{clock});
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace workbench
