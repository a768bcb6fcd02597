// A module's pins as data: one row per pin in index order, and the one piece
// of code that answers the host's pin-property query from a row.
//
// A new pin is a new row in the module's table (and a new entry in its pin
// index enum); nothing else in the framework changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "se_sdk/se_abi.h"

// One pin as a module declares it. A field left empty (nullopt) is not written,
// so the host's record keeps what it held there. The pin's variable is not in
// the row: it is a member of each module object, which the module names when
// it answers (see SeWritePinProperties).
struct SePinDeclaration {
  int32_t index;
  const char* name;
  SePinDirection direction;
  SePinDataType dataType;
  std::optional<const char*> defaultText = std::nullopt;
  std::optional<const char*> listText = std::nullopt;
  std::optional<int32_t> flags = std::nullopt;
};

// True when every row's index is its position, as SeDeclaredPin relies on.
// Meant for a static_assert beside each table.
constexpr bool SeInIndexOrder(std::span<const SePinDeclaration> pins) {
  for (size_t i = 0; i < pins.size(); ++i) {
    if (pins[i].index != static_cast<int32_t>(i)) return false;
  }
  return true;
}

// The row of a pin index, or null beyond the table (a negative index too).
// [control-thread, may-allocate] (it allocates nothing itself)
const SePinDeclaration* SeDeclaredPin(std::span<const SePinDeclaration> pins,
                                      int32_t index) noexcept;

// Writes the row's fields and the variable into the host's record; the fields
// the row leaves empty, and the reserved one, keep what the host put there.
// [control-thread, may-allocate] (it allocates nothing itself)
void SeWritePinProperties(const SePinDeclaration& pin, void* variable,
                          SEPinProperties* properties) noexcept;
