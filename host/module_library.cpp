#include "host/module_library.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace sehost {

ModuleLibrary::~ModuleLibrary() {
#if defined(_WIN32)
  if (m_handle) FreeLibrary(static_cast<HMODULE>(m_handle));
#endif
}

bool ModuleLibrary::Load(const std::string& path) {
#if defined(_WIN32)
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle) {
    m_error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  FARPROC entry = GetProcAddress(handle, "main");
  if (!entry) {
    FreeLibrary(handle);
    m_error = path + " exports no main";
    return false;
  }
  m_handle = handle;
  m_entry = reinterpret_cast<SeModuleMain>(reinterpret_cast<void*>(entry));
  return true;
#else
  m_error = "loading " + path + ": module DLLs load only on Windows";
  return false;
#endif
}

}  // namespace sehost
