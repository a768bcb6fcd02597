// The mapping mode: messages in, what the real module sends for each out.
//
// One message a line, in hexadecimal bytes ("90 3C 64"), optionally after a
// sample time and a colon ("480: 90 3C 64"); without a time a message comes one
// sample after the one before. Blank lines and lines starting with # are skipped.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace rulecheck {

// One message of the list and what the module sent for it, in order.
struct MappedMessage {
  int line;  // 1 for the list's first line
  uint32_t time;
  PackedMidi message;
  std::vector<PackedMidi> sent;
};

struct MessageMapping {
  std::vector<MappedMessage> messages;  // up to the first line not understood
  std::string error;                    // why that line was not understood; empty when none was
};

// Plays every message of the list through the real module, loaded with `texts`
// on pins that held `before` (LoadedMapper).
MessageMapping MapMessageList(const std::vector<std::string>& texts, std::istream& messages,
                              const std::vector<mapper::MappingRule>& before = {});

// "T: IN -> OUT, OUT", or "T: IN -> nothing": one line of the mapping mode.
std::string MappedLine(const MappedMessage& mapped);

// The same message in words, a line for what comes in and one for each message
// sent ("  -> Note On, channel 2, ..."), each line ending in a newline.
std::string MappedWords(const MappedMessage& mapped);

// Prints "T: IN -> OUT, OUT" for each message, or "-> nothing", with its words
// below it. False at the first line that is not understood, which is reported to `errors`.
bool MapMessages(const std::vector<std::string>& texts, std::istream& messages, std::ostream& out,
                 std::ostream& errors);

}  // namespace rulecheck
