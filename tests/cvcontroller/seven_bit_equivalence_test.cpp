// The portable 7-bit conversion that the workbench runs in the browser gives
// the x87 conversion's result for every one of the 2^32 single-precision
// inputs, so that the page and the DLL can never disagree.
//
// The module's SevenBitValue saves and restores the whole x87 environment on
// every call, which costs over 100 ns; 2^32 such calls would take minutes. So
// the exhaustive comparison runs the module's x87 instructions (the product
// under rounding to nearest, stored in single precision; the truncating store
// under the truncating control word) over blocks of inputs with the control
// word switched once per block, on every core; and the module's own function
// is held to that block form over a spread of inputs in every binade and at
// every boundary that decides a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cvcontroller/fpu_control.h"
#include "cvcontroller/seven_bit_portable.h"

namespace {

constexpr size_t kBlock = 4096;
constexpr float kScale = 127.0f;

// The module's conversion over a block, x87 instruction for x87 instruction.
void X87SevenBitValues(const float* samples, int32_t* values, size_t count) {
  float products[kBlock];
  uint16_t saved;
  uint16_t nearest;
  const uint16_t truncating = cvcontroller::CapturedControlWords().truncating;
  asm volatile("fnstcw %0" : "=m"(saved));
  nearest = static_cast<uint16_t>((saved | 0x003F) & 0xF3FF);
  asm volatile("fldcw %0" : : "m"(nearest));
  for (size_t i = 0; i < count; ++i) {
    asm volatile("flds %1\n\tfmuls %2\n\tfstps %0"
                 : "=m"(products[i])
                 : "m"(samples[i]), "m"(kScale)
                 : "st(7)");
  }
  asm volatile("fldcw %0" : : "m"(truncating));
  for (size_t i = 0; i < count; ++i) {
    asm volatile("flds %1\n\tfistpl %0" : "=m"(values[i]) : "m"(products[i]) : "st(7)");
  }
  asm volatile("fnclex\n\tfldcw %0" : : "m"(saved));
}

struct Difference {
  uint32_t bits = 0;
  int32_t x87 = 0;
  int32_t portable = 0;
};

std::string Describe(const Difference& d, const char* first, const char* second) {
  std::ostringstream text;
  text << "input bits 0x" << std::hex << d.bits << " (" << std::bit_cast<float>(d.bits)
       << "): " << first << " " << std::dec << d.x87 << ", " << second << " " << d.portable;
  return text.str();
}

// Inputs [start, start + kBlock); false with the first difference.
bool SameOverBlock(uint64_t start, Difference& difference) {
  float samples[kBlock];
  int32_t x87[kBlock];
  for (size_t i = 0; i < kBlock; ++i)
    samples[i] = std::bit_cast<float>(static_cast<uint32_t>(start + i));
  X87SevenBitValues(samples, x87, kBlock);
  for (size_t i = 0; i < kBlock; ++i) {
    const int32_t portable = cvcontroller::PortableSevenBitValue(samples[i]);
    if (portable != x87[i]) {
      difference = {static_cast<uint32_t>(start + i), x87[i], portable};
      return false;
    }
  }
  return true;
}

TEST(SevenBitEquivalence, PortableFormEqualsTheX87OneForEverySinglePrecisionInput) {
  constexpr uint64_t kInputs = uint64_t{1} << 32;
  std::atomic<uint64_t> next{0};
  std::atomic<bool> differs{false};
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<Difference> found(threads);
  std::vector<char> foundAny(threads, 0);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (uint64_t start; !differs && (start = next.fetch_add(kBlock)) < kInputs;) {
        if (!SameOverBlock(start, found[t])) {
          foundAny[t] = 1;
          differs = true;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (unsigned t = 0; t < threads; ++t) {
    if (foundAny[t]) ADD_FAILURE() << Describe(found[t], "x87", "portable");
  }
  EXPECT_GE(next.load(), kInputs) << "not every input was compared";
}

// The block form is the module's conversion: the module's own function agrees
// with it on a spread of inputs (every 4099th bit pattern, which falls on every
// binade of both signs, NaNs and infinities among them) and around the values
// that decide results: each k/127 and the ends of the 32-bit range.
TEST(SevenBitEquivalence, TheBlockFormIsTheModulesConversion) {
  std::vector<float> samples;
  for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 4099) {
    samples.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
  }
  const auto around = [&samples](float centre) {
    const uint32_t bits = std::bit_cast<uint32_t>(centre);
    for (uint32_t d = 0; d < 64; ++d) {
      samples.push_back(std::bit_cast<float>(bits + d));
      samples.push_back(std::bit_cast<float>(bits - d));
    }
  };
  for (int k = 0; k <= 127; ++k) {
    around(static_cast<float>(k) / 127.0f);
    around(-static_cast<float>(k) / 127.0f);
  }
  around(2147483648.0f / 127.0f);
  around(-2147483648.0f / 127.0f);

  std::vector<int32_t> blockValues(kBlock);
  for (size_t start = 0; start < samples.size(); start += kBlock) {
    const size_t count = std::min(kBlock, samples.size() - start);
    X87SevenBitValues(&samples[start], blockValues.data(), count);
    for (size_t i = 0; i < count; ++i) {
      const float sample = samples[start + i];
      const int32_t module = cvcontroller::SevenBitValue(sample);
      if (module != blockValues[i]) {
        FAIL() << Describe({std::bit_cast<uint32_t>(sample), module, blockValues[i]}, "module",
                           "block form");
      }
    }
  }
}

// The comparisons must be able to see a difference: a form that truncates the
// product in double precision differs at the input nearest to 1/127.
TEST(SevenBitEquivalence, ATruncationOfTheWiderProductWouldDiffer) {
  const float nearestToOneOver127 = 1.0f / 127.0f;
  int32_t x87 = 0;
  X87SevenBitValues(&nearestToOneOver127, &x87, 1);
  EXPECT_EQ(x87, 1);
  EXPECT_EQ(cvcontroller::PortableSevenBitValue(nearestToOneOver127), 1);
  EXPECT_EQ(static_cast<int32_t>(static_cast<double>(nearestToOneOver127) * 127.0), 0);
}

}  // namespace
