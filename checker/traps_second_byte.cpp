// A byte sent from the second data byte of a type that has none (a Program
// Change, a Channel Pressure): the module reads 0 there.
#include <algorithm>

#include "checker/advice.h"
#include "checker/midi_text.h"
#include "checker/rule_table.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"
#include "mapper/data_range.h"
#include "mapper/message_types.h"

namespace rulecheck {

namespace {

using mapper::kWildcard;
using mapper::MappingRule;

// The types without a second byte (Program Change, Channel Pressure) that
// the rule catches: by name, or by * in field 2. Such a message always has 0
// where the second byte would be, so a rule that needs it above 0 catches none.
std::vector<const mapper::MessageType*> CaughtWithoutSecondByte(const MappingRule& r) {
  std::vector<const mapper::MessageType*> types;
  const bool anyFirstByte =
      (r.inData1Low == kWildcard || r.inData1Low <= 127) &&
      (r.inData1High == kWildcard || r.inData1High >= 0) &&
      (r.inData1Low == kWildcard || r.inData1High == kWildcard || r.inData1Low <= r.inData1High);
  if (!anyFirstByte || !mapper::InDataRange(0, r.inData2Low, r.inData2High)) return types;
  for (const mapper::MessageType& row : mapper::kMessageTypes) {
    if (row.hasSecondByte || !mapper::TypeFits(r, row.value)) continue;
    types.push_back(&row);
  }
  return types;
}

// "a Program Change" or "a Program Change and a Channel Pressure".
std::string TypeWords(const std::vector<const mapper::MessageType*>& types) {
  std::string words;
  for (size_t i = 0; i < types.size(); ++i) {
    words += (i == 0                  ? ""
              : i + 1 == types.size() ? " and "
                                      : ", ") +
             std::string("a ") + types[i]->words;
  }
  return words;
}

// A Program Change and a Channel Pressure have no second byte: the module
// reads it as 0, so a byte sent from it unscaled is always 0. As the velocity
// of a Note On that sounds no note at all; most often the routing mark points
// the wrong way. `ins` are the types caught that the rule sends as `sentType`.
void FindMissingSecondByteOf(const RuleRecord& record,
                             const std::vector<const mapper::MessageType*>& ins, int32_t sentType,
                             std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  const mapper::MessageType* sent = mapper::FindMessageType(sentType);
  if (!sent) return;
  const bool byWildcard = r.inType == kWildcard;
  const std::string first = ins.size() == 1 ? ins[0]->first.one : "first byte";
  const auto marked = [&](char mark) { return r.routeMark1 == mark || r.routeMark2 == mark; };
  const int markField = r.routeMark1 == mapper::kRouteSecondToFirst ? 14 : 15;
  std::string reads = "the module reads 0";
  if (byWildcard) {
    // What the module does with one of them, by the engine's own rewriting.
    const RuleTable table({r}, 0);
    const ChannelMessage example{ins.back()->value,
                                 r.inChannel >= 0 && r.inChannel <= 15 ? r.inChannel : 0, 64, 0};
    if (table.Catches(0, example)) {
      reads += ": " + MessageBytes(Packed(example)) + " becomes " +
               MessageBytes(table.Rewrite(0, example));
    }
  }
  const std::string none = byWildcard ? "* in field 2 catches " + TypeWords(ins) + ", which " +
                                            (ins.size() == 1 ? "has" : "have") +
                                            " no second byte (" + reads + ")"
                                      : TypeWords(ins) + " has no second byte (" + reads + ")";
  const std::string everyType =
      byWildcard ? " (for every type that * catches; or name the type in field 2)" : "";
  if (marked(mapper::kRouteSecondToFirst) &&
      (r.outData1Low == kWildcard || r.outData1High == kWildcard)) {
    std::string text = "< takes the " + std::string(sent->first.one) +
                       " sent from the incoming second byte, and " + none + ", so it is always " +
                       sent->first.one + " " + std::to_string(mapper::TypedOffset(sentType, 1)) +
                       "; write ";
    Warning warning{Finding::MissingSecondByte, markField, ""};
    if (sent->hasSecondByte) {
      text += "> instead to send the " + first + " as the " + sent->second.one + ", or ";
      warning.remedies.push_back(RewriteThisRule(WithField(record, markField, ">")));
    }
    text += "no mark in field " + std::to_string(markField) + " to pass the " + first + " on" +
            everyType;
    warning.remedies.push_back(RewriteThisRule(WithField(record, markField, "")));
    warning.text = text;
    found.push_back(std::move(warning));
  }
  if (!sent->hasSecondByte || marked(mapper::kRouteFirstToSecond)) return;
  if (r.outData2Low != kWildcard && r.outData2High != kWildcard) return;
  std::string text = std::string("the ") + sent->second.one +
                     " sent is the incoming second byte, and " + none + ", so it is always 0";
  if (sentType == mapper::kTypeNoteOn)
    text += ": a Note On with velocity 0 ends a note and sounds none";
  // A < that feeds nothing but this byte's loss was most likely meant as >.
  const bool markPointsBack = marked(mapper::kRouteSecondToFirst);
  const std::string example = sentType == mapper::kTypeNoteOn ? " (as 100,100)" : "";
  Remedy constant;
  if (sentType == mapper::kTypeNoteOn) {
    RuleRecord loud = record;
    loud.fields[11].text = "100";
    loud.fields[12].text = "100";
    constant = RewriteThisRule(WithField(loud, 13, loud.Field(13)));
  }
  const int arrowField = markPointsBack ? markField : record.FieldCount() >= 14 ? 15 : 14;
  const Remedy arrow = RewriteThisRule(WithField(record, arrowField, ">"));
  Warning warning{Finding::MissingSecondByte, 0, ""};
  if (markPointsBack) {
    text += "; write > instead of < in field " + std::to_string(markField) + " to send the " +
            first + " as the " + sent->second.one + ", or a " + sent->second.one +
            " in fields 12 and 13" + example;
    warning.remedies.push_back(arrow);
    if (!constant.empty()) warning.remedies.push_back(constant);
  } else {
    text += std::string("; write a ") + sent->second.one + " in fields 12 and 13" + example +
            ", or > in field 14 to send the " + first + " as the " + sent->second.one;
    if (!constant.empty()) warning.remedies.push_back(constant);
    if (record.FieldCount() == 13) warning.remedies.push_back(arrow);
  }
  warning.text = text + everyType;
  warning.field = markPointsBack ? markField : r.outData2Low == kWildcard ? 12 : 13;
  found.push_back(std::move(warning));
}

// The remedies of the warnings that a byte is sent from a second byte the type
// does not have: the mark that feeds it turned the other way or taken away,
// or the byte written out (a velocity that sounds, for a Note On).
void AddMissingSecondByteRemedies(const RuleRecord& record, std::vector<Warning>& warnings) {
  const MappingRule& r = record.rule;
  const int count = record.FieldCount();
  std::vector<Remedy> remedies;
  for (const int field : {14, 15}) {
    if (count < field || record.Field(field) != "<") continue;
    remedies.push_back(Writing(record, {{field, ">"}}));
    std::string withoutMark = FirstFields(record.text, 13);
    if (field == 14 && count >= 15) withoutMark += "," + record.Field(15);
    remedies.push_back(RewriteThisRule(withoutMark));
  }
  if (mapper::SentType(r, r.inType) == mapper::kTypeNoteOn)
    remedies.push_back(Writing(record, {{12, "100"}, {13, "100"}}));
  if (count == 13) remedies.push_back(RewriteThisRule(record.text + ",>"));
  for (Warning& w : warnings) {
    if (w.finding == Finding::MissingSecondByte && w.remedies.empty()) w.remedies = remedies;
  }
}

}  // namespace

void FindMissingSecondByte(const RuleRecord& record, std::vector<Warning>& found) {
  const MappingRule& r = record.rule;
  if (r.outType == mapper::kTypeDiscard) return;
  const std::vector<const mapper::MessageType*> caught = CaughtWithoutSecondByte(r);
  // One warning for the types sent alike, in the table's order.
  std::vector<int32_t> told;
  for (const mapper::MessageType* in : caught) {
    const int32_t sentType = mapper::SentType(r, in->value);
    if (std::find(told.begin(), told.end(), sentType) != told.end()) continue;
    told.push_back(sentType);
    std::vector<const mapper::MessageType*> alike;
    for (const mapper::MessageType* other : caught) {
      if (mapper::SentType(r, other->value) == sentType) alike.push_back(other);
    }
    FindMissingSecondByteOf(record, alike, sentType, found);
  }
  AddMissingSecondByteRemedies(record, found);
}

}  // namespace rulecheck
