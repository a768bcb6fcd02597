// A rule set and a stream of MIDI messages for the mapper. The input's first
// ten lines are the texts of "Rule 1" to "Rule 10"; after them every four bytes
// are one message (status, data 1, data 2) and the gap in samples before it.
//
// Checked: every message the mapper sends carries the time of a message it
// maps, at most ten rewritten ones and the incoming one for each; and the
// same stream processed in one block and cut into blocks at the stream's own
// points gives the same messages at the same times.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "host/host.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "se_sdk/se_midi.h"

namespace {

struct Message {
  uint32_t at;
  PackedMidi midi;
  bool cutBefore;  // the cut play starts a new block at this message
};

std::vector<sehost::SentMidi> Play(const std::vector<std::string>& rules,
                                   const std::vector<Message>& stream, uint32_t span, bool cut) {
  sehost::Host host(&MIDITovrelMain);
  host.Open();
  for (size_t i = 0; i < rules.size(); ++i)
    host.Text(0, mapper::kFirstRulePin + static_cast<int32_t>(i), rules[i]);
  for (const Message& m : stream) host.Midi(m.at, m.midi);
  uint32_t clock = 0;
  if (cut) {
    for (const Message& m : stream) {
      if (m.cutBefore && m.at > clock) {
        host.Process(static_cast<int32_t>(m.at - clock));
        clock = m.at;
      }
    }
  }
  host.Process(static_cast<int32_t>(span - clock));
  return host.Sent();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> rules;
  size_t at = 0;
  while (rules.size() < mapper::kRuleCount && at < size) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    std::string text(reinterpret_cast<const char*>(data + at), end - at);
    rules.push_back(text.substr(0, text.find('\0')));
    at = end + 1;
  }
  std::vector<Message> stream;
  uint32_t time = 0;
  for (; at + 4 <= size && stream.size() < 2000; at += 4) {
    time += data[at + 3] & 0x7F;
    const PackedMidi midi = SeMidiFromBytes(data[at], data[at + 1], data[at + 2]);
    stream.push_back({time, midi, (data[at + 3] & 0x80) != 0});
  }
  const uint32_t span = time + 1;

  const auto whole = Play(rules, stream, span, false);
  std::map<uint32_t, int> allowance;
  for (const Message& m : stream) allowance[m.at] += 11;
  for (const auto& sent : whole) {
    FUZZ_CHECK(sent.pin == mapper::kMidiOutPin, "a message on another pin than MIDI Out");
    FUZZ_CHECK(--allowance[sent.time] >= 0,
               "a message at a time without a mapped message, or too many");
  }
  FUZZ_CHECK(Play(rules, stream, span, true) == whole, "cutting the block changed what was sent");
  return 0;
}
