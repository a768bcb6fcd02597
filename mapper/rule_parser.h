// The rule text a user types into a rule pin, and its reading into a MappingRule.
//
// A rule is one line of comma-separated fields:
//   in channel, in type, in data1 low, high, in data2 low, high, y/n,
//   out channel, out type, out data1 low, high, out data2 low, high [, mark [, mark]]
// Runs of commas count as one separator, so no field can be left empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mapper/mapping_rule.h"
#include "mapper/message_types.h"

namespace mapper {

// A rule text must fit this buffer with its terminator; a longer one gives no rule.
inline constexpr size_t kRuleTextCapacity = 128;

// Thirteen fields make a rule; two route marks may follow; later fields are ignored.
inline constexpr int kRequiredRuleFields = 13;
inline constexpr int kReadRuleFields = 15;

// 129 for exactly "*"; otherwise the leading decimal number after white space,
// 0 without digits. Wraps modulo 2^32 instead of saturating, as users get what they typed.
int32_t ParseNumberField(const char* text) noexcept;

// The row of kMessageTypes whose keyword `text` is, letter case ignored; null when none.
const MessageType* FindTypeKeyword(const char* text) noexcept;

// The stored value of the keyword `text` names, or -1 when it names none.
int32_t LookupTypeKeyword(const char* text) noexcept;

// Reads a rule text (null reads as empty) into `rule`. False when the text gives
// no rule: too long, fewer than thirteen fields, or an unknown type. `rule` is
// written only on success; its passThrough carries over when field 7 is neither
// "y" nor "n". Real-time safe: works in a local buffer and never reads the text
// past its terminator.
bool ReadRuleText(const char* text, MappingRule& rule) noexcept;

// What a rule pin holds once it is given `text`: the text read on top of the
// rule it held, or no rule at all when the text gives none (neither the new
// text's values nor the old rule's survive). True when the text gave a rule.
// Real-time safe, as ReadRuleText.
bool GiveRuleText(const char* text, MappingRule& rule) noexcept;

}  // namespace mapper
