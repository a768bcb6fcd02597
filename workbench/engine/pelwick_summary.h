// What a Pelwick run's messages amount to, for the words beside its plot: how
// many a second, how many repeat the message before byte for byte, and how
// close the value came to the top of its range.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "workbench/engine/json_writer.h"

namespace workbench {

// The highest sample of a voltage at the frames considered, its clock (the
// first where it was reached) and its 7-bit value by the module's conversion.
struct ValuePeak {
  bool any = false;
  float sample = 0.0f;
  uint32_t time = 0;
  int32_t value = 0;

  // Not a number is never the highest: it compares with nothing.
  void Consider(float candidate, uint32_t clock);
};

// Messages that repeat the one sent before them, byte for byte. Pelwick sends
// on any change of the raw voltage, so a voltage that moves by less than a
// 7-bit step between the frames it looks at sends the same bytes again.
size_t CountRepeats(const std::vector<sehost::SentMidi>& sent);

// {"seconds","messagesPerSecond","blocksPerSecond","repeats","valuePeak":{
// "sent":{"sample","time","value"} (the highest Value CV among the messages
// sent),"reached":{...} (the highest Value CV at any sample with the gate open)}}
// as members of the object `json` is writing; a peak of no frame is null.
void WriteRunSummary(JsonWriter& json, const std::vector<sehost::SentMidi>& sent,
                     uint32_t samplesRun, float sampleRate, int32_t blockSize,
                     const ValuePeak& sentPeak, const ValuePeak& reachedPeak);

}  // namespace workbench
