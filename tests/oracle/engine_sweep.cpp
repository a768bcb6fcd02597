#include "tests/oracle/engine_sweep.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_analysis.h"
#include "checker/rule_table.h"
#include "tests/oracle/twin_modules.h"

namespace rulecheck {
namespace {

// What a message leaves at each place it touches: the last note event there,
// starts true for a sounding Note On, false for a note end.
struct LastEvent {
  int place;
  bool starts;
};

// Into `last`, whose room is kept from message to message: the key's passes
// ask this of every message they play.
void LastAtEachPlace(const std::vector<PackedMidi>& sent, std::vector<LastEvent>& last) {
  last.clear();
  for (const PackedMidi m : sent) {
    const auto bits = static_cast<uint32_t>(m);
    const uint32_t type = bits & 0xF0;
    const uint32_t note = (bits >> 8) & 0xFF;
    if ((type != 0x80 && type != 0x90) || note > 127) continue;
    const int place = static_cast<int>((bits & 0x0F) * 128 + note);
    const bool starts = type == 0x90 && ((bits >> 16) & 0xFF) != 0;
    bool seen = false;
    for (LastEvent& e : last) {
      if (e.place == place) {
        e.starts = starts;
        seen = true;
      }
    }
    if (!seen) last.push_back({place, starts});
  }
}

}  // namespace

void MarkHangsOfKey(DirectModule& module, int channel, int note, std::vector<bool>& hangs) {
  std::vector<PackedMidi> sent;
  std::vector<LastEvent> last;
  std::vector<int> sounding;  // every place a Note On of this key leaves sounding
  std::array<bool, 16 * 128> sounds{};
  for (int velocity = 1; velocity < 128; ++velocity) {
    module.Send(Message(0x90u | channel, note, velocity), sent);
    LastAtEachPlace(sent, last);
    for (const LastEvent& e : last) {
      if (e.starts && !sounds[e.place]) {
        sounds[e.place] = true;
        sounding.push_back(e.place);
      }
    }
  }
  std::vector<PackedMidi> offs{Message(0x90u | channel, note, 0)};
  for (int velocity = 0; velocity < 128; ++velocity) {
    offs.push_back(Message(0x80u | channel, note, velocity));
  }
  // Per place, how many of the key's note ends end a note there: each leaves
  // one last event a place.
  std::array<uint8_t, 16 * 128> endedBy{};
  for (const PackedMidi off : offs) {
    module.Send(off, sent);
    LastAtEachPlace(sent, last);
    for (const LastEvent& e : last) {
      if (e.starts) {
        hangs[e.place] = true;
      } else {
        ++endedBy[e.place];
      }
    }
  }
  // A place a Note On leaves sounding hangs unless every note end ends it.
  for (const int place : sounding) {
    if (endedBy[place] < offs.size()) hangs[place] = true;
  }
}

namespace {

// `fired`: the sweep's rules that fire on each message. A message no rule
// fires on leaves the module as it came (mapping_engine.cpp sends the
// incoming message alone): of the other types it is no note, and starts and
// ends none; such messages are not played.
std::vector<bool> HangingPlaces(DirectModule& module, const std::vector<uint16_t>& fired) {
  std::vector<bool> hangs(16 * 128);
  std::vector<PackedMidi> sent;
  std::vector<LastEvent> last;
  // A key whose Note On and Note Off forms no rule fires on sends each as it
  // came: its Note Offs end what its Note Ons start, and nothing hangs.
  const auto anyFires = [&fired](int channel, int note) {
    for (const uint32_t type : {0x80u, 0x90u}) {
      const int first = SweptIndex(Message(type | static_cast<uint32_t>(channel), note, 0));
      for (int velocity = 0; velocity < 128; ++velocity) {
        if (fired[static_cast<size_t>(first + velocity)] != 0) return true;
      }
    }
    return false;
  };
  for (int channel = 0; channel < 16; ++channel) {
    for (int note = 0; note < 128; ++note) {
      if (anyFires(channel, note)) MarkHangsOfKey(module, channel, note, hangs);
    }
  }
  // Other types: a note started by one message hangs unless a message of the
  // same type and channel ends it.
  for (const uint32_t type : {0xA0u, 0xB0u, 0xC0u, 0xD0u, 0xE0u}) {
    for (int channel = 0; channel < 16; ++channel) {
      std::vector<bool> started(16 * 128);
      std::vector<bool> ended(16 * 128);
      for (int data1 = 0; data1 < 128; ++data1) {
        for (int data2 = 0; data2 < 128; ++data2) {
          const PackedMidi message = Message(type | channel, data1, data2);
          if (fired[static_cast<size_t>(SweptIndex(message))] == 0) continue;
          module.Send(message, sent);
          LastAtEachPlace(sent, last);
          for (const LastEvent& e : last) (e.starts ? started : ended)[e.place] = true;
        }
      }
      for (int place = 0; place < 16 * 128; ++place) {
        hangs[place] = hangs[place] || (started[place] && !ended[place]);
      }
    }
  }
  return hangs;
}

}  // namespace

int SweptIndex(PackedMidi message) {
  const auto bits = static_cast<uint32_t>(message);
  return static_cast<int>(((bits & 0xFF) - 0x80) * 128 * 128 + ((bits >> 8) & 0x7F) * 128 +
                          ((bits >> 16) & 0x7F));
}

PackedMidi SweptMessage(int index) {
  const int data2 = index % 128;
  const int data1 = (index / 128) % 128;
  const int channel = (index / (128 * 128)) % 16;
  const int type = 0x80 + 16 * (index / (128 * 128 * 16));
  return Message(static_cast<uint32_t>(type | channel), data1, data2);
}

namespace {

// Where the module's answer to "does rule k catch it" may change along one
// data byte: 0, and each bound of a range on that byte with the value after
// it, as the module parsed the twins' rules. The module tests a data byte only
// by comparing it with its rules' bounds (mapper/data_range.h), and sends
// nothing to itself between messages, so between two of these values every
// rule's tests answer alike: the markers one message of a stretch brings back
// are those of every message of it. Each stretch's first value is played.
std::vector<int> StretchStarts(const std::vector<std::vector<std::string>>& tables, int byte) {
  std::vector<bool> starts(129);
  starts[0] = true;
  const auto cut = [&](int32_t value) {
    if (value > 0 && value <= 127) starts[static_cast<size_t>(value)] = true;
  };
  for (const auto& texts : tables) {
    const LoadedMapper module(texts);
    for (int32_t k = 0; k < static_cast<int32_t>(texts.size()); ++k) {
      const mapper::MappingRule& rule = module.Rule(k);
      const int32_t low = byte == 1 ? rule.inData1Low : rule.inData2Low;
      const int32_t high = byte == 1 ? rule.inData1High : rule.inData2High;
      if (low != mapper::kWildcard) cut(low);
      if (high != mapper::kWildcard && high < 127) cut(high + 1);
    }
  }
  std::vector<int> values;
  for (int v = 0; v < 128; ++v) {
    if (starts[static_cast<size_t>(v)]) values.push_back(v);
  }
  values.push_back(128);  // the end of the last stretch
  return values;
}

}  // namespace

std::optional<SweepResult> SweepEveryMessage(const std::vector<std::string>& texts) {
  const auto firing = MarkerTexts(texts, false);
  const auto catching = MarkerTexts(texts, true);
  if (!firing || !catching) return std::nullopt;
  DirectModule fired(*firing);
  DirectModule caught(*catching);
  SweepResult result;
  result.fired.resize(kSweptMessages);
  result.caught.resize(kSweptMessages);
  const std::vector<int> data1 = StretchStarts({*firing, *catching}, 1);
  const std::vector<int> data2 = StretchStarts({*firing, *catching}, 2);
  std::vector<PackedMidi> sent;
  for (int status = 0; status < 7 * 16; ++status) {  // type and channel, every one
    const int base = status * 128 * 128;
    for (size_t i = 0; i + 1 < data1.size(); ++i) {
      for (size_t j = 0; j + 1 < data2.size(); ++j) {
        const int first = base + data1[i] * 128 + data2[j];
        fired.Send(SweptMessage(first), sent);
        const uint16_t firedRules = MarkersIn(sent);
        caught.Send(SweptMessage(first), sent);
        const uint16_t caughtRules = MarkersIn(sent);
        for (int d1 = data1[i]; d1 < data1[i + 1]; ++d1) {
          for (int d2 = data2[j]; d2 < data2[j + 1]; ++d2) {
            result.fired[static_cast<size_t>(base + d1 * 128 + d2)] = firedRules;
            result.caught[static_cast<size_t>(base + d1 * 128 + d2)] = caughtRules;
          }
        }
      }
    }
  }
  DirectModule module(texts);
  result.hangs = HangingPlaces(module, result.fired);
  return result;
}

std::vector<std::vector<PackedMidi>> PlayThroughModule(const std::vector<std::string>& texts,
                                                       const std::vector<PackedMidi>& messages) {
  DirectModule module(texts);
  std::vector<std::vector<PackedMidi>> sent(messages.size());
  for (size_t i = 0; i < messages.size(); ++i) module.Send(messages[i], sent[i]);
  return sent;
}

namespace {

int SweptIndex(const MessageBox& box, int channel, int data1, int data2) {
  return (((box.type - 0x80) / 16 * 16 + channel) * 128 + data1) * 128 + data2;
}

// Per message, what the boxes say of rule k: 1 fired, 2 + j taken by rule j, 0 neither.
std::vector<int8_t> ClaimsOfRule(const RuleReach& reach) {
  std::vector<int8_t> claim(kSweptMessages);
  const auto mark = [&claim](const MessageBox& b, int8_t what) {
    for (int c = b.channelLow; c <= b.channelHigh; ++c) {
      for (int d1 = b.data1Low; d1 <= b.data1High; ++d1) {
        for (int d2 = b.data2Low; d2 <= b.data2High; ++d2) {
          int8_t& at = claim[SweptIndex(b, c, d1, d2)];
          at = at == 0 ? what : -1;  // -1: claimed twice
        }
      }
    }
  };
  for (const MessageBox& b : reach.fires) mark(b, 1);
  for (const TakenPart& t : reach.taken) {
    for (const MessageBox& b : t.boxes) mark(b, static_cast<int8_t>(2 + t.byRule));
  }
  return claim;
}

}  // namespace

std::optional<std::string> DifferenceFromSweep(const std::vector<std::string>& texts) {
  const std::optional<SweepResult> sweep = SweepEveryMessage(texts);
  if (!sweep) return std::nullopt;
  const LoadedMapper module(texts);
  std::vector<mapper::MappingRule> rules;
  for (size_t k = 0; k < texts.size(); ++k) rules.push_back(module.Rule(static_cast<int32_t>(k)));
  const RuleAnalysis analysis = AnalyseRules(rules, module.HighestRule());
  std::ostringstream out;
  // FiringRules' table, made once: every swept message is a channel message,
  // which FiringRules hands to that table's Fired.
  const RuleTable matching(rules, module.HighestRule(), RuleTable::Use::kMatching);
  for (int i = 0; i < kSweptMessages; ++i) {
    if (matching.Fired(PartsOf(SweptMessage(i))) == sweep->fired[i]) continue;
    out << "rules firing on " << MessageBytes(SweptMessage(i)) << " differ\n";
    break;
  }
  for (size_t k = 0; k < rules.size(); ++k) {
    const std::vector<int8_t> claim = ClaimsOfRule(analysis.rules[k]);
    bool catchesAny = false;
    for (int i = 0; i < kSweptMessages; ++i) {
      catchesAny = catchesAny || (sweep->caught[i] & (1u << k));
      if (claim[i] == TwinClaim(sweep->fired[i], sweep->caught[i], static_cast<int>(k))) continue;
      out << "rule " << k + 1 << ": boxes say " << int{claim[i]} << " for "
          << MessageBytes(SweptMessage(i)) << ", the module "
          << int{TwinClaim(sweep->fired[i], sweep->caught[i], static_cast<int>(k))} << "\n";
      break;
    }
    if (catchesAny != analysis.rules[k].catchesAny)
      out << "rule " << k + 1 << ": catchesAny differs\n";
  }
  for (int place = 0; place < 16 * 128; ++place) {
    if (analysis.notes[place].Hangs() == sweep->hangs[place]) continue;
    out << "channel " << place / 128 + 1 << ", note " << place % 128 << ": the analysis says "
        << (analysis.notes[place].Hangs() ? "hangs" : "fine") << "\n";
    break;
  }
  CompareExamples(texts, analysis, out);
  return out.str();
}

}  // namespace rulecheck
