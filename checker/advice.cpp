#include "checker/advice.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "checker/rule_fields.h"
#include "mapper/mapping_rule.h"

namespace rulecheck {
namespace {

// Where each pin of a changed set came from: the rule it was (0 for Rule 1),
// or kInserted for a rule the remedy added.
constexpr int kInserted = -1;

struct AppliedSet {
  std::vector<std::string> texts;
  std::vector<int> origin;  // one a pin
  std::vector<int> copyOf;  // one a pin: for a rule added, the rule whose place it was added in
};

std::optional<AppliedSet> Apply(const std::vector<std::string>& texts, const Remedy& remedy) {
  const int count = static_cast<int>(texts.size());
  std::vector<const RuleChange*> changeOf(texts.size(), nullptr);
  std::vector<bool> removed(texts.size(), false);
  for (const RuleChange& change : remedy) {
    if (change.rule < 0 || change.rule >= count || changeOf[static_cast<size_t>(change.rule)])
      return std::nullopt;
    changeOf[static_cast<size_t>(change.rule)] = &change;
    removed[static_cast<size_t>(change.rule)] = change.texts.empty();
  }
  // A text that a remedy puts elsewhere is the same rule when it is the text
  // of a rule the remedy removes: a move keeps the rule's identity.
  std::vector<bool> claimed(texts.size(), false);
  const auto originOf = [&](const std::string& text, int rule, bool first) {
    for (int r = 0; r < count; ++r) {
      const bool mayBe = r == rule || removed[static_cast<size_t>(r)];
      if (mayBe && !claimed[static_cast<size_t>(r)] && texts[static_cast<size_t>(r)] == text) {
        claimed[static_cast<size_t>(r)] = true;
        return r;
      }
    }
    if (first && !claimed[static_cast<size_t>(rule)]) {
      claimed[static_cast<size_t>(rule)] = true;
      return rule;
    }
    return kInserted;
  };
  AppliedSet applied;
  int pushed = 0;  // rules inserted that no empty pin has taken up yet
  for (int k = 0; k < count; ++k) {
    const RuleChange* change = changeOf[static_cast<size_t>(k)];
    const bool emptyPin = change ? change->texts.empty() : texts[static_cast<size_t>(k)].empty();
    if (emptyPin) {
      if (pushed > 0) {
        --pushed;
      } else {
        applied.texts.emplace_back();
        applied.origin.push_back(kInserted);
        applied.copyOf.push_back(kInserted);
      }
      continue;
    }
    if (!change) {
      applied.texts.push_back(texts[static_cast<size_t>(k)]);
      applied.origin.push_back(k);
      applied.copyOf.push_back(kInserted);
      continue;
    }
    for (size_t i = 0; i < change->texts.size(); ++i) {
      applied.texts.push_back(change->texts[i]);
      applied.origin.push_back(originOf(change->texts[i], k, i == 0));
      applied.copyOf.push_back(applied.origin.back() == kInserted ? k : kInserted);
    }
    pushed += static_cast<int>(change->texts.size()) - 1;
  }
  while (!applied.texts.empty() && applied.texts.back().empty()) {
    applied.texts.pop_back();
    applied.origin.pop_back();
    applied.copyOf.pop_back();
  }
  // No rules at all is no advice, however clean.
  if (applied.texts.empty() || applied.texts.size() > static_cast<size_t>(mapper::kRuleCount))
    return std::nullopt;
  return applied;
}

// A warning by the rule it stands at, its trap and field: the same trap of
// the same rule is the same warning, whatever its words (which name rule
// numbers and examples that a change may move).
using WarningKey = std::tuple<int, int, int>;
constexpr int kInertTrap = -1;

std::multiset<WarningKey> KeysOf(const Report& report, const std::vector<int>& origin) {
  std::multiset<WarningKey> keys;
  for (const RuleReport& r : report.rules) {
    const int from = origin[static_cast<size_t>(r.number - 1)];
    if (r.inert) keys.insert({from, kInertTrap, 0});
    for (const Warning& w : r.warnings) keys.insert({from, static_cast<int>(w.finding), w.field});
  }
  return keys;
}

// What a set still warns of that `allowed` does not hold, in words. A rule
// added beside another (a copy that treats its Note Offs alike) may carry the
// warnings that its rule has: they are told there already.
std::vector<std::string> WarnedBeyond(const Report& report, const AppliedSet& applied,
                                      std::multiset<WarningKey> allowed) {
  const std::multiset<WarningKey> copied = allowed;
  std::vector<std::string> left;
  size_t pin = 0;
  const auto take = [&](const WarningKey& key) {
    if (std::get<0>(key) == kInserted) {
      const int of = applied.copyOf[pin];
      return of != kInserted && copied.count({of, std::get<1>(key), std::get<2>(key)}) > 0;
    }
    const auto found = allowed.find(key);
    if (found == allowed.end()) return false;
    allowed.erase(found);
    return true;
  };
  for (const RuleReport& r : report.rules) {
    pin = static_cast<size_t>(r.number - 1);
    const int from = applied.origin[pin];
    const std::string rule = "Rule " + std::to_string(r.number) + ": ";
    if (r.inert && !take({from, kInertTrap, 0}))
      left.push_back(rule + "does nothing: " + r.whyInert);
    for (const Warning& w : r.warnings) {
      if (take({from, static_cast<int>(w.finding), w.field})) continue;
      left.push_back(rule + (w.field > 0 ? "field " + std::to_string(w.field) + ": " : "") +
                     w.text);
    }
  }
  return left;
}

std::vector<int> SameRules(size_t count) {
  std::vector<int> origin(count);
  for (size_t k = 0; k < count; ++k) origin[k] = static_cast<int>(k);
  return origin;
}

AppliedSet Unchanged(const std::vector<std::string>& texts) {
  return {texts, SameRules(texts.size()), std::vector<int>(texts.size(), kInserted)};
}

// Every set checked, by its pin texts, so that none is checked twice: a set
// reached again (by another remedy, in a later round, or as the set a round
// moves to) costs a lookup. `budget`, where given, is how many sets may still
// be checked; a set beyond it is not checked and so never offered.
class CheckedSets {
 public:
  CheckedSets(const std::vector<mapper::MappingRule>& before, std::optional<int> budget,
              CutRuleTexts cut = {})
      : m_before(before), m_budget(budget), m_cut(std::move(cut)) {}

  // The report of a set whose check is already paid for (the set advised on).
  void Know(const std::vector<std::string>& texts, Report report) {
    m_reports.emplace(texts, std::move(report));
  }
  const Report* Find(const std::vector<std::string>& texts) const {
    const auto found = m_reports.find(texts);
    return found == m_reports.end() ? nullptr : &found->second;
  }
  const Report* Check(const std::vector<std::string>& texts) {
    if (const Report* known = Find(texts)) return known;
    if (m_budget && *m_budget <= 0) return nullptr;
    if (m_budget) --*m_budget;
    ++m_checks;
    return &m_reports.emplace(texts, CheckRules(texts, m_before, m_cut)).first->second;
  }
  int Checks() const { return m_checks; }
  bool Spent() const { return m_budget && *m_budget <= 0; }

 private:
  std::vector<mapper::MappingRule> m_before;
  std::optional<int> m_budget;
  CutRuleTexts m_cut;
  int m_checks = 0;
  std::map<std::vector<std::string>, Report> m_reports;
};

// The remedies tried on one set: each applied to its pins and the result checked.
class Trials {
 public:
  Trials(const std::vector<std::string>& texts, CheckedSets& checked)
      : m_texts(texts), m_checked(checked) {}

  struct Trial {
    AppliedSet applied;
    const Report* report;
  };
  // Nothing when the remedy cannot be applied, or its set is past the budget.
  std::optional<Trial> Try(const Remedy& remedy) {
    std::optional<AppliedSet> applied = Apply(m_texts, remedy);
    if (!applied) return std::nullopt;
    const Report* report = m_checked.Check(applied->texts);
    if (!report) return std::nullopt;
    return Trial{std::move(*applied), report};
  }

 private:
  std::vector<std::string> m_texts;
  CheckedSets& m_checked;
};

struct Judged {
  Advice advice;
  size_t warned = 0;  // warnings and inert rules of the whole set
};

// Notes that would hang where none did: one warning a rule and field tells
// one example, so a change can move a hang to other keys behind the same
// words. Empty when every place that hangs in `tried` hung before.
std::string NewHangs(const Report& before, const Report& tried) {
  int count = 0;
  size_t first = 0;
  const std::vector<NoteFinding>& notes = tried.analysis.notes;
  for (size_t place = 0; place < notes.size() && place < before.analysis.notes.size(); ++place) {
    if (!notes[place].Hangs() || before.analysis.notes[place].Hangs()) continue;
    if (count++ == 0) first = place;
  }
  if (count == 0) return "";
  std::string words = "notes would hang on " + std::to_string(count) +
                      (count == 1 ? " key" : " keys") + " where none did, from channel ";
  words += std::to_string(first / 128 + 1);
  words += ", note ";
  words += std::to_string(first % 128);
  return words;
}

// The first remedy whose set holds no warning beyond those of the present
// set but `w`, else the one with the fewest beyond them.
std::optional<Judged> Judge(const Report& report, int rule, const Warning& w, Trials& trials) {
  std::multiset<WarningKey> allowed =
      KeysOf(report, SameRules(static_cast<size_t>(mapper::kRuleCount)));
  const auto warned = allowed.find({rule, static_cast<int>(w.finding), w.field});
  if (warned != allowed.end()) allowed.erase(warned);
  std::optional<Judged> nearest;
  size_t nearestLeft = 0;
  for (size_t i = 0; i < w.remedies.size() && i < kMostRemedies; ++i) {
    const std::optional<Trials::Trial> trial = trials.Try(w.remedies[i]);
    if (!trial) continue;
    std::vector<std::string> left = WarnedBeyond(*trial->report, trial->applied, allowed);
    if (const std::string hangs = NewHangs(report, *trial->report); !hangs.empty())
      left.push_back(hangs);
    if (nearest && left.size() >= nearestLeft) continue;
    Judged judged;
    judged.advice.set = trial->applied.texts;
    judged.advice.clean = left.empty();
    for (const std::string& line : left) {
      judged.advice.cost += judged.advice.cost.empty() ? "" : "; ";
      judged.advice.cost += line;
    }
    judged.warned = KeysOf(*trial->report, trial->applied.origin).size();
    nearest = std::move(judged);
    nearestLeft = left.size();
    if (left.empty()) break;
  }
  return nearest;
}

size_t WarnedCount(const Report& report) {
  return KeysOf(report, SameRules(static_cast<size_t>(mapper::kRuleCount))).size();
}

// Whether rules rewritten in their pins only mend: fewer warnings than
// `before`, none that it did not have at the same rule, and no note hanging
// where none hung.
bool OnlyMends(const Report& rewritten, const Report& before) {
  const std::vector<int> same = SameRules(static_cast<size_t>(mapper::kRuleCount));
  const std::multiset<WarningKey> now = KeysOf(rewritten, same);
  const std::multiset<WarningKey> then = KeysOf(before, same);
  return now.size() < then.size() &&
         std::includes(then.begin(), then.end(), now.begin(), now.end()) &&
         NewHangs(before, rewritten).empty();
}

}  // namespace

std::optional<std::vector<std::string>> ApplyRemedy(const std::vector<std::string>& texts,
                                                    const Remedy& remedy) {
  std::optional<AppliedSet> applied = Apply(texts, remedy);
  if (!applied) return std::nullopt;
  return std::move(applied->texts);
}

std::string WithFields(const std::string& text,
                       const std::vector<std::pair<int, std::string>>& fields) {
  const std::vector<FieldSpan> spans = ModuleFieldSpans(text);
  std::vector<std::pair<int, std::string>> latestFirst = fields;
  std::sort(latestFirst.begin(), latestFirst.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string result = text;
  for (const auto& [field, value] : latestFirst) {
    if (field < 1 || field > static_cast<int>(spans.size())) continue;
    const FieldSpan& span = spans[static_cast<size_t>(field - 1)];
    result.replace(span.offset, span.length, value);
  }
  return result;
}

std::string FirstFields(const std::string& text, int count) {
  const std::vector<FieldSpan> spans = ModuleFieldSpans(text);
  if (count <= 0) return "";
  if (count >= static_cast<int>(spans.size())) return text;
  const FieldSpan& last = spans[static_cast<size_t>(count - 1)];
  return text.substr(0, last.offset + last.length);
}

std::string WithoutField(const std::string& text, int field) {
  const std::vector<FieldSpan> spans = ModuleFieldSpans(text);
  if (field < 1 || field > static_cast<int>(spans.size())) return text;
  const FieldSpan& span = spans[static_cast<size_t>(field - 1)];
  const size_t start = field == 1 ? span.offset
                                  : spans[static_cast<size_t>(field - 2)].offset +
                                        spans[static_cast<size_t>(field - 2)].length;
  const size_t end = field == 1 && spans.size() > 1 ? spans[1].offset : span.offset + span.length;
  return text.substr(0, start) + text.substr(end);
}

Remedy MoveAbove(const std::vector<std::string>& texts, int rule, int above) {
  const auto text = [&](int k) { return texts[static_cast<size_t>(k)]; };
  return {{above, {text(rule), text(above)}}, {rule, {}}};
}

void AdviseReport(Report& report, const std::vector<std::string>& texts,
                  const std::vector<mapper::MappingRule>& before) {
  CheckedSets checked(before, std::nullopt);
  Trials trials(texts, checked);
  for (RuleReport& r : report.rules) {
    for (Warning& w : r.warnings) {
      if (w.remedies.empty()) continue;
      std::optional<Judged> judged = Judge(report, r.number - 1, w, trials);
      if (judged) w.advice = std::move(judged->advice);
    }
  }
}

std::optional<Advice> AdviseWarning(const Report& report, const std::vector<std::string>& texts,
                                    const std::vector<mapper::MappingRule>& before, int rule,
                                    size_t warning) {
  for (const RuleReport& r : report.rules) {
    if (r.number != rule || warning >= r.warnings.size()) continue;
    CheckedSets checked(before, std::nullopt);
    Trials trials(texts, checked);
    std::optional<Judged> judged = Judge(report, rule - 1, r.warnings[warning], trials);
    if (judged) return std::move(judged->advice);
  }
  return std::nullopt;
}

Report CheckAndAdvise(const std::vector<std::string>& texts,
                      const std::vector<mapper::MappingRule>& before) {
  Report report = CheckRules(texts, before);
  AdviseReport(report, texts, before);
  return report;
}

std::vector<ChangedPin> ChangedPins(const std::vector<std::string>& texts,
                                    const std::vector<std::string>& set) {
  std::vector<ChangedPin> changed;
  const std::string empty;
  for (size_t k = 0; k < std::max(texts.size(), set.size()); ++k) {
    // Compared where they stand: a rule may be as long as a file.
    const std::string& from = k < texts.size() ? texts[k] : empty;
    const std::string& to = k < set.size() ? set[k] : empty;
    if (from != to) changed.push_back({static_cast<int>(k), from, to});
  }
  return changed;
}

FixedSet FixRules(const std::vector<std::string>& texts) {
  // A round takes a clean advice (its warning gone, none new) or else the
  // set that leaves the fewest warnings, as long as it leaves no more than
  // now: a step that trades one warning for another may lead on to a clean
  // set (a velocity written where there was none, then the Note Off that the
  // sounding notes now need). Never a set seen before, at most kMostRounds
  // rounds and kMostFixChecks checks of sets tried; the set a round moves to
  // was checked as it was tried. The set printed is the last one reached by
  // clean advice alone, or one with fewer warnings in all than that.
  //
  // A text longer than the checker reads is carried as what it keeps of it,
  // so that no set tried copies or compares more, and given back whole in
  // the set printed: no remedy changes such a text (the module clears it).
  CutRuleTexts cut;
  std::vector<std::string> set;
  for (const std::string& text : texts) {
    const size_t length = RuleTextLength(text);
    set.push_back(KeptRuleText(text, length));
    if (set.back().size() < length) cut.emplace(set.back(), length);
  }
  const std::vector<std::string> given = set;  // as kept, pin by pin
  CheckedSets checked({}, kMostFixChecks, cut);
  checked.Know(set, CheckRules(set, {}, cut));
  const Report* report = checked.Find(set);
  std::vector<std::string> kept = set;
  const Report* keptReport = report;
  bool atKept = true;  // the set is the one kept
  std::set<std::vector<std::string>> seen = {set};
  for (int round = 0; round < kMostRounds && !checked.Spent() && !report->Clean(); ++round) {
    const size_t warned = WarnedCount(*report);
    Trials trials(set, checked);
    std::optional<Judged> best;
    const auto consider = [&](Judged judged) {
      if (seen.count(judged.advice.set) > 0) return;
      const bool better =
          !best || (judged.advice.clean && !best->advice.clean) ||
          (judged.advice.clean == best->advice.clean && judged.warned < best->warned);
      if (better) best = std::move(judged);
    };
    // Rules written alike need the same change at once (a Note On rule and
    // its Note Off rule): first every rule's first change of its own,
    // together, which ends the round where it only mends: one check then does
    // what would take a round a rule.
    Remedy together;
    for (const RuleReport& r : report->rules) {
      for (const Warning& w : r.warnings) {
        if (w.remedies.empty() || w.remedies[0].size() != 1) continue;
        const RuleChange& change = w.remedies[0][0];
        if (change.rule != r.number - 1 || change.texts.size() != 1) continue;
        together.push_back(change);
        break;
      }
    }
    if (together.size() > 1) {
      if (const std::optional<Trials::Trial> trial = trials.Try(together)) {
        Judged judged;
        judged.advice.set = trial->applied.texts;
        judged.advice.clean = OnlyMends(*trial->report, *report);
        judged.warned = WarnedCount(*trial->report);
        consider(std::move(judged));
      }
    }
    for (const RuleReport& r : report->rules) {
      for (const Warning& w : r.warnings) {
        if (w.remedies.empty() || (best && best->advice.clean)) continue;
        if (std::optional<Judged> judged = Judge(*report, r.number - 1, w, trials))
          consider(std::move(*judged));
      }
    }
    if (!best || (!best->advice.clean && best->warned > warned)) break;
    set = best->advice.set;
    seen.insert(set);
    report = checked.Find(set);
    atKept = (atKept && best->advice.clean) || report->Clean() ||
             WarnedCount(*report) < WarnedCount(*keptReport);
    if (atKept) {
      kept = set;
      keptReport = report;
    }
  }
  FixedSet fixed;
  for (std::string& text : kept) {
    if (cut.count(text) == 0) continue;
    text = texts[static_cast<size_t>(std::find(given.begin(), given.end(), text) - given.begin())];
  }
  fixed.set = kept;
  fixed.clean = keptReport->Clean();
  fixed.left = WarnedBeyond(*keptReport, Unchanged(kept), {});
  fixed.checks = 1 + checked.Checks();
  return fixed;
}

}  // namespace rulecheck
