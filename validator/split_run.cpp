/*
 * Draws a random stream of events from a seed, plays it to a new module instance in one block and
 * to another in several, and compares what they send. SplitRun leads: MakeStream draws, Play feeds
 * a host and collects the messages, and where they differ Shrink cuts the stream down before
 * Describe prints it. Both plays read the same Stream, so just the block bounds, the buffer
 * offsets and the moment events are handed over can differ.
 */
#include "validator/split_run.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "cvcontroller/converter_module.h"
#include "host/host.h"
#include "mapper/mapper_module.h"
#include "se_sdk/se_midi.h"
#include "validator/choices.h"
#include "validator/host_floats.h"
#include "validator/rule_texts.h"

namespace validator {
namespace {

// The converter's audio inputs.
constexpr int32_t kAudioPins[] = {cvcontroller::kGate, cvcontroller::kControllerCV,
                                  cvcontroller::kValueCV};

struct StreamEvent {
  uint32_t at = 0;  // samples after the stream's start
  bool isMidi = false;
  int32_t pin = 0;
  int32_t status = 0;
  int32_t value = 0;    // pin update: its value; MIDI: the message
  std::string text;     // mapper rule pins
  bool sets[3] = {};    // converter: which audio inputs change at this event
  float audio[3] = {};  // and to what
};

struct Stream {
  bool converter = false;
  uint32_t clock = 0;
  uint32_t span = 1;
  int32_t hostPins = 0;
  bool addAhead = true;  // all events before the first block, or each before its own block
  float initialAudio[3] = {};
  std::vector<StreamEvent> events;  // in the order they are added
  std::vector<uint32_t> cuts;       // block boundaries inside the span, ascending
  // One entry more than cuts, since n cuts make n + 1 blocks. Play indexes it by block, so the two
  // lists have to change together.
  std::vector<int32_t> offsets;     // buffer offset of each cut block
};

float Sample(Choices& choices) {
  if (choices.OneIn(3)) return static_cast<float>(choices.Between(-1000, 2000)) / 1000.0f;
  return kHostFloats[choices.Below(kHostFloatCount)].value;
}

Stream MakeStream(bool converter, uint64_t seed) {
  SeededChoices choices(seed);
  Stream s;
  s.converter = converter;
  // At most 0x7FFFFFFF plus a span of at most 20000 stays below 2^32, so times can pass the signed
  // range but do not wrap to 0.
  s.clock = choices.OneIn(3) ? 0 : static_cast<uint32_t>(choices.Between(0, 0x7FFFFFFF));
  s.span = static_cast<uint32_t>(choices.Between(1, converter ? 4096 : 20000));
  s.hostPins = static_cast<int32_t>(choices.Below(16));
  s.addAhead = choices.OneIn(2);
  for (float& a : s.initialAudio) a = Sample(choices);
  const int events = static_cast<int>(choices.Below(60));
  for (int i = 0; i < events; ++i) {
    StreamEvent e;
    e.at = choices.OneIn(8) ? 0 : choices.Below(s.span);
    if (converter) {
      e.pin = static_cast<int32_t>(choices.Below(cvcontroller::kPinCount));
      e.status = static_cast<int32_t>(choices.Below(3));
      e.value = static_cast<int32_t>(
          choices.OneIn(10) ? choices.Any32()
                            : choices.Below(e.pin == cvcontroller::kController ? 128 : 16));
      for (int k = 0; k < 3; ++k) {
        e.sets[k] = choices.OneIn(2);
        e.audio[k] = Sample(choices);
      }
    } else if (choices.OneIn(4)) {
      e.pin = mapper::kFirstRulePin + static_cast<int32_t>(choices.Below(mapper::kRuleCount));
      e.status = static_cast<int32_t>(choices.Below(3));
      e.text = RuleText(choices);
    } else {
      e.isMidi = true;
      const uint32_t status = choices.OneIn(4) ? choices.Below(256) : 0x80 + choices.Below(0x80);
      e.value = SePackMidi(status, static_cast<int32_t>(choices.Below(256)),
                           static_cast<int32_t>(choices.Below(256)));
    }
    s.events.push_back(e);
  }
  const int cuts = static_cast<int>(choices.Below(40));
  // Cuts lie in 1 to span - 1, so none falls on an end: with span 5, Below(4) gives 0 to 3 and the
  // cut is at 1 to 4. A span of 1 has no room for one.
  for (int i = 0; i < cuts && s.span > 1; ++i) s.cuts.push_back(1 + choices.Below(s.span - 1));
  std::sort(s.cuts.begin(), s.cuts.end());
  // A doubled cut would make a block of no samples. unique drops equal neighbours only, hence the
  // sort first.
  s.cuts.erase(std::unique(s.cuts.begin(), s.cuts.end()), s.cuts.end());
  for (size_t i = 0; i <= s.cuts.size(); ++i)
    s.offsets.push_back(static_cast<int32_t>(choices.Below(4097)));
  return s;
}

// The audio inputs, sample by sample: each event's values hold until the next
// event that sets them.
std::vector<std::vector<float>> Signals(const Stream& s) {
  std::vector<std::vector<float>> signals(3, std::vector<float>(s.span));
  std::vector<StreamEvent> byTime = s.events;
  // Stable, so of two events at one sample the one added later is applied last and its value
  // holds.
  std::stable_sort(byTime.begin(), byTime.end(),
                   [](const auto& x, const auto& y) { return x.at < y.at; });
  float current[3] = {s.initialAudio[0], s.initialAudio[1], s.initialAudio[2]};
  size_t next = 0;
  // With a start value of 0.2 and an event at 5 that sets 0.7, samples 0 to 4 hold 0.2 and those
  // from 5 on hold 0.7. An event at 0 replaces the start value before a sample is written.
  for (uint32_t t = 0; t < s.span; ++t) {
    for (; next < byTime.size() && byTime[next].at == t; ++next) {
      for (int k = 0; k < 3; ++k) {
        if (byTime[next].sets[k]) current[k] = byTime[next].audio[k];
      }
    }
    for (int k = 0; k < 3; ++k) signals[static_cast<size_t>(k)][t] = current[k];
  }
  return signals;
}

std::vector<sehost::SentMidi> Play(const ModuleKind& kind, const Stream& s, bool cut,
                                   uint64_t& hostCalls) {
  sehost::Host host(kind.entry);
  host.SetMaxFrames(8192);
  host.SetPinCount(s.hostPins);
  host.SetClock(s.clock);
  host.Open();
  const auto signals = s.converter ? Signals(s) : std::vector<std::vector<float>>{};
  auto add = [&](const StreamEvent& e) {
    ++hostCalls;
    const uint32_t time = s.clock + e.at;
    if (e.isMidi) {
      host.Midi(time, e.value);
    } else if (!s.converter) {
      host.Text(time, e.pin, e.text, e.status);
    } else {
      host.PinUpdate(time, e.pin, e.status, e.value);
    }
  };
  if (s.addAhead) {
    for (const auto& e : s.events) add(e);
  }
  std::vector<uint32_t> bounds = {0};
  if (cut) bounds.insert(bounds.end(), s.cuts.begin(), s.cuts.end());
  bounds.push_back(s.span);
  for (size_t b = 0; b + 1 < bounds.size(); ++b) {
    const uint32_t from = bounds[b];
    const uint32_t to = bounds[b + 1];
    if (!s.addAhead) {
      for (const auto& e : s.events) {
        // Half-open, so an event on a cut goes with the block that starts there and is added once.
        // Events are taken in list order, so two at the same time arrive in the same order in both
        // plays.
        if (e.at >= from && e.at < to) add(e);
      }
    }
    const int32_t offset =
        cut ? std::min(s.offsets[b], static_cast<int32_t>(8192 - (to - from))) : 0;
    if (s.converter) {
      for (int k = 0; k < 3; ++k) {
        auto& buffer = host.Audio(kAudioPins[k]);
        // The samples go where Process is told to start. A converter span is at most 4096, and so
        // is an offset, so the copy ends within 8192 frames.
        std::copy(signals[static_cast<size_t>(k)].begin() + from,
                  signals[static_cast<size_t>(k)].begin() + to, buffer.begin() + offset);
      }
    }
    host.Process(static_cast<int32_t>(to - from), offset);
    ++hostCalls;
  }
  hostCalls += 2;  // open and close
  return host.Sent();
}

std::string Describe(const Stream& s) {
  std::string text = "  start clock " + std::to_string(s.clock) + ", " + std::to_string(s.span) +
                     " samples, host pins " + std::to_string(s.hostPins) +
                     (s.addAhead ? ", events added ahead" : ", events added block by block") + "\n";
  if (s.converter) {
    text += "  audio at the start: " + std::to_string(s.initialAudio[0]) + " " +
            std::to_string(s.initialAudio[1]) + " " + std::to_string(s.initialAudio[2]) + "\n";
  }
  for (const auto& e : s.events) {
    text += "  +" + std::to_string(e.at) + ": ";
    if (e.isMidi) {
      text += "midi " + std::to_string(e.value);
    } else {
      text += "pin " + std::to_string(e.pin) + " status " + std::to_string(e.status) +
              (s.converter ? " value " + std::to_string(e.value) : " \"" + e.text + "\"");
    }
    if (s.converter) {
      text += ", audio";
      for (int k = 0; k < 3; ++k) text += e.sets[k] ? " " + std::to_string(e.audio[k]) : " same";
    }
    text += "\n";
  }
  text += "  cut at";
  for (uint32_t c : s.cuts) text += " +" + std::to_string(c);
  return text + "\n";
}

// Plays the stream afresh both ways. The count is thrown away, so that shrinking does not swell
// the run's host calls.
bool Differs(const ModuleKind& kind, const Stream& s) {
  uint64_t ignored = 0;
  return Play(kind, s, false, ignored) != Play(kind, s, true, ignored);
}

// Drops events and cuts one at a time while the two plays still differ.
Stream Shrink(const ModuleKind& kind, Stream s) {
  // Passes repeat until one removes nothing, since dropping a cut can make an event needless.
  // Dropping any single event or cut from the result would then lose the difference.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < s.events.size(); ++i) {
      Stream candidate = s;
      candidate.events.erase(candidate.events.begin() + static_cast<ptrdiff_t>(i));
      if (Differs(kind, candidate)) {
        s = candidate;
        progress = true;
        // The next event has moved into slot i, so step back to try it too. At 0 the unsigned i
        // wraps around and ++i brings it back to 0.
        --i;
      }
    }
    for (size_t i = 0; i < s.cuts.size(); ++i) {
      Stream candidate = s;
      candidate.cuts.erase(candidate.cuts.begin() + static_cast<ptrdiff_t>(i));
      // Cut i parts blocks i and i + 1, and the joined block takes the later one's offset. Without
      // this erase the blocks after it would play at their neighbours' offsets.
      candidate.offsets.erase(candidate.offsets.begin() + static_cast<ptrdiff_t>(i));
      if (Differs(kind, candidate)) {
        s = candidate;
        progress = true;
        --i;
      }
    }
  }
  return s;
}

}  // namespace

// SplitRun treats a module not named converter as the mapper, so another kind let through here
// would be sent MIDI and rule texts.
bool SplitRunsFor(const ModuleKind& kind) {
  return kind.name == "mapper" || kind.name == "converter";
}

Figures SplitRun(const ModuleKind& kind, uint64_t seed, std::ostream& out) {
  Figures figures;
  figures.runs = 1;
  const Stream stream = MakeStream(kind.name == "converter", seed);
  const auto whole = Play(kind, stream, false, figures.hostCalls);
  const auto cut = Play(kind, stream, true, figures.hostCalls);
  if (whole == cut) return figures;
  ++figures.findings;
  // The shrunk stream may send other messages than the full one, so it is played again for the
  // report. The printed seed rebuilds the full stream.
  const Stream shortest = Shrink(kind, stream);
  uint64_t ignored = 0;
  const auto shortWhole = Play(kind, shortest, false, ignored);
  const auto shortCut = Play(kind, shortest, true, ignored);
  out << "FINDING in " << kind.name << " split run, seed " << seed
      << ": split invariance: " << shortWhole.size() << " messages in one block, "
      << shortCut.size() << " when cut\n";
  // Goes on to the end of the longer list; show gives "-" where the other has run out.
  for (size_t i = 0; i < std::max(shortWhole.size(), shortCut.size()); ++i) {
    auto show = [&](const std::vector<sehost::SentMidi>& sent) {
      return i < sent.size() ? std::to_string(sent[i].time) + ":" + std::to_string(sent[i].message)
                             : std::string("-");
    };
    out << "  message " << i << ": one block " << show(shortWhole) << ", cut " << show(shortCut)
        << "\n";
  }
  out << "shortest stream that shows it:\n" << Describe(shortest);
  return figures;
}

}  // namespace validator
