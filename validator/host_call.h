// One call the validator makes into a module instance, as data, so that a run
// can be recorded, replayed and shrunk to the shortest sequence that shows a finding.
#pragma once

#include <cstdint>
#include <string>

namespace validator {

enum class CallKind : uint8_t {
  kRecreate,  // close the instance (if alive) and make a new one through `main`
  kOpen,
  kSampleRate,   // f
  kBlockSize,    // a
  kQuery,        // opcode a (4, 5, 6 or 9), index b
  kPinUpdate,    // pin a, status b, value c, at clock + delta
  kText,         // text pin a, status b, text, at clock + delta
  kMidi,         // message a, value b, at clock + delta
  kDeferred,     // a deferred call at clock + delta
  kUnknownKind,  // event kind a at clock + delta
  kResume,       // the host's clock jumps by delta first
  kProcess,      // frames a, buffer offset b, audio pattern c, under controlWord
  kFault,        // a host fault that carries itself: row `fault` of HostFaults(), with a, b, c
};

struct HostCall {
  CallKind kind = CallKind::kOpen;
  int32_t instance = 0;
  int64_t delta = 0;  // event time relative to the module's clock; Resume: the clock jump
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
  float f = 0.0f;
  std::string text;
  // Process calls: the x87 control word the host's thread runs the call under
  // (0x027D unmasks the denormal exception, 0x0240 every one); 0 for the run's own.
  uint16_t controlWord = 0;
  int32_t failAllocation =
      0;              // fault runs: the n-th allocation during this call fails (1-based; 0: none)
  uint8_t fault = 0;  // kFault: its row in the table of host faults
};

// One line, e.g. "#1 midi at clock+12: 90 3C 64 00 (value 0)".
std::string Describe(const HostCall& call);

}  // namespace validator
