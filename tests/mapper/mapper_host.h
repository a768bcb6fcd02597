// The mapper driven through our host, as the real host would drive it: rule
// texts arrive as pin updates and MIDI as events, each handled inside a block.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "se_sdk/se_midi.h"

namespace mapper_test {

// A short message from its status and data bytes, as MIDI spells it.
constexpr PackedMidi Msg(uint32_t status, uint32_t data1, uint32_t data2) {
  return SePackMidi(status, static_cast<int32_t>(data1), static_cast<int32_t>(data2));
}

using RuleTexts = std::vector<std::pair<int32_t, std::string>>;

inline mapper::Module& ModuleOf(sehost::Host& host) {
  return *static_cast<mapper::Module*>(host.Descriptor()->object);
}

class MapperHost {
 public:
  MapperHost() { host.Open(); }

  mapper::Module& Module() { return ModuleOf(host); }

  // Delivers the text to the rule's pin and lets a block handle the update.
  void SetRule(int32_t ruleIndex, const std::string& text) {
    host.Text(host.Clock(), mapper::kFirstRulePin + ruleIndex, text);
    host.Process(1);
  }
  void SetRules(const RuleTexts& rules) {
    for (const auto& [index, text] : rules) SetRule(index, text);
  }

  // The messages the mapper sends for one incoming message, checking on the way
  // that each went out on "MIDI Out" at the incoming message's own sample.
  std::vector<PackedMidi> Map(PackedMidi message) {
    const uint32_t at = host.Clock() + 3;
    host.ClearRecords();
    host.Midi(at, message);
    host.Process(8);
    std::vector<PackedMidi> messages;
    for (const sehost::SentMidi& sent : host.Sent()) {
      EXPECT_EQ(sent.time, at);
      EXPECT_EQ(sent.pin, mapper::kMidiOutPin);
      messages.push_back(sent.message);
    }
    return messages;
  }

  sehost::Host host{&MIDITovrelMain};
};

}  // namespace mapper_test

namespace mapper {
inline void PrintTo(const MappingRule& r, std::ostream* os) {
  auto mark = [](char c) { return c ? std::string(1, c) : std::string("0"); };
  *os << "{in " << r.inChannel << ' ' << r.inType << ' ' << r.inData1Low << ".." << r.inData1High
      << ' ' << r.inData2Low << ".." << r.inData2High << " pass " << static_cast<int>(r.passThrough)
      << " out " << r.outChannel << ' ' << r.outType << ' ' << r.outData1Low << ".."
      << r.outData1High << ' ' << r.outData2Low << ".." << r.outData2High << " marks "
      << mark(r.routeMark1) << mark(r.routeMark2) << '}';
}
}  // namespace mapper
