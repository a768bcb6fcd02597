#include "cvcontroller/fpu_control.h"

#include <atomic>

#if !defined(__i386__) && !defined(__x86_64__)
#error "the 7-bit conversion is written for the x87 floating-point unit"
#endif

namespace cvcontroller {
namespace {

// Both words in one atomic, so that a reader never pairs the saved word of one
// construction with the truncating word of another. Until the first
// construction: the x87 word after reset and its truncating form.
std::atomic<uint32_t> g_controlWords{0x037Fu | (0x0F7Fu << 16)};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "read on the audio thread");

constexpr float kScale = 127.0f;

// The opening of each conversion: saves the thread's environment into
// %[environment], then loads its control word with rounding to nearest and
// every exception masked, using %[nearest] as scratch.
#define SAVE_ENVIRONMENT_AND_ROUND_TO_NEAREST_MASKED \
  "fnstenv %[environment]\n\t"                       \
  "fnstcw %[nearest]\n\t"                            \
  "orw $0x003F, %[nearest]\n\t"                      \
  "andw $0xF3FF, %[nearest]\n\t"                     \
  "fldcw %[nearest]\n\t"

// The x87 environment as fnstenv stores it: control word, status word (the
// exception flags), tag word and the last instruction's addresses; 28 bytes.
struct X87Environment {
  uint32_t words[7];
};

}  // namespace

void CaptureControlWords() noexcept {
  uint16_t inForce;
  asm volatile("fnstcw %0" : "=m"(inForce));
  const uint16_t truncating = static_cast<uint16_t>(inForce | kTruncatingBits);
  g_controlWords.store(uint32_t{inForce} | (uint32_t{truncating} << 16));
}

ControlWords CapturedControlWords() noexcept {
  const uint32_t both = g_controlWords.load();
  return {static_cast<uint16_t>(both), static_cast<uint16_t>(both >> 16)};
}

// Each conversion is one asm statement from the saving of the thread's
// environment to its restoring, so that no compiler-made floating-point
// instruction can land under a foreign control word.
//
// fnstenv saves the thread's control word and exception flags, and fldenv puts
// both back: whatever the host had in force (another rounding or precision,
// unmasked exceptions, flags it had raised) is there again afterwards, and the
// flags this conversion raised (invalid for not a number, inexact, overflow)
// are gone, so the host's next waiting x87 instruction cannot trap on them.
//
// The product is formed under the thread's precision but with rounding to
// nearest and every exception masked, so that neither a host's rounding mode
// nor an unmasked overflow decides or traps the result. The fstps is the one
// rounding to single precision; the x87 registers would otherwise keep the
// wider product, whose truncation is one too low for most k/127.
//
// One free x87 register is needed for the loads: clobbering st(7) keeps it free.

int32_t SevenBitValue(float sample) noexcept {
  const uint16_t truncating = CapturedControlWords().truncating;
  X87Environment environment;
  uint16_t nearest;
  float product;
  int32_t value;
  asm volatile(SAVE_ENVIRONMENT_AND_ROUND_TO_NEAREST_MASKED
               "flds %[sample]\n\t"
               "fmuls %[scale]\n\t"
               "fstps %[product]\n\t"
               "fldcw %[truncating]\n\t"
               "flds %[product]\n\t"
               "fistpl %[value]\n\t"
               "fldenv %[environment]"
               : [environment] "=m"(environment), [nearest] "=m"(nearest), [product] "=m"(product),
                 [value] "=m"(value)
               : [sample] "m"(sample), [scale] "m"(kScale), [truncating] "m"(truncating)
               : "st(7)", "cc");
  return value;
}

SevenBitPair SevenBitValues(float first, float second) noexcept {
  const uint16_t truncating = CapturedControlWords().truncating;
  X87Environment environment;
  uint16_t nearest;
  float firstProduct;
  float secondProduct;
  SevenBitPair values;
  asm volatile(
      SAVE_ENVIRONMENT_AND_ROUND_TO_NEAREST_MASKED
      "flds %[first]\n\t"
      "fmuls %[scale]\n\t"
      "fstps %[firstProduct]\n\t"
      "flds %[second]\n\t"
      "fmuls %[scale]\n\t"
      "fstps %[secondProduct]\n\t"
      "fldcw %[truncating]\n\t"
      "flds %[firstProduct]\n\t"
      "fistpl %[firstValue]\n\t"
      "flds %[secondProduct]\n\t"
      "fistpl %[secondValue]\n\t"
      "fldenv %[environment]"
      : [environment] "=m"(environment), [nearest] "=m"(nearest), [firstProduct] "=m"(firstProduct),
        [secondProduct] "=m"(secondProduct), [firstValue] "=m"(values.first),
        [secondValue] "=m"(values.second)
      : [first] "m"(first), [second] "m"(second), [scale] "m"(kScale), [truncating] "m"(truncating)
      : "st(7)", "cc");
  return values;
}

}  // namespace cvcontroller
