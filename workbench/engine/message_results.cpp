/*
 * Maps a list of messages through the rules and writes the outcome as JSON. MapJson first goes
 * through the whole list to count its messages and find where to cut it, then hands the kept part
 * to MapMessageList and writes each message with what was sent for it. Each sent message also
 * carries the bytes from WireBytes, an empty array when no port could send it.
 */
#include "workbench/engine/message_results.h"

#include <algorithm>
#include <sstream>

#include "checker/message_mapping.h"
#include "checker/midi_text.h"
#include "host/midi_words.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "se_sdk/se_midi.h"
#include "workbench/engine/json_writer.h"

namespace workbench {

std::vector<int> WireBytes(PackedMidi message) {
  const int status = SeMidiByte(message, 0);
  const int data1 = SeMidiByte(message, 1);
  const int data2 = SeMidiByte(message, 2);
  if (status < 0x80 || SeMidiByte(message, 3) != 0) return {};
  int length = 3;
  if (status >= mapper::kTypeSystem) {
    // System messages: song position 3 bytes, time code and song select 2,
    // the rest 1; a system exclusive start or end is no short message.
    if (status == 0xF0 || status == 0xF7) return {};
    length = status == 0xF2 ? 3 : (status == 0xF1 || status == 0xF3) ? 2 : 1;
  } else {
    const mapper::MessageType* type = mapper::FindMessageType(status & 0xF0);
    length = type && !type->hasSecondByte ? 2 : 3;
  }
  // Cut to length before the check, so that only bytes the type really carries can make the
  // message invalid: a Program Change passes whatever its third byte holds.
  std::vector<int> wire{status, data1, data2};
  wire.resize(static_cast<size_t>(length));
  for (size_t i = 1; i < wire.size(); ++i) {
    if (wire[i] >= 0x80) return {};
  }
  return wire;
}

namespace {

void WriteMessage(JsonWriter& json, PackedMidi message) {
  json.BeginObject()
      .Member("bytes", rulecheck::MessageBytes(message))
      .Member("words", sehost::MidiWords(message));
  json.Key("wire").BeginArray();
  for (const int byte : WireBytes(message)) json.Number(int64_t{byte});
  json.EndArray().EndObject();
}

}  // namespace

namespace {

// Blank lines and lines whose first visible character is # hold no message, so they do not count
// towards the limit.
bool IsMessageLine(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r\n\v\f");
  return first != std::string::npos && line[first] != '#';
}

}  // namespace

std::string MapJson(const std::vector<std::string>& texts, const std::string& messages,
                    const std::vector<mapper::MappingRule>& before) {
  // The list as far as its first kMostMappedMessages messages, and how many it holds.
  size_t end = messages.size();
  int total = 0;
  for (size_t start = 0; start < messages.size();) {
    size_t next = messages.find('\n', start);
    next = next == std::string::npos ? messages.size() : next + 1;
    // Equality is met once, at the message after the last one allowed, and the cut falls at the
    // start of its line. The loop goes on to the end because the total covers the whole list: 2500
    // messages give shown 2000 and total 2500.
    if (IsMessageLine(messages.substr(start, next - start)) && ++total == kMostMappedMessages + 1)
      end = start;
    start = next;
  }
  std::istringstream list(messages.substr(0, end));
  const rulecheck::MessageMapping mapping = rulecheck::MapMessageList(texts, list, before);
  JsonWriter json;
  json.BeginObject().Key("messages").BeginArray();
  for (const rulecheck::MappedMessage& mapped : mapping.messages) {
    json.BeginObject()
        .Member("line", mapped.line)
        .Member("time", mapped.time)
        .Member("in", rulecheck::MessageBytes(mapped.message))
        .Member("inWords", sehost::MidiWords(mapped.message))
        .Member("text", rulecheck::MappedLine(mapped));
    json.Key("sent").BeginArray();
    for (const PackedMidi sent : mapped.sent) WriteMessage(json, sent);
    json.EndArray().EndObject();
  }
  json.EndArray()
      .Member("error", mapping.error)
      .Member("shown", std::min(total, kMostMappedMessages))
      .Member("total", total)
      .EndObject();
  return json.Text();
}

}  // namespace workbench
