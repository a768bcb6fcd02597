#include "workbench/engine/learn.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "checker/midi_text.h"
#include "host/midi_hex.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "se_sdk/se_midi.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/rule_rows.h"

namespace workbench {
namespace {

std::string Answer(const std::string& text, const std::string& words) {
  JsonWriter json;
  json.BeginObject().Member("text", text).Member("words", words).EndObject();
  return json.Text();
}

// The first data byte names what the message is about for these types.
bool FirstByteNames(int32_t type) {
  return type == mapper::kTypeNoteOff || type == mapper::kTypeNoteOn ||
         type == mapper::kTypeControlChange || type == mapper::kTypeProgramChange;
}

}  // namespace

std::string LearnJson(const std::string& text, const std::string& messages) {
  std::istringstream lines(messages);
  std::optional<int> status;
  int low = 0;
  int high = 0;
  int learnt = 0;
  int leftOut = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::optional<PackedMidi> message = sehost::ReadMidiHex(line);
    if (!message) continue;
    const int byte0 = SeMidiByte(*message, 0);
    const int data1 = SeMidiByte(*message, 1);
    if (byte0 < 0x80 || byte0 >= mapper::kTypeSystem) {
      ++leftOut;  // no rule catches a system message or a stray data byte
      continue;
    }
    if (!status) {
      status = byte0;
      low = high = data1;
    } else if (byte0 != *status) {
      ++leftOut;
      continue;
    }
    low = std::min(low, data1);
    high = std::max(high, data1);
    ++learnt;
  }
  if (!status) return Answer(text, "");
  const int32_t type = *status & 0xF0;
  const mapper::MessageType* row = mapper::FindMessageType(type);
  const std::string name = rulecheck::TypeName(type);
  const int channel = (*status & 0x0F) + 1;
  if (!row || !row->keyword) {
    return Answer(text, name +
                            " has no type keyword: only * catches it, and * catches every "
                            "other type too; nothing was learnt");
  }
  const int offset = mapper::TypedOffset(type, 1);
  const bool names = FirstByteNames(type);
  const std::string from = names ? std::to_string(low + offset) : "*";
  const std::string to = names ? std::to_string(high + offset) : "*";
  std::string learned = text.empty() ? kNewRuleText : text;
  const std::string fields[] = {std::to_string(channel), row->keyword, from, to, "*", "*"};
  for (int f = 1; f <= 6; ++f) learned = WithField(learned, f, fields[f - 1]);

  std::string words = "learnt from " + std::to_string(learnt) +
                      (learnt == 1 ? " message: " : " messages: ") + name + " on channel " +
                      std::to_string(channel);
  if (names) {
    const std::string plural = row->first.many;
    words += low == high ? ", " + std::string(row->first.one) + " " + from
                         : ", " + plural + " " + from + " to " + to;
    words += ", any " + std::string(row->second.one);
  } else {
    words += ", any bend";
  }
  if (leftOut)
    words += "; " + std::to_string(leftOut) +
             (leftOut == 1 ? " message of another type or channel was"
                           : " messages of another "
                             "type or channel were") +
             " left out";
  return Answer(learned, words);
}

}  // namespace workbench
