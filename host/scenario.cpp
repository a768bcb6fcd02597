#include "host/scenario.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/input_file.h"
#include "host/midi_file.h"
#include "host/midi_hex.h"
#include "host/midi_words.h"
#include "host/shown_text.h"
#include "se_sdk/se_midi.h"

namespace sehost {
namespace {

// The most blocks a `midifile` line processes: 2^24, hours of music at any
// usual block size, and a few seconds of the module's work.
constexpr uint64_t kMostMidiFileBlocks = uint64_t{1} << 24;

// The rest of the line after the words already read, without the one space before it.
std::string Rest(std::istringstream& words) {
  std::string rest;
  std::getline(words, rest);
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return rest;
}

// What an `audio` line gave a pin: its samples from offset 0, however long
// the buffers become.
struct AudioShape {
  std::vector<float> values;  // the last one holds to the end
  bool ramp = false;
  float from = 0.0f, to = 0.0f;
  int64_t rampFrames = 1;

  float At(size_t i) const {
    if (!ramp) return values[std::min(i, values.size() - 1)];
    const double t = i < static_cast<size_t>(rampFrames)
                         ? static_cast<double>(i) / static_cast<double>(rampFrames)
                         : 1.0;
    return static_cast<float>(from + (to - from) * t);
  }
};

class Player {
 public:
  Player(SeModuleMain entry, std::ostream& out) : m_entry(entry), m_out(out) {}

  const std::string& Error() const { return m_error; }

  bool Play(const std::string& line) {
    m_error.clear();
    std::istringstream words(line);
    std::string action;
    if (!(words >> action) || action[0] == '#') return true;
    if (action == "open") return NothingMore(words) && Open();
    if (!m_host && !MakeHost()) return false;
    Host& host = *m_host;
    if (action == "pins") {
      int64_t n;
      if (!Number(words, "the pin count", INT32_MIN, kMostPins, n) || !NothingMore(words))
        return false;
      m_pinCount = static_cast<int32_t>(n);
      host.SetPinCount(m_pinCount);
      return true;
    }
    if (action == "clock") {
      int64_t t;
      if (!Time(words, t) || !NothingMore(words)) return false;
      host.SetClock(static_cast<uint32_t>(t));
      return true;
    }
    if (action == "blocksize") {
      int64_t n;
      if (!Number(words, "the block size", 1, kMostFrames, n) || !NothingMore(words)) return false;
      LengthenBuffers(n);
      host.SetBlockSize(static_cast<int32_t>(n));
      m_blockSize = static_cast<int32_t>(n);
      return true;
    }
    if (action == "samplerate") {
      float rate;
      if (!Float(words, rate) || !NothingMore(words)) return false;
      if (!(rate > 0.0f) || std::isinf(rate)) {
        m_error = "the sample rate must be above 0";
        return false;
      }
      host.SetSampleRate(rate);
      m_sampleRate = rate;
      return true;
    }
    if (action == "properties") return NothingMore(words) && Properties();
    if (action == "pin") {
      int64_t time, pin, status, value;
      if (!Time(words, time) || !Number(words, "the pin", INT32_MIN, INT32_MAX, pin) ||
          !Number(words, "the status", INT32_MIN, INT32_MAX, status) ||
          !Number(words, "the value", INT32_MIN, INT32_MAX, value) || !NothingMore(words) ||
          !PinExists(pin)) {
        return false;
      }
      host.PinUpdate(static_cast<uint32_t>(time), static_cast<int32_t>(pin),
                     static_cast<int32_t>(status), static_cast<int32_t>(value));
      return true;
    }
    if (action == "text") {
      int64_t time, pin;
      if (!Time(words, time) || !Number(words, "the pin", INT32_MIN, INT32_MAX, pin) ||
          !PinExists(pin)) {
        return false;
      }
      const std::string text = Rest(words);
      if (text.find('\0') != std::string::npos) {
        // The module reads a text up to its first NUL: the rest would be lost.
        m_error = "the text holds a NUL character";
        return false;
      }
      host.Text(static_cast<uint32_t>(time), static_cast<int32_t>(pin), text);
      return true;
    }
    if (action == "midi") {
      int64_t time;
      if (!Time(words, time)) return false;
      const std::string bytes = Rest(words);
      const std::optional<PackedMidi> message = ReadMidiHex(bytes);
      if (!message || !HoldsItsBytes(bytes, *message)) return false;
      host.Midi(static_cast<uint32_t>(time), *message);
      return true;
    }
    if (action == "midifile") return MidiFilePlay(Rest(words));
    if (action == "audio") return Audio(words);
    if (action == "process") return Process(words);
    if (action == "resume") {
      if (!NothingMore(words)) return false;
      host.Resume();
      return true;
    }
    if (action == "close") {
      if (!NothingMore(words)) return false;
      m_host.reset();
      m_shapes.clear();
      return true;
    }
    return false;
  }

 private:
  // The host's audio buffers grow to what the lines ask, up to this many
  // samples each (2^20, 21.8 s at 48 kHz): the end of a block (its offset plus
  // its frames), a block size, and the values of one `audio` line.
  static constexpr int64_t kMostFrames = int64_t{1} << 20;
  // The most pins the host grants a module.
  static constexpr int64_t kMostPins = 1024;

  // The next word as a whole number from `lowest` to `highest`. A missing word
  // is a line not understood; a word that is no such number is named.
  bool Number(std::istringstream& words, const char* what, int64_t lowest, int64_t highest,
              int64_t& number) {
    std::string word;
    if (!(words >> word)) return false;
    const char* end = word.data() + word.size();
    const auto [stop, problem] = std::from_chars(word.data(), end, number);
    if (problem == std::errc::invalid_argument || stop != end) {
      m_error = std::string(what) + " must be a whole number, not " + word;
      return false;
    }
    if (problem == std::errc::result_out_of_range || number < lowest || number > highest) {
      m_error = std::string(what) + " must be " + std::to_string(lowest) + " to " +
                std::to_string(highest) + ", not " + word;
      return false;
    }
    return true;
  }

  // A sample-clock value: the host's clock counts in 32 bits.
  bool Time(std::istringstream& words, int64_t& time) {
    return Number(words, "the time", 0, UINT32_MAX, time);
  }

  bool Float(std::istringstream& words, float& value) {
    std::string word;
    if (!(words >> word)) return false;
    return Float(word, value);
  }

  // A sample value: any float, "nan" and "inf" among them, but nothing that only begins like one.
  bool Float(const std::string& word, float& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    if (end != word.c_str() + word.size() || word.empty()) {
      m_error = "not a number: " + word;
      return false;
    }
    if (errno == ERANGE && std::isinf(value)) {
      m_error = word + " is beyond the range of a float";
      return false;
    }
    return true;
  }

  bool NothingMore(std::istringstream& words) {
    std::string word;
    if (!(words >> word)) return true;
    m_error = "unexpected " + word + " at the end";
    return false;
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
    m_host->Open();  // places fresh buffers
    m_shapes.clear();
    m_out << "open at " << m_host->Clock() << ", " << m_host->Pins().size() << " pins declared\n";
    return true;
  }

  // A `midi` line gives exactly the bytes of its message's type, from its
  // status byte: filling a short one with 00 would play a message the user
  // did not write.
  bool HoldsItsBytes(const std::string& bytes, PackedMidi message) {
    std::istringstream words(bytes);
    int given = 0;
    for (std::string word; words >> word;) ++given;
    const uint32_t status = static_cast<uint32_t>(SeMidiByte(message, 0));
    if (status < 0x80) {
      m_error = "a message starts with its status byte, 80 to FF, not " + HexByte(status);
      return false;
    }
    const int length = ShortMessageLength(status);
    if (given == length) return true;
    m_error = "a message with status " + HexByte(status) + " is " + std::to_string(length) +
              (length == 1 ? " byte" : " bytes") + ", not " + std::to_string(given);
    return false;
  }

  bool Properties() {
    SEModuleProperties properties{};
    if (!m_host->ModuleProperties(&properties)) {
      m_out << "no module properties\n";
      return true;
    }
    // The module's texts are bytes from outside, as a file's are: shown
    // escaped, the about text line by line.
    m_out << "name: " << Shown(properties.name) << "\nid: " << Shown(properties.uniqueId)
          << "\nabout:\n";
    std::istringstream about(properties.about ? properties.about : "(none)");
    for (std::string line; std::getline(about, line);) m_out << ShownName(line) << "\n";
    return true;
  }

  static std::string Shown(const char* text) { return text ? ShownName(text) : "(none)"; }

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
      m_error = "pin " + std::to_string(pin) + " (" + (name ? ShownName(name) : "unnamed") +
                ") is not an audio pin";
    } else {
      m_error = "the module has no audio pin " + std::to_string(pin);
    }
    return false;
  }

  // audio PIN v1 v2 ... : the block from offset 0; the last value holds to the end.
  // audio PIN ramp FROM TO FRAMES : a straight line over FRAMES samples, then held.
  bool Audio(std::istringstream& words) {
    int64_t pin;
    if (!Number(words, "the pin", INT32_MIN, INT32_MAX, pin) || !IsAudioPin(pin)) return false;
    std::string first;
    if (!(words >> first)) return false;
    AudioShape shape;
    if (first == "ramp") {
      shape.ramp = true;
      if (!Float(words, shape.from) || !Float(words, shape.to) ||
          !Number(words, "the ramp's frames", 1, INT32_MAX, shape.rampFrames) ||
          !NothingMore(words)) {
        return false;
      }
    } else {
      for (std::string word = first;;) {
        if (static_cast<int64_t>(shape.values.size()) == kMostFrames) {
          m_error = "more than " + std::to_string(kMostFrames) +
                    " values, the most the host's audio buffers hold";
          return false;
        }
        float value;
        if (!Float(word, value)) return false;
        shape.values.push_back(value);
        if (!(words >> word)) break;
      }
    }
    const auto key = static_cast<int32_t>(pin);
    m_shapes[key] = std::move(shape);
    if (!LengthenBuffers(static_cast<int64_t>(m_shapes[key].values.size()))) Fill(key);
    return true;
  }

  // process FRAMES [OFFSET]
  bool Process(std::istringstream& words) {
    int64_t frames, offset = 0;
    if (!Number(words, "the frames", 1, kMostFrames, frames)) return false;
    if (!(words >> std::ws).eof() &&
        (!Number(words, "the offset", 0, kMostFrames, offset) || !NothingMore(words))) {
      return false;
    }
    if (offset + frames > kMostFrames) {
      m_error = "the block would end at sample " + std::to_string(offset + frames) +
                " of the audio buffers, which hold " + std::to_string(kMostFrames);
      return false;
    }
    LengthenBuffers(offset + frames);
    const uint32_t start = m_host->Clock();
    m_host->ClearRecords();
    m_host->Process(static_cast<int32_t>(frames), static_cast<int32_t>(offset));
    Report(start);
    return true;
  }

  // midifile PATH: the channel messages of every track of a MIDI file, in
  // time order, at their sample times from the clock on, at the scenario's
  // sample rate; played in blocks of its block size, each block's messages
  // added before it is processed, as a host does, until the block of the last.
  bool MidiFilePlay(const std::string& path) {
    if (path.empty()) return false;
    const Input input = ReadInput(path);
    if (!input.error.empty()) {
      m_error = input.error;
      return false;
    }
    const MidiFileReading reading = ReadMidiFile(input.bytes);
    if (!reading.error.empty()) {
      m_error = path + ": " + reading.error;
      return false;
    }
    const MidiFile& file = reading.file;
    const TempoMap tempo(file);
    struct Timed {
      uint64_t offset;  // samples from the clock
      PackedMidi message;
    };
    std::vector<Timed> messages;
    for (const MidiTrack& track : file.tracks) {
      for (const MidiEvent& event : track.events) {
        if (event.kind == MidiEventKind::kChannel)
          messages.push_back({tempo.Samples(event.tick, m_sampleRate), event.message});
      }
    }
    std::stable_sort(messages.begin(), messages.end(),
                     [](const Timed& a, const Timed& b) { return a.offset < b.offset; });
    if (!messages.empty() && messages.back().offset > INT32_MAX) {
      m_error = path + " lasts " + std::to_string(messages.back().offset) +
                " samples, more than the 2147483647 a host's clock can look ahead";
      return false;
    }
    // Every block up to the last message is processed, as a host would: a few
    // bytes of file can ask for billions of them at a small block size.
    if (!messages.empty() &&
        messages.back().offset / static_cast<uint32_t>(m_blockSize) >= kMostMidiFileBlocks) {
      m_error = path + " lasts " + std::to_string(messages.back().offset) + " samples, " +
                std::to_string(messages.back().offset / static_cast<uint32_t>(m_blockSize) + 1) +
                " blocks of " + std::to_string(m_blockSize) + ": more than the " +
                std::to_string(kMostMidiFileBlocks) + " a midifile line plays";
      return false;
    }
    const std::string shownPath = ShownName(path);
    for (const std::string& note : file.notes)
      m_out << shownPath << ": " << ShownName(note) << "\n";
    for (size_t t = 0; t < file.tracks.size(); ++t) {
      if (!file.tracks[t].damage.empty())
        m_out << shownPath << ": track " << t + 1
              << " damaged, played up to it: " << ShownName(file.tracks[t].damage) << "\n";
    }
    m_out << shownPath << ": " << messages.size() << " messages from " << m_host->Clock()
          << ", blocks of " << m_blockSize << " at " << m_sampleRate << " Hz\n";
    LengthenBuffers(m_blockSize);
    const uint32_t start = m_host->Clock();
    int64_t blocks = 0, sleeping = 0;
    for (size_t next = 0; next < messages.size(); ++blocks) {
      const uint32_t block = m_host->Clock();
      const uint64_t end =
          static_cast<uint32_t>(block - start) + uint64_t{static_cast<uint32_t>(m_blockSize)};
      for (; next < messages.size() && messages[next].offset < end; ++next)
        m_host->Midi(start + static_cast<uint32_t>(messages[next].offset), messages[next].message);
      m_host->ClearRecords();
      m_host->Process(m_blockSize);
      // A song is thousands of blocks: the ones that asked to sleep are counted, not listed.
      if (Report(block, false)) ++sleeping;
    }
    m_out << "(" << sleeping << " of " << blocks << " blocks asked to sleep)\n";
    return true;
  }

  // Gives every audio buffer at least `frames` samples, each pin's filled
  // from its `audio` line; true when they grew.
  bool LengthenBuffers(int64_t frames) {
    if (frames <= m_host->MaxFrames()) return false;
    m_host->SetMaxFrames(static_cast<int32_t>(frames));
    for (const auto& [pin, shape] : m_shapes) Fill(pin);
    return true;
  }

  void Fill(int32_t pin) {
    const AudioShape& shape = m_shapes.at(pin);
    std::vector<float>& buffer = m_host->Audio(pin);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = shape.At(i);
  }

  // Prints what the module sent; true when it asked to sleep, which is
  // printed where `sleepLine` says so.
  bool Report(uint32_t start, bool sleepLine = true) {
    bool slept = false;
    for (const HostRequest& r : m_host->Requests()) {
      if (r.opcode == kHostSendMidi) {
        m_out << static_cast<uint32_t>(r.pointer) << " pin " << r.index << ": " << MidiHex(r.value)
              << "  " << MidiWords(r.value) << "\n";
      } else if (r.opcode == kHostSleep) {
        slept = true;
      }
    }
    if (slept && sleepLine) m_out << "(block at " << start << " asked to sleep)\n";
    return slept;
  }

  SeModuleMain m_entry;
  std::ostream& m_out;
  std::string m_error;  // why the last line could not be played, when it was understood
  std::unique_ptr<Host> m_host;
  std::map<int32_t, AudioShape> m_shapes;  // by audio pin, since the last open
  int32_t m_pinCount = 0;
  // As the last `samplerate` and `blocksize` lines gave them, for `midifile`.
  float m_sampleRate = 44100.0f;
  int32_t m_blockSize = 512;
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
             << (player.Error().empty() ? " not understood" : ": " + ShownText(player.Error()))
             << ": " << ShownText(line) << "\n";
      return 2;
    }
  }
  return 0;
}

}  // namespace sehost
