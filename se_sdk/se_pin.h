// One pin of a module: ties a pin index to the member that holds its value.
#pragma once

#include <cstdint>

#include "se_sdk/se_abi.h"

class SEModule_base;

class SEPin {
 public:
  SEPin() noexcept = default;
  SEPin(const SEPin&) = delete;
  SEPin& operator=(const SEPin&) = delete;
  virtual ~SEPin() = default;

  void Init(SEModule_base* module, int32_t index, int32_t dataType, void* variable) noexcept;

  // Applies one pin-update event: stores the value by data type, then tells the module.
  void Update(int32_t status, int32_t value) noexcept;

  // Sends a MIDI message on this (output) pin, to sound at sample clock `time`.
  // Inline, on the path of every message a module sends; defined beside
  // SEModule_base::CallHost (se_module_base.h), which it calls.
  inline int32_t SendMidi(uint32_t time, PackedMidi message) noexcept;

  int32_t Index() const noexcept { return m_index; }
  int32_t Status() const noexcept { return m_status; }
  int32_t DataType() const noexcept { return m_dataType; }
  void* Variable() const noexcept { return m_variable; }

 private:
  void* m_variable = nullptr;
  SEModule_base* m_module = nullptr;
  int32_t m_index = 0;
  int32_t m_status = kPinStatic;
  int32_t m_dataType = kMidi;
};
