// The fewest rules any set serving the pairs has, by an argument, not by the
// sets tried.
#include <algorithm>
#include <utility>

#include "checker/example_sets.h"
#include "mapper/mapping_rule.h"

namespace rulecheck::examples {

namespace {

// Whether one rule can send `o1` for `s1` and `o2` for `s2`: it sends one
// status, or the incoming type on one channel, or one type on the incoming
// channel, or the incoming status. A channel is any number, and what spills
// past the status byte the data bytes can take back, so the sums count
// modulo 256.
bool OneRuleSends(int s1, int o1, int s2, int o2) {
  const auto same = [](int a, int b) { return ((a - b) & 0xFF) == 0; };
  return same(o1, o2) || same(o1 - TypeOf(s1), o2 - TypeOf(s2)) ||
         same(o1 - ChannelOf(s1), o2 - ChannelOf(s2)) || (o1 == s1 && o2 == s2);
}

}  // namespace

int FewestRules(const std::vector<Want>& wants, std::vector<std::pair<int, int>>& apart,
                Effort& effort) {
  // Each send: its want, its incoming and sent status. Sends of one want need
  // a rule each (a rule fires once a message); so do sends that no one rule
  // can make. Any set of sends that pairwise need apart is a lower bound: the
  // greedy one below, from the most-constrained send down.
  struct Send {
    int want, in, out;
  };
  std::vector<Send> sends;
  for (size_t i = 0; i < wants.size() && !effort.Out(); ++i) {
    if (wants[i].reading || wants[i].copyOf >= 0) continue;
    for (const WantedMessage& m : wants[i].sends) {
      if (!effort.Look(sends.size())) break;
      const Send s{static_cast<int>(i), wants[i].in.status, m.status};
      const bool known = std::any_of(sends.begin(), sends.end(), [&](const Send& t) {
        return t.in == s.in && t.out == s.out && t.want != s.want;
      });
      if (!known) sends.push_back(s);
    }
  }
  const auto needApart = [&](const Send& a, const Send& b) {
    return (a.want == b.want) || !OneRuleSends(a.in, a.out, b.in, b.out);
  };
  std::vector<int> degree(sends.size(), 0);
  for (size_t a = 0; a < sends.size() && effort.Look(2 * sends.size()); ++a) {
    for (size_t b = a + 1; b < sends.size(); ++b) {
      if (needApart(sends[a], sends[b])) {
        ++degree[a];
        ++degree[b];
      }
    }
  }
  std::vector<size_t> order(sends.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (effort.Sort(order.size()))
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return degree[a] > degree[b]; });
  // Where the effort has run out, the sends taken so far are still apart
  // pairwise, and so still a lower bound.
  std::vector<size_t> clique;
  for (const size_t s : order) {
    if (!effort.Look(clique.size())) break;
    if (std::all_of(clique.begin(), clique.end(),
                    [&](size_t c) { return needApart(sends[s], sends[c]); }))
      clique.push_back(s);
  }
  apart.clear();
  for (const size_t c : clique) apart.push_back({sends[c].in, sends[c].out});
  return static_cast<int>(clique.size());
}

}  // namespace rulecheck::examples
