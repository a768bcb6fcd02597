/*
 * Turns rules into the numbers behind the bend plots. BendJson loads the rule texts, makes a
 * BendSender for each rule that has text, and for each type the sender lists writes one plot: the
 * columns first, then the named points. Both send their messages through BendFor, which reduces
 * the sender's answer to caught or not and a bend or none. They write to the same JsonWriter, so
 * the order of the calls is the order of the members in the answer.
 */
#include "workbench/engine/bend_plots.h"

#include <algorithm>
#include <optional>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"  // TypeName
#include "checker/pitch_bend.h"
#include "mapper/data_range.h"
#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"
#include "workbench/engine/json_writer.h"

namespace workbench {
namespace {

using rulecheck::BendSender;
using rulecheck::ChannelMessage;

struct SentBend {
  bool caught = false;
  std::optional<int> bend;  // none when a sent byte is no MIDI data byte
};

// Keeps two kinds of failure apart: no answer from the sender gives caught false, while an answer
// that is no bend gives caught true without a value. The columns count the second kind as spilled,
// and the points write null for both but with a different "caught".
SentBend BendFor(const BendSender& sender, const ChannelMessage& m) {
  const std::optional<rulecheck::SentBend> sent = sender.For(m);
  if (!sent) return {};
  if (!sent->IsBend()) return {true, std::nullopt};
  return {true, static_cast<int>(sent->Value())};
}

bool IsBend(int32_t type) { return type == mapper::kTypePitchBend; }

// The messages of one column: a bend's MSB with each of its 128 LSBs; the
// moving byte of another type with each key or controller the rule catches
// beside it (one message for a type without a second byte).
std::vector<ChannelMessage> ColumnMessages(const BendSender& sender, int32_t type, int column) {
  std::vector<ChannelMessage> messages;
  const int channel = sender.Channel();
  if (IsBend(type)) {
    // For column 64 these are the incoming bends 8192 to 8319, as 64 × 128 is 8192.
    for (int lsb = 0; lsb <= 127; ++lsb) messages.push_back({type, channel, lsb, column});
  } else if (rulecheck::BendSourceOf(type).moving == 1) {
    messages.push_back({type, channel, column, 0});
  } else {
    // All 128 anchors are built whatever range the rule has; those it does not catch drop out in
    // WriteColumns, where BendFor reports them as not caught.
    for (int anchor = 0; anchor <= 127; ++anchor)
      messages.push_back({type, channel, anchor, column});
  }
  return messages;
}

void WriteColumns(JsonWriter& json, const BendSender& sender, int32_t type) {
  json.Key("columns").BeginArray();
  for (int column = 0; column <= 127; ++column) {
    // Low starts above the highest bend and high below the lowest, so the first bend found
    // replaces both. If high is still -1 after the loop, no message of the column gave a bend.
    int low = rulecheck::kBendFullUp + 1, high = -1, caught = 0, spilled = 0;
    for (const ChannelMessage& m : ColumnMessages(sender, type, column)) {
      const SentBend sent = BendFor(sender, m);
      if (!sent.caught) continue;
      ++caught;
      if (!sent.bend) {
        ++spilled;
        continue;
      }
      low = std::min(low, *sent.bend);
      high = std::max(high, *sent.bend);
    }
    // A null holds the column's place: the page finds a column by its index, so the array must
    // keep 128 entries.
    if (caught == 0) {
      json.Null();
      continue;
    }
    json.BeginObject();
    // Something was caught but every result spilled. The counts are still written, which tells
    // this column from one where nothing is caught.
    if (high < 0) {
      json.Key("low").Null().Key("high").Null();
    } else {
      json.Member("low", low).Member("high", high);
    }
    json.Member("caught", caught).Member("spilled", spilled).EndObject();
  }
  json.EndArray();
}

struct Point {
  std::string name;
  int in;  // on the plot's axis: the 14-bit bend, or the moving byte
  bool rest;
};

std::vector<Point> PointsOf(int32_t type) {
  if (IsBend(type)) {
    return {{"full down", 0, false},
            {"rest", rulecheck::kBendRest, true},
            {"full up", rulecheck::kBendFullUp, false}};
  }
  const rulecheck::BendSource& source = rulecheck::BendSourceOf(type);
  const std::string name = mapper::NameOfDataByte(type, source.moving).one;
  // A negative rest marks a source without a resting position, so its two ends are shown instead.
  // The names count from 1 while the bytes count from 0: byte 127 is named 128.
  if (source.rest < 0) return {{name + " 1", 0, false}, {name + " 128", 127, false}};
  const std::string restName =
      type == mapper::kTypeNoteOn || type == mapper::kTypeNoteOff ? "key released" : "rest";
  return {{restName, source.rest, true}, {name + " 127", 127, false}};
}

void WritePoints(JsonWriter& json, const BendSender& sender, int32_t type) {
  json.Key("points").BeginArray();
  for (const Point& point : PointsOf(type)) {
    const ChannelMessage m = sender.Moved(type, point.in);
    const SentBend sent = BendFor(sender, m);
    json.BeginObject().Member("name", point.name).Member("in", point.in).Key("out");
    if (sent.bend) {
      // The explicit int64_t picks the integer overload; a plain int would be ambiguous between
      // int64_t and double.
      json.Number(int64_t{*sent.bend});
    } else {
      json.Null();
    }
    json.Member("caught", sent.caught).Member("rest", point.rest).EndObject();
  }
  json.EndArray();
}

// What runs along the plot's axis, in words.
std::string AxisWords(const BendSender& sender, int32_t type) {
  if (IsBend(type)) return "incoming bend (MSB × 128 + LSB)";
  const rulecheck::BendSource& source = rulecheck::BendSourceOf(type);
  std::string words = "incoming " + rulecheck::TypeName(type) + ": " +
                      mapper::NameOfDataByte(type, source.moving).one;
  if (type == mapper::kTypeProgramChange) words += " 1 to 128";
  if (source.moving == 2) {
    const mapper::MappingRule& r = sender.Rule();
    // A wildcard stands for the whole range, and typed limits are held to 0 to 127, the only
    // anchors the columns try. A range of 60 to 200 is worded as 60 to 127.
    const int low = r.inData1Low == mapper::kWildcard ? 0 : std::clamp(r.inData1Low, 0, 127);
    const int high = r.inData1High == mapper::kWildcard ? 127 : std::clamp(r.inData1High, 0, 127);
    const mapper::DataByteName anchor = mapper::NameOfDataByte(type, 1);
    words += low == high ? " of " + std::string(anchor.one) + " " + std::to_string(low)
                         : " of " + std::string(anchor.many) + " " + std::to_string(low) + " to " +
                               std::to_string(high);
  }
  return words;
}

}  // namespace

std::string BendJson(const std::vector<std::string>& texts) {
  const rulecheck::LoadedMapper module(texts);
  JsonWriter json;
  json.BeginObject().Key("bends").BeginArray();
  for (size_t k = 0; k < texts.size() && k < static_cast<size_t>(mapper::kRuleCount); ++k) {
    const mapper::MappingRule& rule = module.Rule(static_cast<int32_t>(k));
    // Empty texts are skipped but still counted, so "rule" stays the row's place in the list: with
    // only the second text filled, the one plot says rule 2.
    if (texts[k].empty()) continue;
    const BendSender sender(rule);
    for (const int32_t type : sender.Types()) {
      json.BeginObject().Member("rule", static_cast<int>(k) + 1);
      json.Member("type", rulecheck::TypeName(type)).Member("axis", AxisWords(sender, type));
      json.Member("top", IsBend(type) ? rulecheck::kBendFullUp : 127);
      WriteColumns(json, sender, type);
      WritePoints(json, sender, type);
      json.Member("passThrough", rule.passThrough == mapper::kPassYes).EndObject();
    }
  }
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace workbench
