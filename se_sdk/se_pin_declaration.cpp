#include "se_sdk/se_pin_declaration.h"

const SePinDeclaration* SeDeclaredPin(std::span<const SePinDeclaration> pins,
                                      int32_t index) noexcept {
  // Unsigned, so that a negative index is just another pin the module does not have.
  const auto position = static_cast<uint32_t>(index);
  return position < pins.size() ? &pins[position] : nullptr;
}

void SeWritePinProperties(const SePinDeclaration& pin, void* variable,
                          SEPinProperties* properties) noexcept {
  properties->variable = variable;
  properties->direction = pin.direction;
  properties->dataType = pin.dataType;
  properties->name = pin.name;
  if (pin.defaultText) properties->defaultText = *pin.defaultText;
  if (pin.listText) properties->listText = *pin.listText;
  if (pin.flags) properties->flags = *pin.flags;
}
