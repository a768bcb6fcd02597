/*
 * Turns one recorded call into a single line of text for reading back a sequence. Each line starts
 * with the instance number, then names the failing allocation if there is one, then gives the
 * fields that matter to the call's kind. Calls of kind kFault have no wording here: their row in
 * HostFaults() supplies it.
 */
#include "validator/host_call.h"

#include <cstdio>

#include "host/midi_hex.h"
#include "validator/host_faults.h"

namespace validator {
namespace {

std::string ControlWordText(uint16_t word) {
  // Four hex digits are the most a 16-bit word needs, so "0x027D" and its terminator take 7 of the
  // 8 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

std::string At(int64_t delta) {
  // The plus flag keeps the sign on zero and positive deltas: 12 gives "clock+12", 0 gives
  // "clock+0" and -5 gives "clock-5".
  char text[40];
  std::snprintf(text, sizeof text, "clock%+lld", static_cast<long long>(delta));
  return text;
}

}  // namespace

std::string Describe(const HostCall& call) {
  std::string line = "#" + std::to_string(call.instance) + " ";
  if (call.failAllocation > 0)
    line += "[allocation " + std::to_string(call.failAllocation) + " of this call fails] ";
  switch (call.kind) {
    case CallKind::kRecreate:
      return line + "new instance: pins " + std::to_string(call.a) + ", host clock " +
             std::to_string(call.delta);
    case CallKind::kOpen:
      return line + "open";
    case CallKind::kSampleRate:
      return line + "sample rate " + std::to_string(call.f);
    case CallKind::kBlockSize:
      return line + "block size " + std::to_string(call.a);
    case CallKind::kQuery:
      return line + "opcode " + std::to_string(call.a) + " index " + std::to_string(call.b);
    case CallKind::kPinUpdate:
      return line + "pin " + std::to_string(call.a) + " at " + At(call.delta) + ": status " +
             std::to_string(call.b) + " value " + std::to_string(call.c);
    case CallKind::kText:
      return line + "text pin " + std::to_string(call.a) + " at " + At(call.delta) + ": status " +
             std::to_string(call.b) + " \"" + call.text + "\"";
    case CallKind::kMidi:
      return line + "midi at " + At(call.delta) + ": " + sehost::MidiHex(call.a) + " (value " +
             std::to_string(call.b) + ")";
    case CallKind::kDeferred:
      return line + "deferred call at " + At(call.delta);
    case CallKind::kUnknownKind:
      return line + "event of kind " + std::to_string(call.a) + " at " + At(call.delta);
    case CallKind::kResume:
      return line + "resume after the host clock moved " + std::to_string(call.delta);
    case CallKind::kProcess:
      return line + "process " + std::to_string(call.a) + " frames at offset " +
             std::to_string(call.b) + " (audio pattern " + std::to_string(call.c) + ")" +
             (call.controlWord ? " under x87 control word " + ControlWordText(call.controlWord)
                               : "");
    case CallKind::kFault:
      // The row number must be one that BrokenCall stored, and that row must have a describe
      // function; the rows that make kFault calls do.
      return line + HostFaults()[call.fault].describe(call);
  }
  // Reached only by a kind outside the enum, since each enumerator returns above.
  return line + "?";
}

}  // namespace validator
