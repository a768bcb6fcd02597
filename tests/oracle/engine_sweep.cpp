#include "tests/oracle/engine_sweep.h"

#include <algorithm>
#include <sstream>

#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_analysis.h"
#include "tests/oracle/twin_modules.h"

namespace rulecheck {
namespace {

// What a message leaves at each place it touches: the last note event there,
// starts true for a sounding Note On, false for a note end.
struct LastEvent {
  int place;
  bool starts;
};

std::vector<LastEvent> LastAtEachPlace(const std::vector<PackedMidi>& sent) {
  std::vector<LastEvent> last;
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
  return last;
}

}  // namespace

void MarkHangsOfKey(DirectModule& module, int channel, int note, std::vector<bool>& hangs) {
  std::vector<PackedMidi> sent;
  std::vector<int> sounding;  // every place a Note On of this key leaves sounding
  for (int velocity = 1; velocity < 128; ++velocity) {
    module.Send(Message(0x90u | channel, note, velocity), sent);
    for (const LastEvent& e : LastAtEachPlace(sent)) {
      if (e.starts && std::find(sounding.begin(), sounding.end(), e.place) == sounding.end()) {
        sounding.push_back(e.place);
      }
    }
  }
  std::vector<PackedMidi> offs{Message(0x90u | channel, note, 0)};
  for (int velocity = 0; velocity < 128; ++velocity) {
    offs.push_back(Message(0x80u | channel, note, velocity));
  }
  for (const PackedMidi off : offs) {
    module.Send(off, sent);
    const std::vector<LastEvent> last = LastAtEachPlace(sent);
    for (const LastEvent& e : last) hangs[e.place] = hangs[e.place] || e.starts;
    for (const int place : sounding) {
      bool ended = false;
      for (const LastEvent& e : last) ended = ended || (e.place == place && !e.starts);
      hangs[place] = hangs[place] || !ended;
    }
  }
}

namespace {

std::vector<bool> HangingPlaces(DirectModule& module) {
  std::vector<bool> hangs(16 * 128);
  std::vector<PackedMidi> sent;
  for (int channel = 0; channel < 16; ++channel) {
    for (int note = 0; note < 128; ++note) MarkHangsOfKey(module, channel, note, hangs);
  }
  // Other types: a note started by one message hangs unless a message of the
  // same type and channel ends it.
  for (const uint32_t type : {0xA0u, 0xB0u, 0xC0u, 0xD0u, 0xE0u}) {
    for (int channel = 0; channel < 16; ++channel) {
      std::vector<bool> started(16 * 128);
      std::vector<bool> ended(16 * 128);
      for (int data1 = 0; data1 < 128; ++data1) {
        for (int data2 = 0; data2 < 128; ++data2) {
          module.Send(Message(type | channel, data1, data2), sent);
          for (const LastEvent& e : LastAtEachPlace(sent))
            (e.starts ? started : ended)[e.place] = true;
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

PackedMidi SweptMessage(int index) {
  const int data2 = index % 128;
  const int data1 = (index / 128) % 128;
  const int channel = (index / (128 * 128)) % 16;
  const int type = 0x80 + 16 * (index / (128 * 128 * 16));
  return Message(static_cast<uint32_t>(type | channel), data1, data2);
}

std::optional<SweepResult> SweepEveryMessage(const std::vector<std::string>& texts) {
  const auto firing = MarkerTexts(texts, false);
  const auto catching = MarkerTexts(texts, true);
  if (!firing || !catching) return std::nullopt;
  DirectModule fired(*firing);
  DirectModule caught(*catching);
  SweepResult result;
  result.fired.resize(kSweptMessages);
  result.caught.resize(kSweptMessages);
  std::vector<PackedMidi> sent;
  for (int i = 0; i < kSweptMessages; ++i) {
    fired.Send(SweptMessage(i), sent);
    result.fired[i] = MarkersIn(sent);
    caught.Send(SweptMessage(i), sent);
    result.caught[i] = MarkersIn(sent);
  }
  DirectModule module(texts);
  result.hangs = HangingPlaces(module);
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
  for (int i = 0; i < kSweptMessages; ++i) {
    if (FiringRules(rules, module.HighestRule(), SweptMessage(i)) == sweep->fired[i]) continue;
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
