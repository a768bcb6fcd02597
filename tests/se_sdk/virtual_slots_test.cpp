// The slot order of SEModule_base's virtual operations is part of the binary
// interface that modules are built against. This test fails when a virtual is
// moved, removed or inserted before another one.
//
// GCC and clang (also for the 32-bit Windows target, through MinGW) follow the
// Itanium C++ ABI: a pointer to a virtual member routine holds 1 plus the
// routine's byte offset in the virtual table, and a virtual destructor takes
// two slots (the complete-object and the deleting destructor).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "se_sdk/se_module_base.h"

namespace {

template <class Routine>
std::ptrdiff_t SlotOf(Routine routine) {
  struct Representation {
    std::uintptr_t pointer;  // 1 + offset in the table, for a virtual routine
    std::ptrdiff_t adjustment;
  } representation;
  static_assert(sizeof(Routine) == sizeof(Representation), "Itanium C++ ABI member routine");
  std::memcpy(&representation, &routine, sizeof representation);
  if ((representation.pointer & 1) == 0) return -1;  // not a virtual routine
  return static_cast<std::ptrdiff_t>((representation.pointer - 1) / sizeof(void*));
}

struct Slot {
  const char* operation;
  std::ptrdiff_t actual;
  std::ptrdiff_t expected;
};

TEST(VirtualSlots, KeepTheirOrder) {
  using B = SEModule_base;
  // Slots 1 and 2: the destructor.
  const Slot slots[] = {
      {"OnPinUpdate", SlotOf(&B::OnPinUpdate), 0},
      {"ProcessBlock", SlotOf(&B::ProcessBlock), 3},
      {"Dispatch", SlotOf(&B::Dispatch), 4},
      {"Open", SlotOf(&B::Open), 5},
      {"Close", SlotOf(&B::Close), 6},
      {"ReservedHook", SlotOf(&B::ReservedHook), 7},
      {"SetSampleRate", SlotOf(&B::SetSampleRate), 8},
      {"SetBlockSize", SlotOf(&B::SetBlockSize), 9},
      {"SampleRate", SlotOf(&B::SampleRate), 10},
      {"BlockSize", SlotOf(&B::BlockSize), 11},
      {"HandleEvent", SlotOf(&B::HandleEvent), 12},
      {"GetModuleProperties", SlotOf(&B::GetModuleProperties), 13},
      {"GetPinProperties", SlotOf(&B::GetPinProperties), 14},
      {"OptionalQuery5", SlotOf(&B::OptionalQuery5), 15},
      {"OptionalQuery4", SlotOf(&B::OptionalQuery4), 16},
      {"Resume", SlotOf(&B::Resume), 17},
      {"OnMidiMessage", SlotOf(&B::OnMidiMessage), 18},
  };
  for (const Slot& slot : slots) EXPECT_EQ(slot.actual, slot.expected) << slot.operation;
}

}  // namespace
