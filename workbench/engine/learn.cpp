/*
 * Learns a rule's catch fields one message at a time without keeping anything between calls.
 * LearnJson reads back the summary the page returned, lets Take add the new message to it, and
 * answers with the new summary beside the rule text. Runs divides the first data bytes heard into
 * the row's own range and the others, and CatchText writes each range into a copy of the row's
 * text.
 */
#include "workbench/engine/learn.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <sstream>
#include <vector>

#include "checker/midi_text.h"
#include "host/midi_hex.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "se_sdk/se_midi.h"
#include "workbench/engine/json_writer.h"
#include "workbench/engine/rule_rows.h"

namespace workbench {
namespace {

// What a row has heard since it began to listen: a few numbers and one bit
// for each first data byte, whatever the number of messages.
struct Learnt {
  int status = -1;        // the first channel message's; -1 before one came
  int first = 0;          // its first data byte
  std::bitset<128> seen;  // the first data bytes of its type and channel
  int64_t learnt = 0;
  int64_t leftOut = 0;  // of another type or channel, or a system message
  int64_t refused = 0;  // a data byte over 127: no MIDI message
};

// Writes six fields parted by blanks, in the order ReadLearnt takes them. The 128 bits become 32
// hexadecimal digits with the lowest values first, and within a digit the lowest value is the
// lowest bit: key 60 alone sets the sixteenth digit to 1.
std::string LearntText(const Learnt& l) {
  std::string bits;
  for (int nibble = 0; nibble < 32; ++nibble) {
    int digit = 0;
    for (int b = 0; b < 4; ++b) digit |= l.seen[nibble * 4 + b] ? 1 << b : 0;
    bits += "0123456789abcdef"[digit];
  }
  return std::to_string(l.status) + " " + std::to_string(l.first) + " " + bits + " " +
         std::to_string(l.learnt) + " " + std::to_string(l.leftOut) + " " +
         std::to_string(l.refused);
}

// The page hands back what it was given; anything else starts afresh.
Learnt ReadLearnt(const std::string& text) {
  std::istringstream in(text);
  Learnt l;
  std::string bits;
  // An empty text fails at the first field, which is how a row that starts listening gets a fresh
  // summary.
  if (!(in >> l.status >> l.first >> bits >> l.learnt >> l.leftOut >> l.refused)) return {};
  // These limits must hold before the values are used: the loop below reads 32 digits without
  // checking the length, and the first byte and the status later choose the row's range, type and
  // channel.
  const bool fits = (l.status == -1 || (l.status >= 0x80 && l.status < 0xF0)) && l.first >= 0 &&
                    l.first < 128 && bits.size() == 32 && l.learnt >= 0 && l.leftOut >= 0 &&
                    l.refused >= 0;
  if (!fits) return {};
  for (int nibble = 0; nibble < 32; ++nibble) {
    const char c = bits[nibble];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return {};
    for (int b = 0; b < 4; ++b) l.seen[nibble * 4 + b] = (digit >> b) & 1;
  }
  return l;
}

void Take(Learnt& l, const std::string& line) {
  const std::optional<PackedMidi> message = sehost::ReadMidiHex(line);
  // A line that cannot be read as a message changes nothing, not even a count.
  if (!message) return;
  const int byte0 = SeMidiByte(*message, 0);
  const int data1 = SeMidiByte(*message, 1);
  const int data2 = SeMidiByte(*message, 2);
  if (byte0 < 0x80 || byte0 >= mapper::kTypeSystem) {
    ++l.leftOut;  // no rule catches a system message or a stray data byte
    return;
  }
  const mapper::MessageType* row = mapper::FindMessageType(byte0 & 0xF0);
  // Checked before the type and channel, so that a message with a bad data byte can never be the
  // first one and set the row. The second byte counts only for types that have one.
  if (data1 > 127 || (row && row->hasSecondByte && data2 > 127)) {
    ++l.refused;
    return;
  }
  // The status byte holds type and channel together, so one comparison covers both. After a first
  // 0x90, a 0x91 (another channel) and a 0x80 (Note Off) are both left out.
  if (l.status < 0) {
    l.status = byte0;
    l.first = data1;
  } else if (byte0 != l.status) {
    ++l.leftOut;
    return;
  }
  l.seen.set(static_cast<size_t>(data1));
  ++l.learnt;
}

// The first data byte names what the message is about for these types.
bool FirstByteNames(int32_t type) {
  return type == mapper::kTypeNoteOff || type == mapper::kTypeNoteOn ||
         type == mapper::kTypeControlChange || type == mapper::kTypeProgramChange;
}

bool IsNote(int32_t type) { return type == mapper::kTypeNoteOff || type == mapper::kTypeNoteOn; }

struct Run {
  int low;
  int high;
};

// The first data bytes a row catches (`caught`) and those left for rules of
// their own: for notes one range over every key played, otherwise each run
// of neighbouring values, the first value played choosing the row's.
void Runs(const Learnt& l, int32_t type, Run& caught, std::vector<Run>& others) {
  if (IsNote(type)) {
    // An inverted range, so that the first key found sets both ends. Keys 40, 52 and 64 give 40 to
    // 64, the keys between included though they were not played.
    caught = {127, 0};
    for (int v = 0; v < 128; ++v) {
      if (!l.seen[v]) continue;
      caught.low = std::min(caught.low, v);
      caught.high = std::max(caught.high, v);
    }
    return;
  }
  // With 1, 7, 8 and 10 heard and 7 the first, the runs are 1, 7 to 8 and 10: the row takes 7 to 8
  // and the other two go to others in rising order.
  for (int v = 0; v < 128;) {
    if (!l.seen[v]) {
      ++v;
      continue;
    }
    Run run{v, v};
    while (run.high + 1 < 128 && l.seen[run.high + 1]) ++run.high;
    if (l.first >= run.low && l.first <= run.high)
      caught = run;
    else
      others.push_back(run);
    // Continues after the run, so that none of its values starts a second one.
    v = run.high + 1;
  }
}

std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Each part opens with "; " so that it can be added to any sentence. The result is empty when
// nothing was left out, and LearnJson uses that to stay silent.
std::string LeftOutWords(const Learnt& l) {
  std::string words;
  if (l.leftOut)
    words += "; " +
             Plural(l.leftOut, "message of another type or channel was",
                    "messages of another type or channel were") +
             " left out";
  if (l.refused)
    words += "; " +
             Plural(l.refused, "message with a data byte over 127 was",
                    "messages with a data byte over 127 were") +
             " left out: no MIDI message has one";
  return words;
}

// Runs hold data bytes from 0; the offset is added only here and in the rule text, so that both
// show the number as it is typed.
std::string RunWords(const mapper::MessageType& row, const Run& run, int offset) {
  return run.low == run.high
             ? std::string(row.first.one) + " " + std::to_string(run.low + offset)
             : std::string(row.first.many) + " " + std::to_string(run.low + offset) + " to " +
                   std::to_string(run.high + offset);
}

std::string CatchText(const std::string& text, int channel, const char* keyword,
                      const std::string& from, const std::string& to) {
  std::string caught = text.empty() ? kNewRuleText : text;
  const std::string fields[] = {std::to_string(channel), keyword, from, to, "*", "*"};
  // Each pass works on the result of the one before, so the fields after the sixth keep what the
  // row had. The two fields for the second data byte are always set to *.
  for (int f = 1; f <= 6; ++f) caught = WithField(caught, f, fields[f - 1]);
  return caught;
}

// Every way out of LearnJson ends here, so the page gets a summary to hand back even when the rule
// text stays as it was.
std::string Answer(const std::string& text, const std::string& words, const Learnt& l,
                   const std::vector<std::pair<std::string, std::string>>& others = {}) {
  JsonWriter json;
  json.BeginObject()
      .Member("text", text)
      .Member("words", words)
      .Member("learnt", LearntText(l))
      .Key("others")
      .BeginArray();
  for (const auto& [otherText, otherWords] : others)
    json.BeginObject().Member("text", otherText).Member("words", otherWords).EndObject();
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace

std::string LearnJson(const std::string& text, const std::string& learntText,
                      const std::string& message) {
  Learnt l = ReadLearnt(learntText);
  Take(l, message);
  if (l.status < 0) {
    const std::string why = LeftOutWords(l);
    return Answer(text, why.empty() ? "" : "has learnt nothing yet" + why, l);
  }
  const int32_t type = l.status & 0xF0;
  const mapper::MessageType* row = mapper::FindMessageType(type);
  const std::string name = rulecheck::TypeName(type);
  // The low four bits count channels from 0: status 0x93 is channel 4.
  const int channel = (l.status & 0x0F) + 1;
  // The text stays unchanged, but the summary keeps this status. Later messages get the same
  // answer until the page starts again with an empty summary.
  if (!row || !row->keyword) {
    return Answer(text,
                  name +
                      " has no type keyword: only * catches it, and * catches every "
                      "other type too; nothing was learnt",
                  l);
  }
  std::string words = "learnt from " + Plural(l.learnt, "message: ", "messages: ") + name +
                      " on channel " + std::to_string(channel);
  // The first byte alone says nothing about what these messages concern, so both of its fields
  // become * and the runs are not worked out.
  if (!FirstByteNames(type)) {
    words += ", any bend" + LeftOutWords(l);
    return Answer(CatchText(text, channel, row->keyword, "*", "*"), words, l);
  }
  const int offset = mapper::TypedOffset(type, 1);
  Run caught{l.first, l.first};
  std::vector<Run> runs;
  Runs(l, type, caught, runs);
  words += ", " + RunWords(*row, caught, offset) + ", any " + row->second.one;
  std::vector<std::pair<std::string, std::string>> others;
  for (const Run& run : runs) {
    // Built from the row's own text, so each offered rule differs from the row only in its catch
    // fields and keeps all it sends.
    others.emplace_back(CatchText(text, channel, row->keyword, std::to_string(run.low + offset),
                                  std::to_string(run.high + offset)),
                        RunWords(*row, run, offset));
  }
  if (!others.empty()) {
    words += "; also played, apart from these: ";
    for (size_t i = 0; i < others.size(); ++i) words += (i ? ", " : "") + others[i].second;
    words +=
        others.size() == 1 ? " (a row of its own can catch it" : " (each can have a row of its own";
    words += ": the values between were not played)";
  }
  words += LeftOutWords(l);
  return Answer(CatchText(text, channel, row->keyword, std::to_string(caught.low + offset),
                          std::to_string(caught.high + offset)),
                words, l, others);
}

}  // namespace workbench
