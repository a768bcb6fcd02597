// The words beside Pelwick's plot: its rate, the messages that repeat the one
// before, and why a sine from 0 to 1 may never send 127.
#include <gtest/gtest.h>

#include <string>

#include "workbench/engine/pelwick_run.h"

namespace {

// The member `name` of the run's answer, up to the next member at its level.
std::string Member(const std::string& json, const std::string& name) {
  const size_t from = json.find("\"" + name + "\":");
  if (from == std::string::npos) return "";
  int depth = 0;
  for (size_t at = from; at < json.size(); ++at) {
    const char c = json[at];
    if (c == '{' || c == '[') ++depth;
    if (c == '}' || c == ']') --depth;
    if (depth < 0 || (depth == 0 && c == ',')) return json.substr(from, at - from);
  }
  return json.substr(from);
}

TEST(PelwickSummary, ASlowSineSendsEveryBlockAndRepeatsWhereItTurns) {
  const std::string json = workbench::PelwickJson(
      "blocksize=64\nsamplerate=44100\nlength=44100\ngate=steps 0:1\nvalue=sine 2 0 1\n");
  // One message a block: the raw voltage differs at every block's start.
  EXPECT_EQ(Member(json, "messagesSent"), R"("messagesSent":690)");
  EXPECT_EQ(Member(json, "messagesPerSecond"), R"("messagesPerSecond":690)");
  EXPECT_EQ(Member(json, "blocksPerSecond"), R"("blocksPerSecond":689.0625)");
  // Near the crests and troughs the 7-bit value stays while the voltage moves.
  EXPECT_EQ(Member(json, "repeats"), R"("repeats":210)");
  // The sine touches 1.0 at clock 5512, between the blocks' first frames; the
  // nearest one looked at, 5504, gives 126.
  EXPECT_EQ(Member(json, "valuePeak"),
            R"("valuePeak":{"sent":{"sample":0.99999851,"time":5504,"value":126},)"
            R"("reached":{"sample":1,"time":5512,"value":127}})");
}

TEST(PelwickSummary, ARepeatIsTheSameBytesAgainAndTheClosedGateHidesItsPeak) {
  // 0.5001 is a new voltage with the 7-bit value of 0.5; the gate closes at 128.
  const std::string json = workbench::PelwickJson(
      "blocksize=64\nlength=256\ngate=steps 0:1 128:0\nvalue=values 0.5 0.5001 0.5001 0.9\n");
  EXPECT_EQ(Member(json, "messagesSent"), R"("messagesSent":2)");
  EXPECT_EQ(Member(json, "repeats"), R"("repeats":1)");
  EXPECT_NE(json.find(R"("time":0,"bytes":"B0 01 3F 00","channel":1,"controller":1,)"
                      R"("value":63,"outside":false,"repeat":false})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("time":64,"bytes":"B0 01 3F 00","channel":1,"controller":1,)"
                      R"("value":63,"outside":false,"repeat":true})"),
            std::string::npos);
  EXPECT_EQ(Member(json, "valuePeak"),
            R"("valuePeak":{"sent":{"sample":0.500100017,"time":64,"value":63},)"
            R"("reached":{"sample":0.500100017,"time":64,"value":63}})");
  // With the gate never open nothing is sent and no peak is reached.
  EXPECT_EQ(
      Member(workbench::PelwickJson("length=64\ngate=steps 0:0\nvalue=steps 0:1\n"), "valuePeak"),
      R"("valuePeak":{"sent":null,"reached":null})");
}

}  // namespace
