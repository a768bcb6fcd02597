// What each pair wants of the rules: its messages read with their xx bytes,
// and the Note Offs that the notes it moves want too.
#include <algorithm>

#include "checker/example_sets.h"
#include "checker/midi_text.h"
#include "checker/rule_by_example.h"
#include "se_sdk/se_midi.h"

namespace rulecheck::examples {
namespace {

bool Sounds(const WantedMessage& m) {
  // A velocity of xx counts as sounding, although it also takes in 0.
  return TypeOf(m.status) == mapper::kTypeNoteOn && (m.data[2].from != 0 || m.data[2].value > 0);
}

// The Note Offs of the notes a Note On pair moves, and the keys that stay:
// the Note Off of each key, and a Note On of velocity 0, which ends notes too.
void AddNoteEnds(std::vector<Want>& wants, Effort& effort) {
  // Fixed before the loop, which appends to `wants`: the ends added here must not get ends of
  // their own.
  const size_t typed = wants.size();
  for (size_t i = 0; i < typed; ++i) {
    // A copy, because the push_back below may reallocate `wants` and leave a reference dangling.
    const Want w = wants[i];
    if (TypeOf(w.in.status) != mapper::kTypeNoteOn || !Sounds(w.in)) continue;
    if (!effort.Look(4 * wants.size())) return;
    bool moved = false;
    for (const WantedMessage& s : w.sends) {
      // One sounding send on another channel or key is enough. 90 3C 64 -> 91 3C 64 moves the
      // note; 90 3C 64 -> 90 3C 40 only changes its velocity. Keys compare by the byte they carry
      // first, and by value only where neither is an xx.
      moved =
          moved || (Sounds(s) && (ChannelOf(s.status) != ChannelOf(w.in.status) ||
                                  s.data[1].from != w.in.data[1].from ||
                                  (s.data[1].from == 0 && s.data[1].value != w.in.data[1].value)));
    }
    Want off, zero;
    off.in = w.in;
    off.in.status = mapper::kTypeNoteOff | ChannelOf(w.in.status);
    // Any release velocity is caught, and carried into the Note Offs sent below.
    off.in.data[2] = WantedByte{0, 2};
    zero.in = w.in;
    zero.in.data[2] = WantedByte{0, 0};
    for (Want* end : {&off, &zero}) {
      end->pair = w.pair;
      end->added = true;
      end->reading = w.reading;
      // Where the key is not moved, its ends have no sends and pass, so they count as staying even
      // if the pair itself does not pass.
      end->passes = moved ? w.passes : true;
      if (!moved) continue;
      for (const WantedMessage& s : w.sends) {
        // Only sends that start a note need an end. 90 3C 64 -> 91 3E 64 yields 80 3C xx -> 81 3E
        // xx and 90 3C 00 -> 91 3E 00.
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
      // What a pair says itself wins over an added end. Ends added earlier count as well, but only
      // among readings or among typed pairs, so 90 3C 40 and 90 3C 64 share the Note Off of
      // whichever comes first.
      const bool given = std::any_of(wants.begin(), wants.end(), [&](const Want& u) {
        return (!u.added || u.reading == end->reading) && Overlap(u.in, end->in);
      });
      if (!given) wants.push_back(*end);
    }
  }
}

}  // namespace

WantedMessage Wanted(PackedMidi m, uint8_t any, uint8_t incomingAny) {
  WantedMessage w;
  w.status = SeMidiByte(m, 0);
  for (int b = 1; b <= 2; ++b) {
    w.data[b].value = SeMidiByte(m, b);
    // `b` serves as both index and mask bit. An xx carries the incoming byte in its own place if
    // that is an xx, else the other one: with an xx only in incoming byte 2, an xx sent in byte 1
    // gets `from` 2.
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

std::string PairText(const ExamplePair& pair) {
  const auto shown = [](PackedMidi m, uint8_t any) {
    std::string text = MessageBytes(m);
    for (int b = 1; b <= 2; ++b) {
      // Each byte takes two digits and a space, so byte 1 starts at offset 3 and byte 2 at 6.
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

bool Overlap(const WantedMessage& a, const WantedMessage& b) {
  if (a.status != b.status) return false;
  for (int b2 = 1; b2 <= 2; ++b2) {
    if (a.data[b2].from == 0 && b.data[b2].from == 0 && a.data[b2].value != b.data[b2].value)
      return false;
  }
  return true;
}

Want WantOf(const ExamplePair& pair, int index) {
  Want w;
  w.pair = index;
  w.in = Wanted(pair.in, pair.inAny, pair.inAny);
  for (size_t i = 0; i < pair.out.size(); ++i)
    w.sends.push_back(Wanted(pair.out[i], pair.outAny[i], pair.inAny));
  // Only a final send equal to the input, xx bytes included, turns into `passes`; an earlier one
  // remains a send. A pair that sends just its input ends with no sends and stays, while one with
  // no output drops.
  if (!pair.out.empty() && pair.out.back() == pair.in && pair.outAny.back() == pair.inAny) {
    w.passes = true;
    w.sends.pop_back();
  }
  return w;
}

std::vector<Want> Wants(const std::vector<ExamplePair>& pairs, const std::vector<int>& chosen,
                        const std::vector<ExamplePair>& readings, Effort& effort) {
  std::vector<Want> wants;
  for (const int i : chosen) wants.push_back(WantOf(pairs[static_cast<size_t>(i)], i));
  for (const ExamplePair& r : readings) {
    wants.push_back(WantOf(r, -1));
    wants.back().reading = true;
  }
  AddNoteEnds(wants, effort);
  // Taken before copies are appended, so they are not visited. Appending also keeps the indices
  // that `copyOf` holds valid.
  const size_t all = wants.size();
  effort.Look(all);
  for (size_t i = 0; i < all; ++i) {
    if (!wants[i].Stays() || wants[i].added || wants[i].reading) continue;
    Want copy = wants[i];
    // Sending its own input without passing makes the copy neither stay nor drop, so it can be
    // grouped like a pair that sends.
    copy.sends = {copy.in};
    copy.passes = false;
    copy.copyOf = static_cast<int>(i);
    wants.push_back(copy);
  }
  return wants;
}

std::string WantText(const Want& w, int d1, int d2) {
  return Arrow(Concrete(w.in, d1, d2), Expected(w, d1, d2));
}

}  // namespace rulecheck::examples
