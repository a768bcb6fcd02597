// The module's rule table as the checker reasons about it: which rules a
// channel message fires, in the engine's order, and what each of them sends.
// The four tests are the engine's own (data_range.h) and the scan follows the
// engine; the outgoing bytes come from its plan and scaling (PlanRule,
// ScalePrepared). The
// brute-force test plays every channel message through the real module and
// compares, so this stays the engine's twin.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "checker/channel_messages.h"
#include "checker/check_steps.h"
#include "mapper/mapping_rule.h"
#include "se_sdk/se_abi.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {

// What one message makes the module do.
struct Outcome {
  static constexpr int kMostSent = mapper::kRuleCount + 1;
  uint16_t fired = 0;  // bit k: rule k was reached and fired (a Discard rule too)
  bool passes = true;  // the incoming message goes on, last
  int sentCount = 0;
  std::array<PackedMidi, kMostSent> sent{};
  std::array<int8_t, kMostSent> sender{};  // rule index, or -1 for the incoming message
};

// The rules that fire on a message, in order, and whether it goes on: the
// same for every message of a block (message_blocks.h).
struct Scan {
  uint16_t fired = 0;
  bool passes = true;
  int senders = 0;  // the firing rules that send, Discard rules left out
  std::array<int8_t, mapper::kRuleCount> sender{};
};

class RuleTable {
 public:
  // The low bytes of a data2 that a carry into the velocity byte of one past
  // 255, none, or one below 0 makes a zero velocity.
  static constexpr std::array<uint32_t, 3> kData2Endings = {0xFF, 0x00, 0x01};
  // Per rule, the outgoing data bytes for every source byte 0 to 255, worked
  // out once by the engine's scaling: a rule is rewritten for millions of messages.
  struct Outgoing {
    bool data1FromSecond;
    bool data2FromSecond;
    std::array<int32_t, 256> data1;
    std::array<int32_t, 256> data2;
    // For the source values 0 to 127: how many below x make a data1 that is
    // no byte (below 0 or above 255), which carries into the velocity byte,
    // and bit x, whether data2 ends in each of kData2Endings.
    std::array<uint8_t, kDataValues + 1> data1NoByteBefore;
    std::array<std::array<uint64_t, 2>, 3> data2EndsIn;
  };

  enum class Use { kMatching, kMatchingAndRewriting };
  // rules[k] is rule k as the module holds it; rules above highestRule are not
  // tried. Rewrite needs kMatchingAndRewriting, which works out every rule's
  // outgoing bytes first.
  RuleTable(const std::vector<mapper::MappingRule>& rules, int32_t highestRule,
            Use use = Use::kMatchingAndRewriting);

  int Tried() const { return m_tried; }  // rules 0 to Tried()-1 are tried
  const mapper::MappingRule& Rule(int k) const { return m_rules[k]; }

  // The rule's four tests, whatever earlier rules do.
  bool Catches(int k, const ChannelMessage& m) const;
  // Discard, or n in field 7: the scan ends at the rule when it fires.
  bool Stops(int k) const;
  // What rule k sends for a message it fires on (not for a Discard rule).
  PackedMidi Rewrite(int k, const ChannelMessage& m) const {
    const mapper::MappingRule& r = m_rules[k];
    const Outgoing& out = m_outgoing[k];
    ++CheckSteps();
    const int32_t type = mapper::SentType(r, m.type);
    const int32_t channel = r.outChannel == mapper::kWildcard ? m.channel : r.outChannel;
    const int32_t data1 = out.data1[(out.data1FromSecond ? m.data2 : m.data1) & 0xFF];
    const int32_t data2 = out.data2[(out.data2FromSecond ? m.data2 : m.data1) & 0xFF];
    // Nothing masked or clamped: values outside MIDI spill into the next bits, as the module
    // sends them.
    return SePackMidi(static_cast<uint32_t>(type) + static_cast<uint32_t>(channel), data1, data2);
  }
  const Outgoing& OutgoingOf(int k) const { return m_outgoing[k]; }
  // The status rule k sends for messages of this type and channel, before it
  // is cut to a byte: a channel beyond 15 carries into the data bytes.
  int64_t FullStatus(int k, int32_t type, int32_t channel) const {
    const mapper::MappingRule& r = m_rules[k];
    const int32_t outChannel = r.outChannel == mapper::kWildcard ? channel : r.outChannel;
    return int64_t{mapper::SentType(r, type)} + outChannel;
  }
  // Whether rules k and j send the same first data byte for every message.
  bool FirstBytesAlike(int k, int j) const;
  // The status byte rule k sends for messages of this type and channel: the
  // data bytes never reach it.
  uint32_t SentStatus(int k, int32_t type, int32_t channel) const {
    return static_cast<uint32_t>(FullStatus(k, type, channel)) & 0xFF;
  }

  Outcome Play(const ChannelMessage& m) const { return Run(ScanOf(m), m); }
  // The rules are read from per-field tables of the rules each value lets
  // through, not tested one by one: a scan is one step.
  Scan ScanOf(const ChannelMessage& m) const;
  // What is sent for `m` when `scan` is its scan.
  Outcome Run(const Scan& scan, const ChannelMessage& m) const;
  uint16_t Fired(const ChannelMessage& m) const;

 private:
  // The rules tried that catch `m`, a bit a rule: each of a rule's four
  // tests reads one field, so the rules caught are the AND of four entries.
  uint16_t Caught(const ChannelMessage& m) const;
  // The rules fired among those caught: up to the first that stops the rest.
  uint16_t FiredOf(uint16_t caught) const {
    const uint16_t stops = caught & m_stops;
    return stops == 0 ? caught : caught & static_cast<uint16_t>((stops & -stops) * 2 - 1);
  }

  std::vector<mapper::MappingRule> m_rules;
  std::vector<Outgoing> m_outgoing;
  int m_tried;
  // Per field value, the rules tried whose test on that field lets it through.
  std::array<uint16_t, 7> m_byType{};  // 0x80 to 0xE0
  std::array<uint16_t, kChannels> m_byChannel{};
  std::array<uint16_t, kDataValues> m_byData1{};
  std::array<uint16_t, kDataValues> m_byData2{};
  uint16_t m_stops = 0;     // Discard rules and those with n in field 7
  uint16_t m_discards = 0;  // fire and send nothing
};

}  // namespace rulecheck
