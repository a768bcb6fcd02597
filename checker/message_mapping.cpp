/*
 * Parses a text list of timed MIDI messages, plays them in order through one loaded mapper module
 * and formats what comes out. Each line that is neither blank nor a comment is split into an
 * optional time and its bytes, and its time is checked against the module's before it is mapped.
 * The first line that fails ends the run, but the messages mapped before it stay in the result and
 * are still printed.
 */
#include "checker/message_mapping.h"

#include <istream>
#include <optional>
#include <ostream>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "host/midi_hex.h"
#include "host/midi_words.h"
#include "host/shown_text.h"

namespace rulecheck {
namespace {

struct TimedMessage {
  // Empty when the line gives no time; MapMessageList then fills in the module's next one.
  std::optional<uint32_t> time;
  PackedMidi message;
};

std::optional<uint32_t> ReadTime(const std::string& text) {
  const std::string digits = Trimmed(text);
  // UINT32_MAX has ten digits, so longer text is refused before the 64-bit sum could overflow;
  // 9999999999 gets through here and fails the range check below.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t time = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    time = time * 10 + static_cast<uint64_t>(c - '0');
  }
  if (time > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(time);
}

std::optional<TimedMessage> ReadLine(const std::string& line) {
  TimedMessage timed{};
  std::string bytes = line;
  if (const size_t colon = line.find(':'); colon != std::string::npos) {
    timed.time = ReadTime(line.substr(0, colon));
    // A colon commits the line to a time: ": 90 3C 64" is refused, not given the default.
    if (!timed.time) return std::nullopt;
    bytes = line.substr(colon + 1);
  }
  const std::optional<PackedMidi> message = sehost::ReadMidiHex(bytes);
  if (!message) return std::nullopt;
  timed.message = *message;
  return timed;
}

}  // namespace

MessageMapping MapMessageList(const std::vector<std::string>& texts, std::istream& messages,
                              const std::vector<mapper::MappingRule>& before) {
  LoadedMapper module(texts, before);
  MessageMapping mapping;
  std::string line;
  // Skipped lines are counted too, so an error names the line as numbered in the list itself.
  for (int number = 1; std::getline(messages, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const std::optional<TimedMessage> timed = ReadLine(content);
    const auto where = [&] { return "line " + std::to_string(number) + ": "; };
    if (!timed) {
      mapping.error = where() + "not a message: " + sehost::ShownText(content);
      return mapping;
    }
    const uint32_t next = module.NextTime();
    const uint32_t time = timed->time.value_or(next);
    // This covers default times as well, since a list without any times can also run up to the
    // limit.
    if (time > LoadedMapper::kLastTime) {
      mapping.error = where() + "time " + std::to_string(time) + " is beyond " +
                      std::to_string(LoadedMapper::kLastTime) + ", the last a message can have";
      return mapping;
    }
    if (time < next) {
      // `next` is one sample after the previous message, which exists since next > 0.
      mapping.error = where() + "time " + std::to_string(time) +
                      " lies before the previous message's (" + std::to_string(next - 1) + ")";
      return mapping;
    }
    auto sent = module.Map(timed->message, time);
    mapping.messages.push_back({number, time, timed->message, std::move(*sent)});
  }
  return mapping;
}

std::string MappedLine(const MappedMessage& mapped) {
  std::string line = std::to_string(mapped.time) + ": " + MessageBytes(mapped.message) + " ->";
  if (mapped.sent.empty()) line += " nothing";
  for (size_t i = 0; i < mapped.sent.size(); ++i)
    line += (i ? ", " : " ") + MessageBytes(mapped.sent[i]);
  return line;
}

std::string MappedWords(const MappedMessage& mapped) {
  std::string words = "     " + sehost::MidiWords(mapped.message) + "\n";
  for (const PackedMidi sent : mapped.sent) words += "  -> " + sehost::MidiWords(sent) + "\n";
  return words;
}

bool MapMessages(const std::vector<std::string>& texts, std::istream& messages, std::ostream& out,
                 std::ostream& errors) {
  const MessageMapping mapping = MapMessageList(texts, messages);
  // Printing starts once the whole list has been read, and comes before the error check so that
  // results ahead of a bad line are not lost.
  for (const MappedMessage& mapped : mapping.messages) {
    out << MappedLine(mapped) << "\n" << MappedWords(mapped);
  }
  if (mapping.error.empty()) return true;
  errors << "rulecheck: " << mapping.error << "\n";
  return false;
}

}  // namespace rulecheck
