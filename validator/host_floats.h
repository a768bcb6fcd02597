// The floats a host may pass to an audio input: the usual range, just outside
// it, and every kind of float another module may hand on. The random runs and
// the split runs draw their samples from here, and the float tests check the
// converter's answer to each unusual one, so a kind added here is both drawn
// and checked.
#pragma once

#include <cfloat>
#include <limits>

namespace validator {

struct HostFloat {
  const char* what;
  float value;
  bool unusual;  // not an ordinary number near 0 to 1
};

inline constexpr HostFloat kHostFloats[] = {
    {"0", 0.0f, false},
    {"0.25", 0.25f, false},
    {"0.5", 0.5f, false},
    {"1", 1.0f, false},
    {"one step", 1.0f / 127.0f, false},
    {"-0.1", -0.1f, false},
    {"-0.3", -0.3f, false},
    {"1.5", 1.5f, false},
    {"1.7", 1.7f, false},
    {"2.1", 2.1f, false},
    {"-0.0", -0.0f, true},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
    {"+inf", std::numeric_limits<float>::infinity(), true},
    {"-inf", -std::numeric_limits<float>::infinity(), true},
    {"1e30", 1e30f, true},
    {"-1e30", -1e30f, true},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), true},
    {"negative smallest subnormal", -std::numeric_limits<float>::denorm_min(), true},
    {"half the smallest normal", FLT_MIN / 2, true},
    {"negative half the smallest normal", -FLT_MIN / 2, true},
};

inline constexpr unsigned kHostFloatCount = sizeof kHostFloats / sizeof kHostFloats[0];

}  // namespace validator
