#include "checker/example_sets.h"

#include <algorithm>
#include <bitset>
#include <utility>

#include "mapper/mapping_rule.h"

namespace rulecheck::examples {
namespace {

constexpr int kTypes[] = {mapper::kTypeNoteOff, mapper::kTypeNoteOn, mapper::kTypeControlChange,
                          mapper::kTypeProgramChange, mapper::kTypePitchBend};

// The type a rule sends a status of no keyword as: the keyword below it,
// whose channel spills into the type (Polyphonic Key Pressure is a Note On
// on channel 17).
int SpillType(int type) {
  int best = mapper::kTypeNoteOff;
  for (const int t : kTypes) {
    if (t <= type) best = t;
  }
  return best;
}

}  // namespace

// Field 8 and 9 of the rule that sends `out` for `in`.
std::pair<int, int> StepFields(int in, int out) {
  const int to = TypeOf(out);
  if (!Keyworded(to) && to != TypeOf(in)) return {SpillType(to), out - SpillType(to)};
  const bool sameType = to == TypeOf(in) && to != mapper::kTypeProgramChange;
  const int channel = ChannelOf(out) == ChannelOf(in) ? mapper::kWildcard : ChannelOf(out);
  return {sameType ? mapper::kWildcard : to, channel};
}

namespace {

// Whether `type` names what its first data byte catches: a note, a
// controller, a program.
bool Names(int type) {
  return type == mapper::kTypeNoteOn || type == mapper::kTypeNoteOff ||
         type == mapper::kTypeKeyPressure || type == mapper::kTypeControlChange ||
         type == mapper::kTypeProgramChange;
}

// What makes two wants need different rules, or the same run of them.
struct Signature {
  int type;
  bool passes, drops;
  std::vector<std::pair<int, int>> fields;
  bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const Want& w) {
  Signature s{TypeOf(w.in.status), w.passes, w.Drops(), {}};
  for (const WantedMessage& send : w.sends)
    s.fields.push_back(StepFields(w.in.status, send.status));
  return s;
}

bool TypeCaught(const Group& g, int status) {
  return TypeOf(status) < mapper::kTypeSystem &&
         (Keyworded(g.type) ? TypeOf(status) == g.type : true);
}

bool ChannelCaught(const Group& g, int status) {
  return g.channel < 0 || ChannelOf(status) == g.channel;
}

// Whether the group's rules catch (some of) what the want comes in with.
bool Catches(const Group& g, const Want& w, int skip = 0) {
  if (!TypeCaught(g, w.in.status) || !ChannelCaught(g, w.in.status)) return false;
  for (int b = 1; b <= 2; ++b) {
    if (b == skip || w.Any(b)) continue;
    if (!g.caught[b].Holds(w.in.data[b].value)) return false;
  }
  return true;
}

// The group (by id) that serves each want; -1 for none.
std::vector<int> Owners(const std::vector<Want>& wants, const std::vector<Group>& groups) {
  std::vector<int> owner(wants.size(), -1);
  for (const Group& g : groups) {
    for (const int m : g.members) {
      owner[static_cast<size_t>(m)] = g.id;
      if (wants[static_cast<size_t>(m)].copyOf >= 0)
        owner[static_cast<size_t>(wants[static_cast<size_t>(m)].copyOf)] = g.id;
    }
  }
  return owner;
}

// A want that another group may not take: every want but the copies of pairs that stay.
bool Foreign(const std::vector<Want>& wants, const std::vector<int>& owner, const Group& g,
             size_t i) {
  return wants[i].copyOf < 0 && owner[i] != g.id;
}

// The catch: the pairs' own span of each byte, widened where the byte is only
// carried (or sent as a constant that names nothing) up to the nearest value
// of another want; the first byte first, over every value of the second that
// keeps the group apart from the others.
void SetCatch(Effort& effort, const std::vector<Want>& wants, const std::vector<int>& owner,
              const Group* settled, size_t settledCount, Group& g) {
  // The spans below: each member once a byte, and each value of a byte at
  // most twice (the widening and the look inside).
  if (!effort.Look(2 * g.members.size() + 4 * 128)) return;
  for (int b = 1; b <= 2; ++b) {
    bool any = false, line = false, same = false;
    Span span{128, -1};
    for (const int m : g.members) {
      if (wants[m].Any(b)) {
        any = true;
        continue;
      }
      span.low = std::min(span.low, wants[m].in.data[b].value);
      span.high = std::max(span.high, wants[m].in.data[b].value);
    }
    for (const StepFit& step : g.steps) {
      for (int o = 1; o <= 2; ++o) {
        line = line || (step.bytes[o].kind == ByteFit::Line && step.bytes[o].source == b);
        same = same || (step.bytes[o].kind == ByteFit::Same && step.bytes[o].source == b);
      }
    }
    if (any) {
      g.caught[b] = Span{};
      g.fixed[b] = true;
      continue;
    }
    g.caught[b] = span;
    const bool naming = b == 1 && Names(g.type);
    g.fixed[b] = line || (naming && (!same || g.type == mapper::kTypeControlChange)) ||
                 (!Keyworded(g.type) && !same);
  }
  // The values of byte b that another want, or the catch of a group widened
  // before, holds where the other byte lies in `other`: one pass each.
  const auto blocked = [&](int b, const Span& other) {
    std::bitset<128> values;
    // A want is a few tests; a group settled before, a 128-bit shift and or.
    if (!effort.Look(4 * (wants.size() + settledCount))) return values.set();
    for (size_t i = 0; i < wants.size(); ++i) {
      const Want& w = wants[i];
      if (!Foreign(wants, owner, g, i) || !TypeCaught(g, w.in.status) ||
          !ChannelCaught(g, w.in.status))
        continue;
      if (!w.Any(3 - b) && !other.Holds(w.in.data[3 - b].value)) continue;
      if (w.Any(b)) return values.set();
      values.set(static_cast<size_t>(w.in.data[b].value));
    }
    for (size_t k = 0; k < settledCount; ++k) {
      const Group& h = settled[k];
      const bool meet = !Keyworded(g.type) || !Keyworded(h.type) || g.type == h.type;
      const bool channels = g.channel < 0 || h.channel < 0 || g.channel == h.channel;
      const Span& c = h.caught[3 - b];
      if (!meet || !channels || other.low > c.high || c.low > other.high) continue;
      std::bitset<128> range;
      range.set();
      range >>= static_cast<size_t>(127 - (h.caught[b].high - h.caught[b].low));
      values |= range << static_cast<size_t>(h.caught[b].low);
    }
    return values;
  };
  for (int b = 1; b <= 2; ++b) {
    if (g.fixed[b]) continue;
    const int other = 3 - b;
    // The first byte widens over every value of the second that is free to
    // widen, unless another want then lies inside the group's own span.
    Span across = g.caught[other];
    if (b == 1 && !g.fixed[other]) across = Span{};
    std::bitset<128> values = blocked(b, across);
    bool inside = false;
    for (int v = g.caught[b].low; v <= g.caught[b].high; ++v)
      inside = inside || values[static_cast<size_t>(v)];
    if (inside && across.low != g.caught[other].low) values = blocked(b, g.caught[other]);
    while (g.caught[b].low > 0 && !values[static_cast<size_t>(g.caught[b].low - 1)])
      --g.caught[b].low;
    while (g.caught[b].high < 127 && !values[static_cast<size_t>(g.caught[b].high + 1)])
      ++g.caught[b].high;
  }
}

int64_t Volume(const Group& g) {
  return int64_t{g.channel < 0 ? 16 : 1} * (g.caught[1].high - g.caught[1].low + 1) *
         (g.caught[2].high - g.caught[2].low + 1);
}

bool Stops(const Group& g) { return g.guard || !g.passes; }

bool Covers(const Group& outer, const Group& inner) {
  if (outer.type != inner.type && Keyworded(outer.type)) return false;
  if (outer.channel >= 0 && outer.channel != inner.channel) return false;
  for (int b = 1; b <= 2; ++b) {
    if (outer.caught[b].low > inner.caught[b].low || outer.caught[b].high < inner.caught[b].high)
      return false;
  }
  return true;
}

Group GuardFor(int type, int channel, const Span& d1, const Span& d2, std::string why) {
  Group guard;
  guard.type = type;
  guard.channel = channel;
  guard.caught[1] = d1;
  guard.caught[2] = d2;
  guard.guard = true;
  guard.why = std::move(why);
  return guard;
}

// Runs of one signature, cut where their bytes leave one straight line. The
// longest run from each start is found by doubling and halving its length,
// so a bucket costs a few fits of each length, not one for every member.
void Segment(const std::vector<Want>& wants, std::vector<int> bucket, std::vector<Group>& out,
             Effort& effort) {
  const auto key = [&](int m) {
    const Want& w = wants[m];
    return std::pair{w.Any(1) ? -1 : w.in.data[1].value, w.Any(2) ? -1 : w.in.data[2].value};
  };
  if (!effort.Spend(Effort::kStepsPerGroup) || !effort.Sort(bucket.size())) return;
  std::stable_sort(bucket.begin(), bucket.end(), [&](int a, int b) { return key(a) < key(b); });
  // A copy of a pair that stays starts no run: it joins the run before it
  // where it fits (the velocities 1 and 127 that stay on the line from 1).
  std::vector<int> firm, optional;
  for (const int m : bucket)
    (wants[static_cast<size_t>(m)].copyOf >= 0 ? optional : firm).push_back(m);
  const size_t first = out.size();
  const auto fits = [&](size_t start, size_t length, Group& g) {
    g.members.assign(firm.begin() + static_cast<long>(start),
                     firm.begin() + static_cast<long>(start + length));
    return FitSteps(wants, g, effort);
  };
  for (size_t start = 0; start < firm.size() && effort.Spend(Effort::kStepsPerGroup);) {
    Group g;
    fits(start, 1, g);  // one want always fits: constants
    const size_t left = firm.size() - start;
    size_t good = 1, bad = 0;  // bad: the shortest length found not to fit, 0 for none
    for (size_t length = 2; good < left; length *= 2) {
      const size_t tried = std::min(length, left);
      Group t;
      if (!fits(start, tried, t)) {
        bad = tried;
        break;
      }
      good = tried;
      g = std::move(t);
    }
    while (bad > good + 1) {
      const size_t middle = (good + bad) / 2;
      Group t;
      if (fits(start, middle, t)) {
        good = middle;
        g = std::move(t);
      } else {
        bad = middle;
      }
    }
    out.push_back(std::move(g));
    start += good;
  }
  for (const int m : optional) {
    if (!effort.Look(out.size() - first)) return;
    size_t next = first;  // the first run that starts after it
    while (next < out.size() && key(out[next].members.front()) <= key(m)) ++next;
    if (next == first) continue;
    Group t = out[next - 1];
    t.members.push_back(m);
    if (FitSteps(wants, t, effort)) out[next - 1] = std::move(t);
  }
}

}  // namespace

bool Keyworded(int type) {
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

std::vector<Group> BuildGroups(const std::vector<Want>& wants, bool mergeChannels, Effort& effort) {
  // Buckets of one signature (and one channel, unless merged), in the order
  // their first want was typed.
  std::vector<std::pair<Signature, std::vector<int>>> buckets;
  for (size_t i = 0; i < wants.size(); ++i) {
    const Want& w = wants[i];
    if (w.Stays()) continue;
    if (!effort.Look(buckets.size())) return {};
    Signature s = SignatureOf(w);
    const int channel = mergeChannels ? -1 : ChannelOf(w.in.status);
    auto at = std::find_if(buckets.begin(), buckets.end(), [&](const auto& b) {
      return b.first == s && (mergeChannels || ChannelOf(wants[b.second[0]].in.status) == channel);
    });
    if (at == buckets.end()) {
      buckets.push_back({std::move(s), {}});
      at = buckets.end() - 1;
    }
    at->second.push_back(static_cast<int>(i));
  }
  std::vector<Group> groups;
  for (auto& [signature, members] : buckets) {
    std::vector<Group> runs;
    Segment(wants, members, runs, effort);
    for (Group& g : runs) {
      if (!effort.Look(g.members.size())) return {};
      const Want& lead = wants[g.members[0]];
      g.type = signature.type;
      g.passes = signature.passes;
      g.drops = signature.drops;
      g.channel = ChannelOf(lead.in.status);
      for (const int m : g.members) {
        if (ChannelOf(wants[m].in.status) != g.channel) g.channel = -1;
      }
      groups.push_back(std::move(g));
    }
  }
  for (size_t gi = 0; gi < groups.size(); ++gi) groups[gi].id = static_cast<int>(gi);
  if (!effort.Look(wants.size() + groups.size())) return {};
  const std::vector<int> owner = Owners(wants, groups);
  for (size_t gi = 0; gi < groups.size(); ++gi)
    SetCatch(effort, wants, owner, groups.data(), gi, groups[gi]);
  if (effort.Out()) return {};

  // More rules than the pins hold already: the order and the guards can only
  // add to them, so the caller takes the groups as they are.
  size_t rules = 0;
  for (const Group& g : groups) rules += g.drops ? 1 : g.steps.size();
  if (rules > static_cast<size_t>(mapper::kRuleCount)) return groups;

  // Narrower catches first, the rules that catch any type last: at most ten groups.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    const bool starA = !Keyworded(a.type), starB = !Keyworded(b.type);
    if (starA != starB) return starB;
    return Volume(a) < Volume(b);
  });

  // A want inside another group's catch goes first, where its own rules stop
  // it; one that stays gets a guard of its own that passes it on.
  std::vector<Group> ordered;
  for (size_t gi = 0; gi < groups.size(); ++gi) {
    const Group& g = groups[gi];
    if (!effort.Look(wants.size())) return {};
    const auto taken = [&](const Want& w) {
      effort.Look(ordered.size());
      return std::any_of(ordered.begin(), ordered.end(),
                         [&](const Group& e) { return Stops(e) && Catches(e, w); });
    };
    for (size_t i = 0; i < wants.size(); ++i) {
      if (effort.Out()) return {};
      const Want& w = wants[i];
      if (!Foreign(wants, owner, g, i) || !Catches(g, w) || taken(w)) continue;
      if (w.Stays() && Keyworded(TypeOf(w.in.status))) {
        const auto exact = [&](int b) {
          return w.Any(b) ? Span{} : Span{w.in.data[b].value, w.in.data[b].value};
        };
        ordered.push_back(
            GuardFor(TypeOf(w.in.status), ChannelOf(w.in.status), exact(1), exact(2), "stays"));
        ordered.back().members.push_back(static_cast<int>(i));
        continue;
      }
      // A later group that stops goes ahead.
      for (size_t hi = gi + 1; hi < groups.size(); ++hi) {
        if (groups[hi].id == owner[i] && Stops(groups[hi])) {
          ordered.push_back(groups[hi]);
          groups.erase(groups.begin() + static_cast<long>(hi));
          break;
        }
      }
    }
    if (!Keyworded(g.type)) {
      for (const int t : kTypes) {
        if (!effort.Look(ordered.size())) return {};
        Group guard = GuardFor(t, g.channel, g.caught[1], g.caught[2], "type");
        const bool covered = std::any_of(ordered.begin(), ordered.end(), [&](const Group& e) {
          return Stops(e) && Keyworded(e.type) && Covers(e, guard);
        });
        if (!covered) ordered.push_back(std::move(guard));
      }
    }
    ordered.push_back(g);
  }
  return ordered;
}

}  // namespace rulecheck::examples
