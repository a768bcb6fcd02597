/*
 * Turns pairs of "this comes in, that goes out" into mapper rules that send them, or into the
 * reasons why that fails. Text is first read into pairs, each line checked against the pairs
 * before it. A proposal then sets aside the pairs that no rule can serve, turns the rest into
 * wants, groups those, writes rules from the groups and plays the rules through the module. A set
 * of more than ten rules is thinned to the groups that pay best and built again. One Effort is
 * handed through every search step of a proposal, so work spent early leaves less for the later
 * steps, the wider readings last of all.
 */
#include "checker/rule_by_example.h"

#include <algorithm>
#include <optional>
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

using examples::ChannelWords;
using examples::Explain;
using examples::Group;
using examples::Overlap;
using examples::PairsOf;
using examples::PairText;
using examples::Play;
using examples::Played;
using examples::Traps;
using examples::TypeOf;
using examples::Values;
using examples::Want;
using examples::Wanted;
using examples::WantedMessage;
using examples::WantOf;
using examples::Wants;

constexpr int kMostSends = mapper::kRuleCount;  // one rule a message sent

// ---- Reading ----------------------------------------------------------------

struct ReadMessage {
  PackedMidi message = 0;
  uint8_t any = 0;
};

// "90 3C 64", "B0 01 xx": hexadecimal bytes, xx in a data byte.
std::optional<ReadMessage> ReadMessageText(const std::string& text) {
  // An xx is replaced by 00 before the hexadecimal reader sees the text, and its place is kept in
  // `any`. "B0 01 xx" is read as "B0 01 00" with any = 2, and "90 xx xx" gives any = 3, because
  // the word's position, 1 or 2, serves as its bit. An xx in any other place stays in the text as
  // typed.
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
  // A packed message has room for four bytes, but a MIDI message here has a status and two data
  // bytes, so the fourth must be zero.
  if (SeMidiByte(m, 1) >= 0x80 || SeMidiByte(m, 2) >= 0x80 || SeMidiByte(m, 3) != 0)
    return MessageBytes(m) + " is no MIDI message: a data byte is 00 to 7F, and there are two";
  return "";
}

}  // namespace

ExampleList ReadExamplePairs(const std::string& text) {
  ExampleList list;
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so that the number in an error is the one the user
  // sees in the text.
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string content = Trimmed(line);
    if (content.empty() || content[0] == '#') continue;
    // Returns the list with its error set and the pairs read so far still in it. A caller must
    // look at `error` before taking the pairs for the whole text.
    const auto fail = [&](const std::string& why) {
      list.error = "line " + std::to_string(number) + ": " + why;
      return list;
    };
    // Checked before the line is parsed, so a full list refuses the next pair line whatever it
    // says. Repeated pairs are stored as well and count towards the limit.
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
    // The word leaves `out` empty, and an empty `out` is how a dropped message is written in a
    // pair.
    if (out != "nothing") {
      std::istringstream sends(out);
      for (std::string one; std::getline(sends, one, ',');) {
        const std::optional<ReadMessage> message = ReadMessageText(one);
        if (!message) return fail("what goes out is no message in hexadecimal bytes, nor nothing");
        if (const std::string why = NotMidi(message->message); !why.empty()) return fail(why);
        if (message->any && !in->any)
          return fail("xx goes out but comes in nowhere: xx carries the incoming byte");
        // `out` and `outAny` grow together, so that outAny[k] always belongs to out[k]; the
        // comparison of pairs below relies on both.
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

// One finished try at a rule set. The groups stay beside the rules made from them, because
// thinning the set, looking for forced catches and offering wider readings all go back to the
// groups.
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
  // A set of more than ten rules does not fit the module and is not played, so its `played` holds
  // no result for the wants.
  if (b.rules.size() <= static_cast<size_t>(mapper::kRuleCount) && !effort.Out())
    b.played = Play(b.rules, wants, effort);
  // A search cut short may have skipped some wants, so whatever was played must not count as proof
  // that the set is exact.
  if (effort.Out()) b.played.complete = b.played.exact = false;
  return b;
}

// The first of the ways to group that sends every pair within ten rules, or
// the last tried.
Built BestBuild(const std::vector<Want>& wants, const std::vector<ExamplePair>& pairs,
                examples::Effort& effort) {
  Built best;
  // Merged groups are tried first, and unmerged ones only if the merged set is too long or not
  // exact. If neither is both, a set that fits beats one that does not, and of two that do not fit
  // the shorter wins: 12 rules merged and 11 unmerged gives the 11. If both fit but neither is
  // exact, the merged set stays, unless it has no rules at all.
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
  // The finished rules are loaded once, and one probe message is played for each group and
  // pressure type, so the warning shows what the module really sends.
  LoadedMapper module(rules);
  for (const Group& g : groups) {
    if (g.guard || examples::Keyworded(g.type)) continue;
    for (const int other : {mapper::kTypeKeyPressure, mapper::kTypeChannelPressure}) {
      if (other == g.type) continue;
      // A negative channel means any channel, and the probe then plays on the first one. The data
      // bytes are the lowest the group catches, so the probe lies inside the rule's ranges.
      const int channel = g.channel < 0 ? 0 : g.channel;
      const PackedMidi in = SeMidiFromBytes(static_cast<uint32_t>(other | channel),
                                            static_cast<uint32_t>(g.caught[1].low),
                                            static_cast<uint32_t>(g.caught[2].low), 0);
      const std::vector<PackedMidi> sent = module.Map(in);
      // The probe came out alone and unchanged, so the rules do not affect it and there is nothing
      // to tell the user.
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
    // Only a group that catches a single key and sends one fixed note can be read wider in these
    // two ways. A range of keys already shows how the note follows the key.
    if (g.guard || g.type != mapper::kTypeNoteOn || g.caught[1].low != g.caught[1].high) continue;
    if (g.steps.size() != 1 || g.steps[0].bytes[1].kind != examples::ByteFit::Constant) continue;
    for (const int m : g.members) {
      const Want& w = wants[static_cast<size_t>(m)];
      if (w.added || w.reading || w.Any(1)) continue;
      const ExamplePair& pair = pairs[static_cast<size_t>(w.pair)];
      const int key = SeMidiByte(pair.in, 1), to = SeMidiByte(pair.out[0], 1), by = to - key;
      // Each reading is given by pairs at the two ends of the keyboard. For key 60 sent as 64,
      // `by` is 4: the first reading adds 0 to 64 and 127 to 64, the second adds 0 to 4 and 123 to
      // 127.
      for (const int k : {0, 127}) {
        ExamplePair wide = pair;
        // The mask clears the first data byte, the key, and leaves the status and the velocity as
        // the pair has them.
        wide.in = (pair.in & ~0xFF00u) | (static_cast<uint32_t>(k) << 8);
        // With more than one message out, the last is the incoming one passed on, so it has to
        // change along with the key.
        if (pair.out.size() > 1) wide.out.back() = wide.in;
        toOne.push_back(wide);
        // The start is moved inwards until the shifted key is within 0 to 127. For a shift of -4
        // the lower end becomes key 4, sent as 0, while the upper end stays 127, sent as 123.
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
    // A set built after the effort ran out is not offered; a reading finished before that is kept.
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
  // Each entry is a proof that the pairs cannot all be sent. A single one is enough to mark the
  // proposal impossible, so a search that merely failed must not be added here.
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
    // A lower bound on the rules needed, with the sends that force it put in `apart`. Only a bound
    // above ten proves the pairs impossible; otherwise the text says just that this search found
    // no smaller set.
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
    // Each round ranks the groups of the latest build, keeps the pairs of the best ones and builds
    // again from those alone. The new build can need more rules than were budgeted, which is why
    // this is a loop.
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
        // A dropping group counts as one rule whatever its steps, which also keeps the division
        // below from meeting a zero. Six pairs sent by two rules rate 3.0 and go before two pairs
        // sent by one rule, at 2.0.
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
        // A group too big for what is left is passed over, not the end of the search: a smaller
        // one further down may still fit.
        if (used + r.rules > budget) continue;
        used += r.rules;
        kept.insert(kept.end(), r.typed.begin(), r.typed.end());
      }
      // A pair can be served by several groups, and `chosen` must name it once, in the order the
      // pairs were given.
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
      chosen = kept;
      wants = Wants(pairs, chosen, {}, effort);
      built = BestBuild(wants, pairs, effort);
      // The budget shrinks by the excess: 12 rules built on a budget of 10 leave 8 for the next
      // round. Taking the smaller of the two keeps the unsigned budget from wrapping below zero,
      // and a budget of zero ends the loop.
      if (built.rules.size() > static_cast<size_t>(mapper::kRuleCount))
        budget -= std::min(budget, built.rules.size() - static_cast<size_t>(mapper::kRuleCount));
    }
  }

  // No nearest set within ten rules was found: none is shown.
  if (built.rules.size() > static_cast<size_t>(mapper::kRuleCount)) {
    built = Built{};
    // With nothing chosen, every pair is listed as unsent further down, which matches the empty
    // rule set.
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
  // played.sent runs parallel to `wants`, not to `pairs`. Several wants may come from one pair,
  // and a single failed one is enough to mark that pair unsent.
  for (size_t k = 0; k < wants.size() && k < built.played.sent.size(); ++k) {
    if (wants[k].pair >= 0 && !built.played.sent[k])
      sent[static_cast<size_t>(wants[k].pair)] = false;
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!sent[i]) proposal.unsent.push_back(PairText(pairs[i]));
  }
  proposal.exact = proposal.unsent.empty() && built.played.exact;
  // The order sets which explanation wins: proofs first, then a search that ran out, which
  // replaces the remark about the set's size, and last the general remark if nothing else was
  // said.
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
    // An empty `why` at this point means that the set is exact and was played in full. Wider
    // readings are offered only beside such a set, on whatever effort is left.
    if (proposal.why.empty())
      proposal.alternatives = Alternatives(built, wants, pairs, chosen, effort);
  }
  return proposal;
}

}  // namespace rulecheck
