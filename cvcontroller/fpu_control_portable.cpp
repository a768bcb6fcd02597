// The converter's conversion where there is no x87 unit (the workbench's
// WebAssembly build). There is no control word to switch: IEEE multiplication
// rounds to nearest and the truncation is written out in seven_bit_portable.h.
// The captured words keep the x87 values after reset, so that code reading
// them sees what it would see on the target before any host changed the word.
#include "cvcontroller/fpu_control.h"
#include "cvcontroller/seven_bit_portable.h"

namespace cvcontroller {
namespace {

constexpr uint16_t kResetControlWord = 0x037F;

}  // namespace

void CaptureControlWords() noexcept {}

ControlWords CapturedControlWords() noexcept {
  return {kResetControlWord, static_cast<uint16_t>(kResetControlWord | kTruncatingBits)};
}

int32_t SevenBitValue(float sample) noexcept { return PortableSevenBitValue(sample); }

SevenBitPair SevenBitValues(float first, float second) noexcept {
  return {PortableSevenBitValue(first), PortableSevenBitValue(second)};
}

}  // namespace cvcontroller
