// Loads a module DLL and finds its `main`, as the real host does (Windows only).
#pragma once

#include <string>

#include "se_sdk/se_abi.h"

namespace sehost {

class ModuleLibrary {
 public:
  ModuleLibrary() = default;
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;
  ~ModuleLibrary();

  // False, with a reason in Error(), when the file does not load or has no `main`.
  bool Load(const std::string& path);
  SeModuleMain Entry() const { return m_entry; }
  const std::string& Error() const { return m_error; }

 private:
  [[maybe_unused]] void* m_handle = nullptr;  // used on Windows only
  SeModuleMain m_entry = nullptr;
  std::string m_error;
};

}  // namespace sehost
