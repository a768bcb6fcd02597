// Channels outside 1 to 16 and data bytes outside 0 to 127 (programs 1 to 128),
// which the module uses as typed.
#include <algorithm>

#include "checker/midi_text.h"
#include "checker/trap_finders.h"
#include "checker/trap_wording.h"
#include "mapper/message_types.h"

namespace rulecheck {

using mapper::kWildcard;
using mapper::MappingRule;

// Fields 1 and 8 share one loop because the range test is the same and only the consequence
// differs. Stored channels count from 0, so a typed 1 to 16 is 0 to 15 here: the tests use the
// stored value and the wording shows the typed one.
void FindChannelsOutside(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const MappingRule& r = record.rule;
  struct Channel {
    int field;
    int32_t stored;
  };
  for (const Channel c : {Channel{1, r.inChannel}, Channel{8, r.outChannel}}) {
    // The text is compared with * because a number can also end up stored as the wildcard.
    // Skipping on the stored value alone would hide exactly that case, which has its own wording
    // below.
    if (record.Field(c.field) == "*" || (c.stored >= 0 && c.stored <= 15)) continue;
    const int32_t number = record.fields[c.field - 1].number;
    const std::string typed = "channel " + std::to_string(number);
    // The channel nearest the one typed, or the wildcard the module makes of it.
    std::vector<Remedy> remedies = {Writing(
        record,
        {{c.field, c.stored == kWildcard ? std::string("*")
                                         : std::to_string(std::clamp<int32_t>(number, 1, 16))}})};
    // When the number was stored as the wildcard, the first remedy is already *, and adding it
    // here would offer the same rewrite twice. A typed 17 that is stored as a number gets 16
    // first, then *.
    if (c.stored != kWildcard) remedies.push_back(Writing(record, {{c.field, "*"}}));
    std::string what;
    if (c.stored == kWildcard) {
      what =
          c.field == 1
              ? "the module stores it as the wildcard, so the rule catches every channel; write *"
              : "the module stores it as the wildcard, so the rule keeps the incoming channel; "
                "write *";
    } else if (c.field == 1) {
      what = "no message has it, so the rule never fires; write 1 to 16, or *";
    } else {
      const int32_t type = mapper::SentType(r, r.inType);
      what = "the module adds it to the message type anyway";
      // A status byte can be named only when one type is sent: a wildcard type leaves no single
      // sum, and a discarded message has no status byte.
      if (type != kWildcard && r.outType != mapper::kTypeDiscard) {
        // The channel is added, not masked, so it can carry into the type bits: 16 added to a Note
        // On, 144, gives 160, the status of another message type. The unsigned sum wraps for
        // extreme values where a signed one could overflow.
        what += ", so the status byte becomes " +
                DescribeStatus(static_cast<uint32_t>(type) + static_cast<uint32_t>(c.stored));
      }
      what += "; write 1 to 16, or * to keep the incoming channel";
    }
    traps.Add(Finding::ChannelOutside, c.field, typed + " is outside 1 to 16: " + what, remedies);
  }
}

void FindDataOutside(const RuleRecord& record, std::vector<Warning>& found) {
  TrapList traps(found);
  const MappingRule& r = record.rule;
  struct Bound {
    int field;
    int32_t stored;
    const mapper::MessageType* countedFromOne;  // the type, when the byte is typed from 1
    // Input bounds are compared with incoming bytes, while output bounds shape the bytes sent, so
    // the two get different wording and remedies.
    bool input;
  };
  const auto fromOne = [](int32_t type) -> const mapper::MessageType* {
    const mapper::MessageType* row = mapper::FindMessageType(type);
    return row && row->firstCountsFromOne ? row : nullptr;
  };
  const mapper::MessageType* inProgram = fromOne(r.inType);
  const mapper::MessageType* outProgram = fromOne(r.outType);
  // Second data bytes get a null row because only a first byte can be counted from 1.
  const Bound bounds[] = {
      {3, r.inData1Low, inProgram, true},     {4, r.inData1High, inProgram, true},
      {5, r.inData2Low, nullptr, true},       {6, r.inData2High, nullptr, true},
      {10, r.outData1Low, outProgram, false}, {11, r.outData1High, outProgram, false},
      {12, r.outData2Low, nullptr, false},    {13, r.outData2High, nullptr, false}};
  for (const Bound& b : bounds) {
    if (record.Field(b.field) == "*" || (b.stored >= 0 && b.stored <= 127)) continue;
    const int32_t typed = record.fields[b.field - 1].number;
    std::string what;
    const std::string range = b.countedFromOne ? "1 to 128" : "0 to 127";
    const int32_t lowest = b.countedFromOne ? 1 : 0;
    // The typed number is clamped, not the stored one, so the remedy is in the numbering the user
    // writes: 200 becomes 128 in a field counted from 1 and 127 in any other.
    std::vector<Remedy> remedies = {
        Writing(record, {{b.field, b.stored == kWildcard ? std::string("*")
                                                         : std::to_string(std::clamp<int32_t>(
                                                               typed, lowest, lowest + 127))}})};
    // On the input side * accepts any value, so it is a fair second choice. On the output side it
    // would pass the byte on unscaled, which is a different rule, so it is not offered there.
    if (b.input && b.stored != kWildcard) remedies.push_back(Writing(record, {{b.field, "*"}}));
    if (b.stored == kWildcard) {
      what = "the module stores it as the wildcard and reads it as *; write *";
    } else if (b.input) {
      what = "no MIDI data byte has that value; write " + range + ", or *";
    } else {
      what =
          "the module sends it as it is: values above 127 are no MIDI data, and values above 255 "
          "or below 0 spill into the neighbouring byte or the status byte; write " +
          range;
    }
    if (b.countedFromOne) {
      const mapper::DataByteName name = b.countedFromOne->first;
      traps.Add(Finding::ProgramNumbering, b.field,
                std::string(name.one) + " " + std::to_string(typed) + ": " + name.many +
                    " are numbered 1 to 128 here, and it is stored as " + std::to_string(b.stored) +
                    "; " + what,
                remedies);
    } else {
      traps.Add(Finding::DataOutside, b.field,
                std::to_string(typed) + " is outside 0 to 127: " + what, remedies);
    }
  }
}

}  // namespace rulecheck
