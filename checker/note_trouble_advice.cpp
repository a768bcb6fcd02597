// The findings of the note search, each with the rule and the field to
// change: why a Note Off sounds a note, or why none ends it.
#include <bit>

#include "checker/note_search.h"
#include "mapper/data_range.h"

namespace rulecheck::note_search {

namespace {

// What one message leaves at each place, from what the module sends for it.
NoteEvents EventsOf(const Outcome& out) {
  NoteEvents events;
  for (int i = 0; i < out.sentCount; ++i) AddNoteEvent(events, out.sent[i], out.sender[i]);
  return events;
}

std::vector<PackedMidi> SentList(const Outcome& out) {
  return std::vector<PackedMidi>(out.sent.begin(), out.sent.begin() + out.sentCount);
}

int MarkField(const mapper::MappingRule& rule, char mark) {
  return rule.routeMark1 == mark ? 14 : rule.routeMark2 == mark ? 15 : 0;
}

// The first of the rule's four tests that the message fails, as its field; 0 when it passes them
// all.
int FailingField(const mapper::MappingRule& r, const ChannelMessage& m) {
  if (r.inType != m.type && r.inType != kWildcard) return 2;
  if (r.inChannel != m.channel && r.inChannel != kWildcard) return 1;
  if (!mapper::InDataRange(m.data1, r.inData1Low, r.inData1High))
    return r.inData1Low != kWildcard && m.data1 < r.inData1Low ? 3 : 4;
  if (!mapper::InDataRange(m.data2, r.inData2Low, r.inData2High))
    return r.inData2Low != kWildcard && m.data2 < r.inData2Low ? 5 : 6;
  return 0;
}

// Whether `sent` ends a note at `place`: a Note Off, or a Note On with velocity 0.
bool EndsAt(PackedMidi sent, int place) {
  const std::optional<SentNote> note = NoteEventOf(sent);
  return note && note->effect == Effect::Ends && note->place == place;
}

}  // namespace

NoteFinding& TroubleFinder::Take(int place) {
  --m_freeOnChannel[place / kDataValues];
  return m_found[place];
}

void TroubleFinder::RecordNeverEnded(const FirstStart& start, int place) {
  NoteFinding& f = Take(place);
  f.trouble = NoteTrouble::NeverEnded;
  f.rule = start.sender;
  // A Note On status comes from the type sent, or from a channel beyond 16 added to another type.
  f.field = m_table.Rule(start.sender).outType == mapper::kTypeNoteOn ? 9 : 8;
  f.example = Packed(start.message);
  f.exampleSends = SentList(m_table.Play(start.message));
}

void TroubleFinder::RecordSounding(const ChannelMessage& off, const Outcome& out, int place,
                                   int sender) {
  NoteFinding& f = Take(place);
  f.trouble = NoteTrouble::NoteOffSounds;
  f.rule = sender;
  f.example = Packed(off);
  f.exampleSends = SentList(out);
  const mapper::MappingRule& r = m_table.Rule(sender);
  if (off.type == mapper::kTypeNoteOff) {
    f.field = r.outType == mapper::kTypeNoteOn ? 9 : 8;
  } else if (mapper::HasMark(r, mapper::kRouteFirstToSecond)) {
    f.field = MarkField(r, mapper::kRouteFirstToSecond);  // the velocity sent is the note
  } else if (r.outData2Low != kWildcard && r.outData2High != kWildcard) {
    f.field = 12;  // the output velocity range lifts 0
  } else {
    f.field = 0;
  }
}

void TroubleFinder::RecordMissing(int channel, int note, const Started& s,
                                  const ChannelMessage& off, const Outcome& offOut) {
  NoteFinding& f = Take(s.place);
  const ChannelMessage on{0x90, channel, note, s.velocity};
  const Outcome onOut = m_table.Play(on);
  const NoteEvents onEvents = EventsOf(onOut);
  const int sender = onEvents.sender[onEvents.Find(s.place)];
  f.trouble = NoteTrouble::NoteOffMissing;
  f.example = Packed(on);
  f.exampleSends = SentList(onOut);
  f.ending = Packed(off);
  f.endingSends = SentList(offOut);
  Blame(f, on, sender, off, offOut, s.place);
}

// Why an incoming Note Off form does not end the note, in the order a user
// would look: a choice by velocity, which no Note Off can follow; a rule that
// stops the Note Off first; a Note Off rule that misses this form; a Note On
// rule with no Note Off rule at all.
void TroubleFinder::Blame(NoteFinding& f, const ChannelMessage& on, int sender,
                          const ChannelMessage& off, const Outcome& offOut, int place) {
  const int notStarting = DecisionAt(on.channel, on.data1, place).notStarting;
  if (notStarting >= 0) {
    const ChannelMessage other{on.type, on.channel, on.data1, kVelocities[notStarting]};
    f.other = Packed(other);
    f.otherSends = SentList(m_table.Play(other));
    for (int k = 0; k < m_table.Tried(); ++k) {
      if (m_table.Catches(k, on) == m_table.Catches(k, other)) continue;
      f.rule = k;
      f.field = FailingField(m_table.Rule(k), m_table.Catches(k, on) ? other : on);
      return;
    }
    // The same rules fire on both: the note sent is made from the velocity.
    f.rule = sender;
    f.field = MarkField(m_table.Rule(sender), mapper::kRouteSecondToFirst);
    return;
  }
  const int stopper = offOut.passes ? -1 : 15 - std::countl_zero(offOut.fired);
  // A Note On with velocity 0 missed by the rule that moves the Note On: that rule's velocity
  // range.
  if (sender >= 0 && off.type == mapper::kTypeNoteOn && stopper < 0) {
    const int field = FailingField(m_table.Rule(sender), off);
    if (field == 5 || field == 6) {
      f.rule = sender;
      f.field = field;
      return;
    }
  }
  const int ender = EnderOfOtherForm(off, place);
  const mapper::MappingRule* stopping = stopper >= 0 ? &m_table.Rule(stopper) : nullptr;
  // A stopping rule is to blame when it drops or changes the Note Off, or
  // hides the rule that would end the note; one that sends the Note Off on
  // as it came is no worse than passing it.
  const bool changes = stopping && (stopping->outType == mapper::kTypeDiscard ||
                                    m_table.Rewrite(stopper, off) != Packed(off));
  const bool hides = ender >= 0 && ender > stopper && m_table.Catches(ender, off);
  // A stopping rule that tests for the Note Off's own type was written to
  // follow the Note On, even when what it sends is the Note Off unchanged.
  const bool meant = stopping && stopping->inType == off.type;
  const int hidden = stopping ? HiddenEnder(stopper, off, place) : -1;
  if (stopping && stopper != sender && (changes || hides || meant || hidden >= 0)) {
    const mapper::MappingRule& r = *stopping;
    f.rule = stopper;
    if (hidden >= 0) {
      f.hiddenEnder = hidden;
      f.field = 0;  // what it catches, or its place among the rules
      return;
    }
    const auto sent = static_cast<uint32_t>(m_table.Rewrite(stopper, off));
    if (r.outType == mapper::kTypeDiscard) {
      f.field = 9;
    } else if (sender < 0 && changes) {
      // The note is the incoming Note On passed on. After a rule with y it
      // went on beside its copy, so the Note Off must go on as well; with no
      // rule fired, this rule catches Note Offs whose Note Ons no rule moves.
      const bool copied = m_table.Play(on).fired != 0;
      f.field = copied ? 7 : r.inChannel == kWildcard ? 1 : 3;
    } else if (static_cast<int>(sent & 0x0F) != place / kDataValues) {
      f.field = 8;
    } else if (mapper::HasMark(r, mapper::kRouteSecondToFirst)) {
      f.field = MarkField(r, mapper::kRouteSecondToFirst);
    } else if (r.outData1Low != kWildcard && r.outData1High != kWildcard) {
      f.field = 10;
    } else {
      f.field = 0;
    }
    return;
  }
  // A rule meant for this kind of Note Off (its type test holds) that misses
  // it by channel, note or velocity is the one to widen.
  for (int k = 0; k < m_table.Tried(); ++k) {
    const int field = FailingField(m_table.Rule(k), off);
    if (k == sender || field == 0 || field == 2) continue;
    // Only a rule that, widened, would send the Note Off where the note sounds.
    if (m_table.Rule(k).outType == mapper::kTypeDiscard || !EndsAt(m_table.Rewrite(k, off), place))
      continue;
    f.rule = k;
    f.field = field;
    return;
  }
  if (ender >= 0 && !m_table.Catches(ender, off)) {
    f.rule = ender;
    f.field = FailingField(m_table.Rule(ender), off);
    return;
  }
  if (sender >= 0) {
    const mapper::MappingRule& r = m_table.Rule(sender);
    f.rule = sender;
    f.field = FailingField(r, off);
    if (f.field == 0) f.field = MarkField(r, mapper::kRouteSecondToFirst);
    return;
  }
  f.rule = stopper >= 0 ? stopper : 0;
  f.field = 0;
}

// A rule after `stopper` that catches `off` and would end the note at
// `place` with what it sends, had `stopper` not stopped it first; -1 for none.
int TroubleFinder::HiddenEnder(int stopper, const ChannelMessage& off, int place) const {
  for (int k = stopper + 1; k < m_table.Tried(); ++k) {
    if (m_table.Rule(k).outType == mapper::kTypeDiscard || !m_table.Catches(k, off)) continue;
    if (EndsAt(m_table.Rewrite(k, off), place)) return k;
  }
  return -1;
}

// The rule that ends the note at `place` for another Note Off form of the
// same key (-1 for the incoming message passed on), or kNobody.
int TroubleFinder::EnderOfOtherForm(const ChannelMessage& off, int place) {
  const Decision& d = DecisionAt(off.channel, off.data1, place);
  for (int e = 0; e < 2 && d.endingForm[e] >= 0; ++e) {
    const NoteOffForm form = kNoteOffForms[d.endingForm[e]];
    if (form.type == off.type && form.velocity == off.data2) continue;
    return d.ender[e];
  }
  return kNobody;
}

}  // namespace rulecheck::note_search
