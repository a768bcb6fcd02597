// The calling thread's x87 state, as a host sees it around a call into the module.
#pragma once

#include <cstdint>

namespace x87 {

constexpr uint16_t kInvalid = 0x01;
constexpr uint16_t kZeroDivide = 0x04;
constexpr uint16_t kOverflow = 0x08;
constexpr uint16_t kExceptionFlags = 0x3F;

inline uint16_t ControlWord() {
  uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
// Returns the word as the unit keeps it: reserved bit 6 always reads back as 1.
inline uint16_t LoadControlWord(uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
  return ControlWord();
}
inline uint16_t StatusWord() {
  uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}
inline void ClearExceptions() { asm volatile("fnclex"); }

// An x87 division by zero: sets the zero-divide flag (traps if unmasked).
inline void DivideByZero() {
  const float one = 1.0f, zero = 0.0f;
  asm volatile("flds %0\n\tfdivs %1\n\tfstp %%st(0)" : : "m"(one), "m"(zero) : "st(7)");
}

// An x87 addition followed by fwait: the instruction at which a pending
// unmasked exception would trap.
inline double AddAndWait(double a, double b) {
  double sum;
  asm volatile("fldl %1\n\tfaddl %2\n\tfstpl %0\n\tfwait" : "=m"(sum) : "m"(a), "m"(b) : "st(7)");
  return sum;
}

// Puts the test's own control word back, whatever the test loaded.
class ControlWordGuard {
 public:
  ControlWordGuard() : m_word(ControlWord()) {}
  ~ControlWordGuard() {
    ClearExceptions();
    LoadControlWord(m_word);
  }
  ControlWordGuard(const ControlWordGuard&) = delete;
  ControlWordGuard& operator=(const ControlWordGuard&) = delete;
  uint16_t Word() const { return m_word; }

 private:
  uint16_t m_word;
};

}  // namespace x87
