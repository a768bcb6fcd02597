// Where the validator's random decisions come from: a seeded generator for the
// random runs, or the bytes of a fuzzer's input. Either way a run is a pure
// function of its source, so a seed (or an input file) reproduces it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace validator {

class Choices {
 public:
  virtual ~Choices() = default;
  // A value in [0, n); 0 when n is 0.
  uint32_t Below(uint32_t n) {
    return n == 0 ? 0 : static_cast<uint32_t>(Bits(n <= 256 ? 1 : 4) % n);
  }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  int64_t Between(int64_t low, int64_t high) {  // both included
    return low + static_cast<int64_t>(Bits(8) % static_cast<uint64_t>(high - low + 1));
  }
  uint32_t Any32() { return static_cast<uint32_t>(Bits(4)); }
  // True once a byte source has nothing more to give.
  virtual bool Exhausted() const { return false; }

 protected:
  // At least `bytes` bytes worth of fresh bits.
  virtual uint64_t Bits(int bytes) = 0;
};

// SplitMix64: small, fast, and the same sequence on every platform and compiler.
class SeededChoices : public Choices {
 public:
  explicit SeededChoices(uint64_t seed) : m_state(seed) {}

 protected:
  uint64_t Bits(int) override {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t m_state;
};

// Reads decisions from a fuzzer's bytes, little-endian; zeros once they run out.
class ByteChoices : public Choices {
 public:
  ByteChoices(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Exhausted() const override { return m_used >= m_size; }

 protected:
  uint64_t Bits(int bytes) override {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const uint64_t byte = m_used < m_size ? m_data[m_used] : 0;
      ++m_used;
      value |= byte << (8 * i);
    }
    return value;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_used = 0;
};

}  // namespace validator
