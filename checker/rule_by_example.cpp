#include "checker/rule_by_example.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

#include "checker/example_sets.h"
#include "checker/loaded_mapper.h"
#include "checker/midi_text.h"
#include "checker/rule_fields.h"
#include "checker/rule_report.h"
#include "host/midi_hex.h"
#include "mapper/message_types.h"
#include "se_sdk/se_midi.h"

namespace rulecheck {
namespace {

using examples::Group;
using examples::Want;
using examples::WantedByte;
using examples::WantedMessage;

constexpr int kMostSends = mapper::kRuleCount;  // one rule a message sent

int TypeOf(int status) { return status & 0xF0; }
int ChannelOf(int status) { return status & 0x0F; }

// ---- Reading ----------------------------------------------------------------

struct ReadMessage {
  PackedMidi message = 0;
  uint8_t any = 0;
};

// "90 3C 64", "B0 01 xx": hexadecimal bytes, xx in a data byte.
std::optional<ReadMessage> ReadMessageText(const std::string& text) {
  std::istringstream words(text);
  std::string word;
  std::string plain;
  ReadMessage read;
  for (int at = 0; words >> word; ++at) {
    if ((at == 1 || at == 2) && (word == "xx" || word == "XX")) {
      read.any |= static_cast<uint8_t>(at);
      word = "00";
    }
    plain += word + " ";
  }
  const std::optional<PackedMidi> message = sehost::ReadMidiHex(plain);
  if (!message) return std::nullopt;
  read.message = *message;
  return read;
}

// Why `m` is no MIDI message; empty when it is one.
std::string NotMidi(PackedMidi m) {
  if (SeMidiByte(m, 0) < 0x80) return MessageBytes(m) + " has no status byte (80 to FF)";
  if (SeMidiByte(m, 1) >= 0x80 || SeMidiByte(m, 2) >= 0x80 || SeMidiByte(m, 3) != 0)
    return MessageBytes(m) + " is no MIDI message: a data byte is 00 to 7F, and there are two";
  return "";
}

WantedMessage Wanted(PackedMidi m, uint8_t any, uint8_t incomingAny) {
  WantedMessage w;
  w.status = SeMidiByte(m, 0);
  for (int b = 1; b <= 2; ++b) {
    w.data[b].value = SeMidiByte(m, b);
    if (any & b) w.data[b].from = (incomingAny & b) ? b : 3 - b;
  }
  return w;
}

// The message `w` is for the incoming bytes `d1`, `d2`.
PackedMidi Concrete(const WantedMessage& w, int d1, int d2) {
  int data[3] = {0, w.data[1].value, w.data[2].value};
  for (int b = 1; b <= 2; ++b) {
    if (w.data[b].from != 0) data[b] = w.data[b].from == 1 ? d1 : d2;
  }
  return SeMidiFromBytes(static_cast<uint32_t>(w.status), static_cast<uint32_t>(data[1]),
                         static_cast<uint32_t>(data[2]), 0);
}

std::string WantText(const Want& w, int d1, int d2);

std::string PairText(const ExamplePair& pair) {
  const auto shown = [](PackedMidi m, uint8_t any) {
    std::string text = MessageBytes(m);
    for (int b = 1; b <= 2; ++b) {
      if (any & b) text.replace(3 * static_cast<size_t>(b), 2, "xx");
    }
    return text;
  };
  std::string line = shown(pair.in, pair.inAny) + " ->";
  if (pair.out.empty()) line += " nothing";
  for (size_t i = 0; i < pair.out.size(); ++i)
    line += (i ? ", " : " ") + shown(pair.out[i], pair.outAny[i]);
  return line;
}

// Whether two incoming messages can be one: the same status and, byte by
// byte, the same value or an xx.
bool Overlap(const WantedMessage& a, const WantedMessage& b) {
  if (a.status != b.status) return false;
  for (int b2 = 1; b2 <= 2; ++b2) {
    if (a.data[b2].from == 0 && b.data[b2].from == 0 && a.data[b2].value != b.data[b2].value)
      return false;
  }
  return true;
}

}  // namespace

ExampleList ReadExamplePairs(const std::string& text) {
  ExampleList list;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    const auto fail = [&](const std::string& why) {
      list.error = "line " + std::to_string(number) + ": " + why;
      return list;
    };
    if (list.pairs.size() == kMostExamplePairs)
      return fail("more than " + std::to_string(kMostExamplePairs) + " pairs; give at most " +
                  std::to_string(kMostExamplePairs) + " at a time");
    const size_t arrow = content.find("->");
    if (arrow == std::string::npos) return fail("no -> between what comes in and what goes out");
    const std::optional<ReadMessage> in = ReadMessageText(content.substr(0, arrow));
    if (!in) return fail("what comes in is no message in hexadecimal bytes");
    if (const std::string why = NotMidi(in->message); !why.empty()) return fail(why);
    ExamplePair pair{in->message, {}, number, in->any, {}};
    const std::string out = Trimmed(content.substr(arrow + 2));
    if (out != "nothing") {
      std::istringstream sends(out);
      for (std::string one; std::getline(sends, one, ',');) {
        const std::optional<ReadMessage> message = ReadMessageText(one);
        if (!message) return fail("what goes out is no message in hexadecimal bytes, nor nothing");
        if (const std::string why = NotMidi(message->message); !why.empty()) return fail(why);
        if (message->any && !in->any)
          return fail("xx goes out but comes in nowhere: xx carries the incoming byte");
        pair.out.push_back(message->message);
        pair.outAny.push_back(message->any);
      }
    }
    // The same message in, another answer out.
    const WantedMessage mine = Wanted(pair.in, pair.inAny, pair.inAny);
    for (const ExamplePair& earlier : list.pairs) {
      if (!Overlap(mine, Wanted(earlier.in, earlier.inAny, earlier.inAny))) continue;
      if (earlier.in == pair.in && earlier.inAny == pair.inAny && earlier.out == pair.out &&
          earlier.outAny == pair.outAny)
        continue;  // said twice
      return fail("contradicts line " + std::to_string(earlier.line) + ": " + PairText(earlier) +
                  " answers the same message otherwise");
    }
    list.pairs.push_back(std::move(pair));
  }
  return list;
}

namespace {

// ---- What the pairs want ----------------------------------------------------

Want WantOf(const ExamplePair& pair, int index) {
  Want w;
  w.pair = index;
  w.in = Wanted(pair.in, pair.inAny, pair.inAny);
  for (size_t i = 0; i < pair.out.size(); ++i)
    w.sends.push_back(Wanted(pair.out[i], pair.outAny[i], pair.inAny));
  if (!pair.out.empty() && pair.out.back() == pair.in && pair.outAny.back() == pair.inAny) {
    w.passes = true;
    w.sends.pop_back();
  }
  return w;
}

bool Sounds(const WantedMessage& m) {
  return TypeOf(m.status) == mapper::kTypeNoteOn && (m.data[2].from != 0 || m.data[2].value > 0);
}

// The Note Offs of the notes a Note On pair moves, and the keys that stay:
// the Note Off of each key, and a Note On of velocity 0, which ends notes too.
void AddNoteEnds(std::vector<Want>& wants, examples::Effort& effort) {
  const size_t typed = wants.size();
  for (size_t i = 0; i < typed; ++i) {
    const Want w = wants[i];
    if (TypeOf(w.in.status) != mapper::kTypeNoteOn || !Sounds(w.in)) continue;
    if (!effort.Look(4 * wants.size())) return;
    bool moved = false;
    for (const WantedMessage& s : w.sends) {
      moved =
          moved || (Sounds(s) && (ChannelOf(s.status) != ChannelOf(w.in.status) ||
                                  s.data[1].from != w.in.data[1].from ||
                                  (s.data[1].from == 0 && s.data[1].value != w.in.data[1].value)));
    }
    Want off, zero;
    off.in = w.in;
    off.in.status = mapper::kTypeNoteOff | ChannelOf(w.in.status);
    off.in.data[2] = WantedByte{0, 2};
    zero.in = w.in;
    zero.in.data[2] = WantedByte{0, 0};
    for (Want* end : {&off, &zero}) {
      end->pair = w.pair;
      end->added = true;
      end->reading = w.reading;
      end->passes = moved ? w.passes : true;
      if (!moved) continue;
      for (const WantedMessage& s : w.sends) {
        if (!Sounds(s)) continue;
        WantedMessage ended = s;
        if (end == &off) {
          ended.status = mapper::kTypeNoteOff | ChannelOf(s.status);
          ended.data[2] = WantedByte{0, 2};
        } else {
          ended.data[2] = WantedByte{0, 0};
        }
        end->sends.push_back(ended);
      }
    }
    // A velocity of xx holds 0 itself.
    const bool zeroHeld = w.in.data[2].from != 0;
    for (const Want* end : {&off, &zero}) {
      if (end == &zero && zeroHeld) continue;
      const bool given = std::any_of(wants.begin(), wants.end(), [&](const Want& u) {
        return (!u.added || u.reading == end->reading) && Overlap(u.in, end->in);
      });
      if (!given) wants.push_back(*end);
    }
  }
}

// At most 1,280 wants: 128 pairs and 256 readings (Alternatives), each with
// its Note Off and velocity 0 Note On, and a copy of each pair that stays.
std::vector<Want> Wants(const std::vector<ExamplePair>& pairs, const std::vector<int>& chosen,
                        const std::vector<ExamplePair>& readings, examples::Effort& effort) {
  std::vector<Want> wants;
  for (const int i : chosen) wants.push_back(WantOf(pairs[static_cast<size_t>(i)], i));
  for (const ExamplePair& r : readings) {
    wants.push_back(WantOf(r, -1));
    wants.back().reading = true;
  }
  AddNoteEnds(wants, effort);
  const size_t all = wants.size();
  effort.Look(all);
  for (size_t i = 0; i < all; ++i) {
    if (!wants[i].Stays() || wants[i].added || wants[i].reading) continue;
    Want copy = wants[i];
    copy.sends = {copy.in};
    copy.passes = false;
    copy.copyOf = static_cast<int>(i);
    wants.push_back(copy);
  }
  return wants;
}

// ---- Playing ----------------------------------------------------------------

// The values of byte `b` of a message of `status` that tell the rules apart:
// the ends of each piece that the bounds of the rules that can catch that
// status cut it into. Within a piece the same rules fire, and each byte they
// send is a constant, the byte itself or a straight line of it, so both ends
// agreeing with the pair means every value between does.
std::vector<int> Telling(const LoadedMapper& module, int b, int status) {
  std::set<int> cuts = {0, 128};
  for (int32_t k = 0; k <= module.HighestRule(); ++k) {
    const mapper::MappingRule& r = module.Rule(k);
    const bool type = r.inType == mapper::kWildcard || r.inType == TypeOf(status);
    const bool channel = r.inChannel == mapper::kWildcard || r.inChannel == ChannelOf(status);
    if (!type || !channel) continue;
    for (const int32_t bound : {b == 1 ? r.inData1Low : r.inData2Low}) {
      if (bound > 0 && bound < 128) cuts.insert(bound);
    }
    for (const int32_t bound : {b == 1 ? r.inData1High : r.inData2High}) {
      if (bound >= 0 && bound < 127) cuts.insert(bound + 1);
    }
  }
  std::vector<int> values;
  for (auto at = cuts.begin(); std::next(at) != cuts.end(); ++at) {
    values.push_back(*at);
    if (*std::next(at) - 1 != *at) values.push_back(*std::next(at) - 1);
  }
  return values;
}

struct Played {
  std::vector<std::string> lines;
  std::vector<bool> sent;  // for each want: sent exactly
  bool exact = true;
  bool complete = true;  // every message was played, within the search's share
};

std::vector<PackedMidi> Expected(const Want& w, int d1, int d2) {
  std::vector<PackedMidi> out;
  for (const WantedMessage& m : w.sends) out.push_back(Concrete(m, d1, d2));
  if (w.passes) out.push_back(Concrete(w.in, d1, d2));
  return out;
}

// Each want as the module sends it with `rules`: a line for its first
// message (a pair with xx at its lowest values) and for each that differs.
// A set not played in full, the search's steps running out, is not offered as checked.
Played Play(const std::vector<std::string>& rules, const std::vector<Want>& wants,
            examples::Effort& effort, const std::vector<mapper::MappingRule>& before = {}) {
  Played played;
  played.sent.assign(wants.size(), true);
  if (!effort.Spend(examples::Effort::kStepsPerModule) || !effort.Look(2 * wants.size())) {
    played.complete = played.exact = false;
    return played;
  }
  LoadedMapper module(rules, before);
  // The pairs first, then what the search added, each once.
  for (const bool added : {false, true}) {
    for (size_t i = 0; i < wants.size(); ++i) {
      const Want& w = wants[i];
      if (w.reading || w.copyOf >= 0 || w.added != added) continue;
      if ((w.Any(1) || w.Any(2)) && !effort.Spend(2 * examples::Effort::kStepsPerMessage)) {
        played.complete = played.exact = false;
        return played;
      }
      const std::vector<int> d1s =
          w.Any(1) ? Telling(module, 1, w.in.status) : std::vector{w.in.data[1].value};
      const std::vector<int> d2s =
          w.Any(2) ? Telling(module, 2, w.in.status) : std::vector{w.in.data[2].value};
      bool first = true;
      for (const int d1 : d1s) {
        for (const int d2 : d2s) {
          if (!effort.Spend(examples::Effort::kStepsPerMessage)) {
            played.complete = played.exact = false;
            return played;
          }
          const PackedMidi in = Concrete(w.in, d1, d2);
          const std::vector<PackedMidi> sent = module.Map(in);
          const bool same = sent == Expected(w, d1, d2);
          if (!same) played.sent[i] = played.exact = false;
          if ((first && (!w.added || !w.Stays())) || !same) played.lines.push_back(Arrow(in, sent));
          first = false;
        }
      }
    }
  }
  return played;
}

std::vector<std::string> Traps(const Report& report) {
  std::vector<std::string> traps;
  for (const RuleReport& r : report.rules) {
    const std::string rule = "Rule " + std::to_string(r.number);
    if (r.inert) traps.push_back(rule + ": " + r.whyInert);
    for (const Warning& w : r.warnings)
      traps.push_back(rule + (w.field > 0 ? ", field " + std::to_string(w.field) : "") + ": " +
                      w.text);
  }
  return traps;
}

std::string WantText(const Want& w, int d1, int d2) {
  return Arrow(Concrete(w.in, d1, d2), Expected(w, d1, d2));
}

// ---- Words ------------------------------------------------------------------

std::string Lines(const std::vector<ExamplePair>& pairs, const std::vector<int>& indices) {
  std::vector<int> lines;
  for (const int i : indices) lines.push_back(pairs[static_cast<size_t>(i)].line);
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string text = lines.size() == 1 ? "line " : "lines ";
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += k + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[k]);
  }
  return text;
}

std::vector<int> PairsOf(const Group& g, const std::vector<Want>& wants, bool added) {
  std::vector<int> indices;
  for (const int m : g.members) {
    if (wants[static_cast<size_t>(m)].pair >= 0 && wants[static_cast<size_t>(m)].added == added)
      indices.push_back(wants[static_cast<size_t>(m)].pair);
  }
  return indices;
}

std::string Values(int type, int b, const examples::Span& span) {
  const mapper::DataByteName name = mapper::NameOfDataByte(type, b);
  const int offset = mapper::TypedOffset(type, b);
  if (span.Whole()) return std::string("any ") + name.one;
  if (span.low == span.high) return std::string(name.one) + " " + std::to_string(span.low + offset);
  return std::string(name.many) + " " + std::to_string(span.low + offset) + " to " +
         std::to_string(span.high + offset);
}

std::string ChannelWords(int channel) {
  return channel < 0 ? "every channel" : "channel " + std::to_string(channel + 1);
}

// Why each group's rules are there, and what each reads into the pairs.
void Explain(std::vector<Group>& groups, const std::vector<Want>& wants,
             const std::vector<ExamplePair>& pairs, std::vector<std::string>& assumed,
             examples::Effort& effort) {
  int rule = 1;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    Group& g = groups[gi];
    // Its words, a rule's worth for each of its rules; its members read three
    // times and sorted once.
    const int64_t itsRules = static_cast<int64_t>(std::max<size_t>(1, g.steps.size()));
    if (!effort.Spend(examples::Effort::kStepsPerRule * (1 + itsRules)) ||
        !effort.Look(3 * g.members.size()) || !effort.Sort(g.members.size()))
      return;
    const int first = rule;
    rule += g.guard || g.drops ? 1 : static_cast<int>(g.steps.size());
    const std::vector<int> typed = PairsOf(g, wants, false);
    const std::vector<int> added = PairsOf(g, wants, true);
    if (g.guard) {
      int next = rule;  // the rule it keeps them from
      for (size_t hi = gi + 1; hi < groups.size() && groups[hi].guard; ++hi) {
        if (!effort.Look(1)) return;
        ++next;
      }
      const std::string what = TypeName(g.type) + " on " + ChannelWords(g.channel) + " (" +
                               Values(g.type, 1, g.caught[1]) + ", " +
                               Values(g.type, 2, g.caught[2]) + ")";
      g.why = g.why == "stays"
                  ? "passes on, unchanged, " + what + ", as " +
                        Lines(pairs, added.empty() ? typed : added) +
                        " shows, before a later rule's range takes it"
                  : "passes on, unchanged, " + what + ", so that Rule " + std::to_string(next) +
                        ", which catches any type, does not take it";
      continue;
    }
    std::string why = typed.empty() ? "" : "for the pairs of " + Lines(pairs, typed);
    if (!added.empty()) {
      const bool offs =
          TypeOf(wants[static_cast<size_t>(g.members[0])].in.status) == mapper::kTypeNoteOff;
      const std::string ends = std::string(offs ? "the Note Offs" : "the Note Ons of velocity 0") +
                               " that end the notes of " + Lines(pairs, added);
      why += (why.empty() ? "" : ", and ") + ends;
    }
    if (g.steps.size() > 1)
      why += " (" + std::to_string(g.steps.size()) + " messages from one: one rule each)";
    g.why = why;
    if (typed.empty()) continue;
    const std::string rules = g.steps.size() > 1 ? "Rules " + std::to_string(first) +
                                                       (g.steps.size() == 2 ? " and " : " to ") +
                                                       std::to_string(rule - 1)
                                                 : "Rule " + std::to_string(first);
    if (g.channel < 0) {
      std::set<int> seen;
      for (const int i : typed) seen.insert(SeMidiByte(pairs[static_cast<size_t>(i)].in, 0) & 0x0F);
      std::string shown;
      for (const int c : seen) shown += (shown.empty() ? "" : ", ") + std::to_string(c + 1);
      assumed.push_back(rules + " catch" + (g.steps.size() > 1 ? "" : "es") +
                        " every channel alike, where the pairs show channels " + shown);
    }
    for (int b = 1; b <= 2; ++b) {
      const mapper::MessageType* row = mapper::FindMessageType(g.type);
      if (g.fixed[b] || (b == 2 && row && !row->hasSecondByte)) continue;
      examples::Span span{128, -1};
      for (const int i : typed) {
        const int v = SeMidiByte(pairs[static_cast<size_t>(i)].in, b);
        span.low = std::min(span.low, v);
        span.high = std::max(span.high, v);
      }
      if (span.low == g.caught[b].low && span.high == g.caught[b].high) continue;
      assumed.push_back(rules + " take" + (g.steps.size() > 1 ? "" : "s") + " " +
                        Values(g.type, b, g.caught[b]) + " alike, where the pairs show " +
                        Values(g.type, b, span));
    }
    if (!examples::Keyworded(g.type)) {
      assumed.push_back(rules + " catch" + (g.steps.size() > 1 ? "" : "es") + " any type on " +
                        ChannelWords(g.channel) + ", since no keyword names " + TypeName(g.type) +
                        "; the rules before pass the other types on");
    }
  }
}

struct Built {
  std::vector<Group> groups;
  std::vector<std::string> rules, notes, assumed;
  Played played;
};

Built Build(const std::vector<Want>& wants, const std::vector<ExamplePair>& pairs, bool merge,
            examples::Effort& effort) {
  Built b;
  b.groups = examples::BuildGroups(wants, merge, effort);
  // Placeholders first, to count rules for the words.
  Explain(b.groups, wants, pairs, b.assumed, effort);
  examples::GroupRules(b.groups, b.rules, b.notes, effort);
  if (b.rules.size() <= static_cast<size_t>(mapper::kRuleCount) && !effort.Out())
    b.played = Play(b.rules, wants, effort);
  if (effort.Out()) b.played.complete = b.played.exact = false;
  return b;
}

// The first of the ways to group that sends every pair within ten rules, or
// the last tried.
Built BestBuild(const std::vector<Want>& wants, const std::vector<ExamplePair>& pairs,
                examples::Effort& effort) {
  Built best;
  for (const bool merge : {true, false}) {
    Built b = Build(wants, pairs, merge, effort);
    const bool fits = b.rules.size() <= static_cast<size_t>(mapper::kRuleCount);
    if (fits && b.played.exact) return b;
    if (!merge) {
      const bool bestFits = best.rules.size() <= static_cast<size_t>(mapper::kRuleCount);
      if (best.rules.empty() || (!bestFits && (fits || b.rules.size() < best.rules.size())))
        return b;
      return best;
    }
    best = std::move(b);
  }
  return best;
}

// Forced on the set: messages of a type that no keyword names, inside a rule
// that catches any type, which no rule before it can pass on.
void ForcedCatches(const std::vector<Group>& groups, const std::vector<std::string>& rules,
                   std::vector<std::string>& assumed) {
  LoadedMapper module(rules);
  for (const Group& g : groups) {
    if (g.guard || examples::Keyworded(g.type)) continue;
    for (const int other : {mapper::kTypeKeyPressure, mapper::kTypeChannelPressure}) {
      if (other == g.type) continue;
      const int channel = g.channel < 0 ? 0 : g.channel;
      const PackedMidi in = SeMidiFromBytes(static_cast<uint32_t>(other | channel),
                                            static_cast<uint32_t>(g.caught[1].low),
                                            static_cast<uint32_t>(g.caught[2].low), 0);
      const std::vector<PackedMidi> sent = module.Map(in);
      if (sent.size() == 1 && sent[0] == in) continue;
      assumed.push_back("forced: " + TypeName(other) + " on " + ChannelWords(g.channel) + " (" +
                        Values(other, 1, g.caught[1]) + ", " + Values(other, 2, g.caught[2]) + ")" +
                        " is caught too, and no rule can pass it on first (no keyword names it): " +
                        Arrow(in, sent));
    }
  }
}

// Wider readings: each key a pair remaps alone, read as every key to that
// note, and as every key moved as far.
std::vector<ExampleReading> Alternatives(const Built& built, const std::vector<Want>& wants,
                                         const std::vector<ExamplePair>& pairs,
                                         const std::vector<int>& chosen, examples::Effort& effort) {
  std::vector<ExamplePair> toOne, moved;
  std::string note, shift;
  for (const Group& g : built.groups) {
    if (g.guard || g.type != mapper::kTypeNoteOn || g.caught[1].low != g.caught[1].high) continue;
    if (g.steps.size() != 1 || g.steps[0].bytes[1].kind != examples::ByteFit::Constant) continue;
    for (const int m : g.members) {
      const Want& w = wants[static_cast<size_t>(m)];
      if (w.added || w.reading || w.Any(1)) continue;
      const ExamplePair& pair = pairs[static_cast<size_t>(w.pair)];
      const int key = SeMidiByte(pair.in, 1), to = SeMidiByte(pair.out[0], 1), by = to - key;
      for (const int k : {0, 127}) {
        ExamplePair wide = pair;
        wide.in = (pair.in & ~0xFF00u) | (static_cast<uint32_t>(k) << 8);
        if (pair.out.size() > 1) wide.out.back() = wide.in;
        toOne.push_back(wide);
        const int from = k == 0 ? std::max(0, -by) : std::min(127, 127 - by);
        wide.in = (pair.in & ~0xFF00u) | (static_cast<uint32_t>(from) << 8);
        wide.out[0] = (pair.out[0] & ~0xFF00u) | (static_cast<uint32_t>(from + by) << 8);
        if (pair.out.size() > 1) wide.out.back() = wide.in;
        moved.push_back(wide);
      }
      note = std::to_string(to);
      shift = by >= 0 ? "up " + std::to_string(by) : "down " + std::to_string(-by);
    }
  }
  std::vector<ExampleReading> readings;
  if (toOne.empty()) return readings;
  const struct {
    std::vector<ExamplePair>* wide;
    std::string words;
  } ways[] = {
      {&toOne,
       "every key sends note " + note +
           ": a chord then sends that note once a key, and the first key released ends them all"},
      {&moved, "every key moves " + shift +
                   ", as the pair's key does (the keys that stay within 0 to 127)"},
  };
  for (const auto& way : ways) {
    const Built b = BestBuild(Wants(pairs, chosen, *way.wide, effort), pairs, effort);
    if (effort.Out()) break;
    if (b.rules.size() > static_cast<size_t>(mapper::kRuleCount)) continue;
    ExampleReading reading;
    reading.words = way.words;
    reading.rules = b.rules;
    reading.exact = b.played.exact;
    reading.traps = Traps(CheckRules(b.rules));
    readings.push_back(std::move(reading));
  }
  return readings;
}

std::string Hex(int status) { return sehost::HexByte(static_cast<uint32_t>(status)); }

}  // namespace

RuleProposal ProposeRules(const std::vector<ExamplePair>& pairs) {
  RuleProposal proposal;
  if (pairs.empty()) {
    proposal.why = "give at least one pair: what comes in -> what goes out";
    return proposal;
  }
  // What no rule set can do, pair by pair; the rest is searched.
  std::vector<int> chosen;
  std::vector<std::string> reasons;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const ExamplePair& pair = pairs[i];
    const Want w = WantOf(pair, static_cast<int>(i));
    const std::string line = "line " + std::to_string(pair.line) + ": ";
    if (TypeOf(w.in.status) == mapper::kTypeSystem && !w.Stays()) {
      reasons.push_back(line + MessageBytes(pair.in) +
                        " is a system message, which the module never tries a rule on: it only "
                        "passes on");
    } else if (w.sends.size() > static_cast<size_t>(kMostSends)) {
      reasons.push_back(line + "asks for " + std::to_string(pair.out.size()) +
                        " messages from one; a message fires at most ten rules, each sending one, "
                        "and then goes on itself: eleven at most, the last being the incoming one");
    } else {
      chosen.push_back(static_cast<int>(i));
    }
  }
  examples::Effort effort;
  std::vector<Want> wants = Wants(pairs, chosen, {}, effort);
  Built built = BestBuild(wants, pairs, effort);

  // More than ten rules: the nearest set keeps the groups that send the most
  // pairs a rule, and says whether no ten rules can do it.
  if (built.rules.size() > static_cast<size_t>(mapper::kRuleCount)) {
    std::vector<std::pair<int, int>> apart;
    const int fewest = examples::FewestRules(wants, apart, effort);
    std::string hexArgument;
    for (const auto& [in, out] : apart)
      hexArgument += (hexArgument.empty() ? "" : ", ") + Hex(in) + " -> " + Hex(out);
    const std::string count = std::to_string(built.rules.size());
    if (fewest > mapper::kRuleCount) {
      reasons.push_back("more than ten rules needed: these " + std::to_string(fewest) +
                        " sends (incoming status -> status sent) need a rule each, since one rule "
                        "sends one status, or the incoming type on one channel, or one type on the "
                        "incoming channel, or the incoming status: " +
                        hexArgument);
    } else {
      proposal.why = "the set found needs " + count +
                     " rules, more than the ten pins (no argument rules out a set of ten)";
    }
    // Keep the groups that send the most pairs a rule, as many as ten rules
    // hold; where guards or Note Off rules then need more, hold fewer.
    size_t budget = static_cast<size_t>(mapper::kRuleCount);
    while (built.rules.size() > static_cast<size_t>(mapper::kRuleCount) && budget > 0 &&
           !effort.Out()) {
      struct Ranked {
        double rate;
        size_t rules;
        std::vector<int> typed;
      };
      std::vector<Ranked> ranked;
      if (!effort.Sort(wants.size() + built.groups.size())) break;
      for (const Group& g : built.groups) {
        std::vector<int> typed = PairsOf(g, wants, false);
        if (g.guard || typed.empty()) continue;
        const size_t rules = g.drops ? 1 : g.steps.size();
        ranked.push_back({static_cast<double>(typed.size()) / static_cast<double>(rules), rules,
                          std::move(typed)});
      }
      std::stable_sort(ranked.begin(), ranked.end(),
                       [](const Ranked& a, const Ranked& b) { return a.rate > b.rate; });
      // Pairs that stay need no rule: they are kept whatever is dropped.
      std::vector<int> kept;
      for (const Want& w : wants) {
        if (w.Stays() && !w.added && w.pair >= 0) kept.push_back(w.pair);
      }
      size_t used = 0;
      for (const Ranked& r : ranked) {
        if (used + r.rules > budget) continue;
        used += r.rules;
        kept.insert(kept.end(), r.typed.begin(), r.typed.end());
      }
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
      chosen = kept;
      wants = Wants(pairs, chosen, {}, effort);
      built = BestBuild(wants, pairs, effort);
      if (built.rules.size() > static_cast<size_t>(mapper::kRuleCount))
        budget -= std::min(budget, built.rules.size() - static_cast<size_t>(mapper::kRuleCount));
    }
  }

  // No nearest set within ten rules was found: none is shown.
  if (built.rules.size() > static_cast<size_t>(mapper::kRuleCount)) {
    built = Built{};
    chosen.clear();
  }
  proposal.rules = built.rules;
  proposal.notes = built.notes;
  proposal.assumed = built.assumed;
  proposal.played = built.played.lines;
  if (!proposal.rules.empty()) ForcedCatches(built.groups, built.rules, proposal.assumed);
  // Sent: chosen, and every want of it sent exactly (one pass over each).
  std::vector<bool> sent(pairs.size(), false);
  for (const int i : chosen) sent[static_cast<size_t>(i)] = true;
  for (size_t k = 0; k < wants.size() && k < built.played.sent.size(); ++k) {
    if (wants[k].pair >= 0 && !built.played.sent[k])
      sent[static_cast<size_t>(wants[k].pair)] = false;
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!sent[i]) proposal.unsent.push_back(PairText(pairs[i]));
  }
  proposal.exact = proposal.unsent.empty() && built.played.exact;
  if (!reasons.empty()) {
    proposal.impossible = true;
    proposal.why = reasons[0];
    for (size_t k = 1; k < reasons.size(); ++k) proposal.why += "; " + reasons[k];
  } else if (effort.Out() || !built.played.complete) {
    proposal.why = "the search reached its bound (" + std::to_string(examples::Effort::kSteps) +
                   " steps) before the set was played through the module for every pair";
  } else if (proposal.why.empty() && !proposal.exact) {
    proposal.why = "the module does not send exactly these pairs with the rules found";
  }
  if (!proposal.rules.empty()) {
    proposal.report = CheckRules(proposal.rules);
    proposal.traps = Traps(proposal.report);
    if (proposal.why.empty())
      proposal.alternatives = Alternatives(built, wants, pairs, chosen, effort);
  }
  return proposal;
}

ExamplePlacement PlaceProposal(const RuleProposal& proposal, const std::vector<ExamplePair>& pairs,
                               const std::vector<std::string>& texts,
                               const std::vector<mapper::MappingRule>& before) {
  ExamplePlacement placement;
  std::vector<int> all(pairs.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  // One bound for the wants and both places tried, as for the search.
  examples::Effort effort;
  const std::vector<Want> wants = Wants(pairs, all, {}, effort);
  std::vector<std::string> yours = texts;
  while (!yours.empty() && Trimmed(yours.back()).empty()) yours.pop_back();
  const size_t count = proposal.rules.size();
  std::string why;
  // After your rules, in the free rows; else ahead of them, yours moving down.
  for (const bool ahead : {false, true}) {
    std::vector<std::string> together;
    std::vector<int> rows;
    if (!ahead) {
      together = yours;
      together.resize(static_cast<size_t>(mapper::kRuleCount));
      size_t placed = 0;
      for (size_t k = 0; k < together.size() && placed < count; ++k) {
        if (!together[k].empty()) continue;
        // Rows among your rules only after the last one: ahead of a later rule
        // of yours a proposal row would change what that rule sees.
        if (k < yours.size()) continue;
        together[k] = proposal.rules[placed++];
        rows.push_back(static_cast<int>(k) + 1);
      }
      if (placed < count) {
        why = "it needs " + std::to_string(count) + " free rows after your rules, and " +
              std::to_string(rows.size()) + (rows.size() == 1 ? " is" : " are") + " free";
        continue;
      }
    } else {
      if (count + yours.size() > static_cast<size_t>(mapper::kRuleCount)) {
        if (why.empty())
          why = "it needs " + std::to_string(count) + " rows ahead of your " +
                std::to_string(yours.size()) + " rules, and there are ten";
        break;
      }
      together = proposal.rules;
      together.insert(together.end(), yours.begin(), yours.end());
      for (size_t k = 0; k < count; ++k) rows.push_back(static_cast<int>(k) + 1);
    }
    while (!together.empty() && together.back().empty()) together.pop_back();
    const std::vector<mapper::MappingRule> held =
        ahead ? std::vector<mapper::MappingRule>{} : before;
    const Played played = Play(together, wants, effort, held);
    if (!played.complete || effort.Out()) {
      placement.error = "the search reached its bound (" +
                        std::to_string(examples::Effort::kSteps) +
                        " steps) before the set was played among your rules for every pair";
      return placement;
    }
    // Every proposed rule fires somewhere among them.
    const Report report = CheckRules(together, held);
    std::string never;
    for (const RuleReport& r : report.rules) {
      if (std::find(rows.begin(), rows.end(), r.number) == rows.end()) continue;
      for (const Warning& w : r.warnings) {
        if (w.finding == Finding::NeverReached && never.empty())
          never = "Rule " + std::to_string(r.number) + " would never fire there: " + w.text;
      }
    }
    if (played.exact && never.empty()) {
      placement.together = together;
      placement.rows = rows;
      placement.movesYours = ahead && !yours.empty();
      placement.played = played.lines;
      return placement;
    }
    const std::string here = ahead ? "ahead of your rules" : "after your rules";
    if (!never.empty()) {
      why = never + " (" + here + ")";
      continue;
    }
    for (size_t i = 0; i < wants.size() && why.rfind("an earlier", 0) != 0; ++i) {
      if (!played.sent[i])
        why = "an earlier rule of yours takes " + MessageBytes(Concrete(wants[i].in, 0, 0)) +
              " before the proposal " + here + " can send " + WantText(wants[i], 0, 0);
    }
  }
  placement.error = why;
  return placement;
}

}  // namespace rulecheck
