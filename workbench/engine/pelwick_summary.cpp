/*
 * Reduces a run to the few figures told beside its plot. ValuePeak gathers the highest voltage one
 * sample at a time, CountRepeats compares neighbouring messages, and WriteRunSummary adds both,
 * with the rates, to a JSON object its caller has already begun and will end itself.
 */
#include "workbench/engine/pelwick_summary.h"

#include "cvcontroller/fpu_control.h"

namespace workbench {

void ValuePeak::Consider(float candidate, uint32_t clock) {
  if (!(candidate == candidate)) return;
  // Only a strictly higher sample replaces the peak, so the clock stays at the first of equal
  // samples; the first number is taken whatever its sign.
  if (any && !(candidate > sample)) return;
  any = true;
  sample = candidate;
  time = clock;
  value = cvcontroller::SevenBitValue(candidate);
}

size_t CountRepeats(const std::vector<sehost::SentMidi>& sent) {
  // Starts at the second message, so an empty list gives 0 and three equal messages in a row give
  // 2.
  size_t repeats = 0;
  for (size_t m = 1; m < sent.size(); ++m) {
    if (sent[m].message == sent[m - 1].message) ++repeats;
  }
  return repeats;
}

namespace {

void WritePeak(JsonWriter& json, const char* name, const ValuePeak& peak) {
  json.Key(name);
  if (!peak.any) {
    json.Null();
    return;
  }
  json.BeginObject()
      .Member("sample", double{peak.sample})
      .Member("time", peak.time)
      .Member("value", int64_t{peak.value})
      .EndObject();
}

}  // namespace

void WriteRunSummary(JsonWriter& json, const std::vector<sehost::SentMidi>& sent,
                     uint32_t samplesRun, float sampleRate, int32_t blockSize,
                     const ValuePeak& sentPeak, const ValuePeak& reachedPeak) {
  const double seconds = samplesRun / double{sampleRate};
  json.Member("seconds", seconds)
      .Member("messagesPerSecond", static_cast<double>(sent.size()) / seconds)
      .Member("blocksPerSecond", double{sampleRate} / blockSize)
      .Member("repeats", static_cast<int64_t>(CountRepeats(sent)));
  json.Key("valuePeak").BeginObject();
  WritePeak(json, "sent", sentPeak);
  WritePeak(json, "reached", reachedPeak);
  json.EndObject();
}

}  // namespace workbench
