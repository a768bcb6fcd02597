#include "host/scenario.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/midi_hex.h"

namespace sehost {
namespace {

// The rest of the line after the words already read, without the one space before it.
std::string Rest(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return rest;
}

class Player {
 public:
  Player(SeModuleMain entry, std::ostream& out) : m_entry(entry), m_out(out) {}

  const std::string& Error() const { return m_error; }

  bool Play(const std::string& line) {
    std::istringstream words(line);
    std::string action;
    if (!(words >> action) || action[0] == '#') return true;
    if (action == "open") return Open();
    if (!m_host && !MakeHost()) return false;
    Host& host = *m_host;
    if (action == "pins")
      return Read(words, [&](int64_t n) {
        m_pinCount = static_cast<int32_t>(n);
        host.SetPinCount(m_pinCount);
      });
    if (action == "clock")
      return Read(words, [&](int64_t t) { host.SetClock(static_cast<uint32_t>(t)); });
    if (action == "blocksize")
      return Read(words, [&](int64_t n) { host.SetBlockSize(static_cast<int32_t>(n)); });
    if (action == "samplerate") {
      float rate = 0;
      if (!(words >> rate)) return false;
      host.SetSampleRate(rate);
      return true;
    }
    if (action == "properties") return Properties();
    if (action == "pin") {
      int64_t time, pin, status, value;
      if (!(words >> time >> pin >> status >> value) || !PinExists(pin)) return false;
      host.PinUpdate(static_cast<uint32_t>(time), static_cast<int32_t>(pin),
                     static_cast<int32_t>(status), static_cast<int32_t>(value));
      return true;
    }
    if (action == "text") {
      int64_t time, pin;
      if (!(words >> time >> pin) || !PinExists(pin)) return false;
      host.Text(static_cast<uint32_t>(time), static_cast<int32_t>(pin), Rest(words));
      return true;
    }
    if (action == "midi") {
      int64_t time;
      if (!(words >> time)) return false;
      const std::optional<PackedMidi> message = ReadMidiHex(Rest(words));
      if (!message) return false;
      host.Midi(static_cast<uint32_t>(time), *message);
      return true;
    }
    if (action == "audio") return Audio(words);
    if (action == "process") {
      int64_t frames, offset = 0;
      if (!(words >> frames)) return false;
      words >> offset;
      const uint32_t start = host.Clock();
      host.ClearRecords();
      host.Process(static_cast<int32_t>(frames), static_cast<int32_t>(offset));
      Report(start);
      return true;
    }
    if (action == "resume") {
      host.Resume();
      return true;
    }
    if (action == "close") {
      m_host.reset();
      return true;
    }
    return false;
  }

 private:
  template <class Apply>
  bool Read(std::istringstream& words, Apply apply) {
    int64_t number;
    if (!(words >> number)) return false;
    apply(number);
    return true;
  }

  bool MakeHost() {
    m_host = std::make_unique<Host>(m_entry);
    if (!m_host->Created()) {
      m_out << "main returned no module\n";
      m_host.reset();
      return false;
    }
    m_host->SetPinCount(m_pinCount);
    return true;
  }

  bool Open() {
    if (!m_host && !MakeHost()) return false;
    m_host->ClearRecords();
    m_host->Open();
    m_out << "open at " << m_host->Clock() << ", " << m_host->Pins().size() << " pins declared\n";
    return true;
  }

  bool Properties() {
    SEModuleProperties properties{};
    if (!m_host->ModuleProperties(&properties)) {
      m_out << "no module properties\n";
      return true;
    }
    m_out << "name: " << properties.name << "\nid: " << properties.uniqueId << "\nabout:\n"
          << properties.about << "\n";
    return true;
  }

  // The pins the module declares, asked as a host asks before it opens a module.
  std::vector<SEPinProperties> DeclaredPins() {
    std::vector<SEPinProperties> pins;
    for (SEPinProperties properties{};
         m_host->PinProperties(static_cast<int32_t>(pins.size()), &properties); properties = {}) {
      pins.push_back(properties);
    }
    return pins;
  }

  // A pin event may name a declared pin or one of the further pins that a
  // `pins` line grants the module beyond them; nothing else.
  bool PinExists(int64_t pin) {
    const auto declared = static_cast<int64_t>(DeclaredPins().size());
    const int64_t pins = declared == 0 ? 0 : std::max<int64_t>(declared, m_pinCount);
    if (pin >= 0 && pin < pins) return true;
    m_error = "the module has no pin " + std::to_string(pin) + " (its pins are " +
              (pins == 0 ? std::string("none") : "0 to " + std::to_string(pins - 1)) + ")";
    return false;
  }

  bool IsAudioPin(int64_t pin) {
    if (m_host->Pins().empty()) {
      // Opening places fresh buffers: samples given before it would be lost.
      m_error = "audio before open";
      return false;
    }
    const std::vector<SEPinProperties> pins = DeclaredPins();
    if (pin >= 0 && pin < static_cast<int64_t>(pins.size()) &&
        pins[static_cast<size_t>(pin)].dataType == kAudio) {
      return true;
    }
    if (pin >= 0 && pin < static_cast<int64_t>(pins.size())) {
      const char* name = pins[static_cast<size_t>(pin)].name;
      m_error =
          "pin " + std::to_string(pin) + " (" + (name ? name : "unnamed") + ") is not an audio pin";
    } else {
      m_error = "the module has no audio pin " + std::to_string(pin);
    }
    return false;
  }

  // audio PIN v1 v2 ... : the block from offset 0; the last value holds to the end.
  // audio PIN ramp FROM TO FRAMES : a straight line over FRAMES samples, then held.
  bool Audio(std::istringstream& words) {
    int64_t pin;
    if (!(words >> pin) || !IsAudioPin(pin)) return false;
    std::vector<float>& buffer = m_host->Audio(static_cast<int32_t>(pin));
    std::string first;
    if (!(words >> first)) return false;
    if (first == "ramp") {
      float from, to;
      int64_t frames;
      if (!(words >> from >> to >> frames) || frames < 1) return false;
      for (size_t i = 0; i < buffer.size(); ++i) {
        const double t = i < static_cast<size_t>(frames)
                             ? static_cast<double>(i) / static_cast<double>(frames)
                             : 1.0;
        buffer[i] = static_cast<float>(from + (to - from) * t);
      }
      return true;
    }
    std::vector<float> values{ParseFloat(first)};
    std::string word;
    while (words >> word) values.push_back(ParseFloat(word));
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = values[i < values.size() ? i : values.size() - 1];
    return true;
  }

  static float ParseFloat(const std::string& word) { return std::strtof(word.c_str(), nullptr); }

  void Report(uint32_t start) {
    bool slept = false;
    for (const HostRequest& r : m_host->Requests()) {
      if (r.opcode == kHostSendMidi) {
        m_out << static_cast<uint32_t>(r.pointer) << " pin " << r.index << ": " << MidiHex(r.value)
              << "\n";
      } else if (r.opcode == kHostSleep) {
        slept = true;
      }
    }
    if (slept) m_out << "(block at " << start << " asked to sleep)\n";
  }

  SeModuleMain m_entry;
  std::ostream& m_out;
  std::string m_error;  // why the last line could not be played, when it was understood
  std::unique_ptr<Host> m_host;
  int32_t m_pinCount = 0;
};

}  // namespace

int PlayScenario(std::istream& scenario, SeModuleMain entry, std::ostream& out,
                 std::ostream& errors) {
  Player player(entry, out);
  std::string line;
  int number = 0;
  while (std::getline(scenario, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!player.Play(line)) {
      errors << "scenario line " << number
             << (player.Error().empty() ? " not understood" : ": " + player.Error()) << ": " << line
             << "\n";
      return 2;
    }
  }
  return 0;
}

}  // namespace sehost
