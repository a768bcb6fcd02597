#include "se_sdk/se_pin.h"

#include <cstring>

#include "se_sdk/se_module_base.h"

void SEPin::Init(SEModule_base* module, int32_t index, int32_t dataType, void* variable) noexcept {
  m_module = module;
  m_index = index;
  m_dataType = dataType;
  m_variable = variable;
  m_status = kPinStatic;
}

void SEPin::Update(int32_t status, int32_t value) noexcept {
  m_status = status;
  switch (m_dataType) {
    case kListValue:
      // Only the first two bytes: list variables may be wider and keep their upper bytes.
      if (m_variable) {
        const uint16_t low = static_cast<uint16_t>(value);
        std::memcpy(m_variable, &low, sizeof low);
      }
      break;
    case kText:
      // The host owns the text; it stores the current text's address in our variable.
      m_module->CallHost(kHostRefreshText, m_index, value, nullptr, 0.0f);
      break;
    case kBool:
      if (m_variable) *static_cast<unsigned char*>(m_variable) = value != 0 ? 1 : 0;
      break;
    case kInt32:
      if (m_variable) std::memcpy(m_variable, &value, sizeof value);
      break;
    default:  // Midi and Audio pins hold nothing the update could change
      break;
  }
  m_module->OnPinUpdate(this);
  if (status == kPinOneOff) m_status = kPinStatic;
}
