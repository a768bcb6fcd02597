// The converter given every kind of float a host may pass on (the unusual
// ones of the validator's table: not a number, both infinities, subnormals,
// ±1e30 and -0.0) on each of its audio inputs. Each gives the message the
// 7-bit conversion defines (a product that is not a number or beyond the 32-bit
// range converts to INT32_MIN, whose shifted bits are all lost), never a trap,
// and the host's floating-point control words are the same afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/plugin_entry.h"
#include "host/host.h"
#include "validator/host_floats.h"

namespace {

using cvcontroller::kControllerCV;
using cvcontroller::kGate;
using cvcontroller::kValueCV;
constexpr int32_t kNone = -1;

struct ControlWords {
  uint16_t x87 = 0;
  uint32_t sse = 0;
  bool operator==(const ControlWords&) const = default;
};

ControlWords Current() {
  ControlWords words;
  asm volatile("fnstcw %0" : "=m"(words.x87));
#if defined(__x86_64__) || defined(__SSE__)
  asm volatile("stmxcsr %0" : "=m"(words.sse));
  words.sse &=
      ~0x3Fu;  // the raised-exception flags are state, not control; any comparison may set them
#endif
  return words;
}

void LoadX87(uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// The test's own float work (the rows compare not-a-number values) may leave
// an invalid-operation flag raised. A host that unmasks that exception has
// none pending, or its own next x87 instruction would trap; so neither has
// the host played here.
void ClearX87Flags() { asm volatile("fnclex"); }

struct Row {
  std::string what;
  bool cvMode;
  float gate;
  float controllerCV;
  float valueCV;
  int32_t expected;  // the one message, or kNone
};

// A new converter (controller 1, channel 1) processes one block with these inputs.
int32_t SentFor(const Row& row, uint16_t hostX87) {
  sehost::Host host(&PelwickMain);
  host.Open();
  if (row.cvMode) host.PinUpdate(0, cvcontroller::kSelectMode, kPinStatic, cvcontroller::kCV);
  host.Audio(kGate).assign(host.Audio(kGate).size(), row.gate);
  host.Audio(kControllerCV).assign(host.Audio(kControllerCV).size(), row.controllerCV);
  host.Audio(kValueCV).assign(host.Audio(kValueCV).size(), row.valueCV);
  const ControlWords before = Current();
  ClearX87Flags();
  LoadX87(hostX87);
  host.Process(16);
  const ControlWords after = Current();
  LoadX87(before.x87);
  EXPECT_EQ(after.x87, hostX87) << row.what;
  EXPECT_EQ(after.sse, before.sse) << row.what;
  const auto sent = host.Sent();
  EXPECT_LE(sent.size(), 1u) << row.what;
  return sent.empty() ? kNone : sent.front().message;
}

// Ordinary values just outside the range, then each unusual float on each input.
std::vector<Row> Rows() {
  std::vector<Row> rows = {
      {"value 0.5", false, 1.0f, 0.0f, 0.5f, 0x3F01B0},
      {"value -0.1", false, 1.0f, 0.0f, -0.1f, static_cast<int32_t>(0xFFF401B0u)},
      // Controller CV in CV mode: data1 carries into data2.
      {"controller 2.1", true, 1.0f, 2.1f, 0.5f, 0x400AB0},
      {"controller -0.1", true, 1.0f, -0.1f, 0.5f, 0x3EF4B0},
  };
  for (const validator::HostFloat& f : validator::kHostFloats) {
    if (!f.unusual) continue;
    // Value CV: every unusual value converts to 0 or to INT32_MIN, which leaves data2 0.
    rows.push_back({std::string("value ") + f.what, false, 1.0f, 0.0f, f.value, 0x01B0});
    // Gate: only a value above 0 opens it; not a number does not.
    rows.push_back({std::string("gate ") + f.what, false, f.value, 0.0f, 0.5f,
                    f.value > 0.0f ? 0x3F01B0 : kNone});
    // Controller CV: data1 vanishes.
    rows.push_back({std::string("controller ") + f.what, true, 1.0f, f.value, 0.5f, 0x3F00B0});
  }
  return rows;
}

TEST(FloatInputs, GiveTheDefinedMessageAndLeaveTheControlWords) {
  const uint16_t hostWord = Current().x87;
  for (const Row& row : Rows()) EXPECT_EQ(SentFor(row, hostWord), row.expected) << row.what;
}

// With the x87 invalid-operation exception unmasked by the host, converting a
// value that is not a number or out of range must not trap: the conversion
// runs under its own word, and leaves no raised flag behind for the host's
// next x87 instruction to trap on.
TEST(FloatInputs, DoNotTrapWhenTheHostUnmasksInvalidOperations) {
  const auto hostWord = static_cast<uint16_t>(Current().x87 & ~0x0001);
  for (const Row& row : Rows()) {
    if (row.gate != 1.0f) continue;  // gate tests compare a NaN, which the host's word may trap on
    EXPECT_EQ(SentFor(row, hostWord), row.expected) << row.what;
  }
}

}  // namespace
