// Messages through the rules, for the page: a typed or pasted list, or one
// message that arrived from a MIDI keyboard, mapped by the real module.
#pragma once

#include <string>
#include <vector>

#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"

namespace workbench {

// `messages` in the form of rulecheck's mapping mode (one a line, hexadecimal
// bytes, optionally after "TIME:"). JSON: {"messages":[{"line","time","in",
// "inWords","text","sent":[{"bytes","words","wire":[...]}]}],"error"}; "text"
// is the line that rulecheck --map prints for the message.
// A list longer than this is mapped and shown only as far as its first
// kMostMappedMessages messages: a page showing more answers no faster than a
// user can read, and a paste of 100,000 lines would stall it.
inline constexpr int kMostMappedMessages = 2000;

// {"messages":[...],"error","shown","total"}: "total" counts the message
// lines of the whole list, "shown" those mapped (at most kMostMappedMessages).
// The rules are given to pins that held `before` (pin_rules.h).
std::string MapJson(const std::vector<std::string>& texts, const std::string& messages,
                    const std::vector<mapper::MappingRule>& before = {});

// The bytes a MIDI port carries for `message`: status and as many data bytes
// as its type has. Empty when it is no valid MIDI message (a status below
// 0x80, a data byte of 0x80 or more, bits beyond the data bytes, a system
// exclusive start), which no port can send.
std::vector<int> WireBytes(PackedMidi message);

}  // namespace workbench
