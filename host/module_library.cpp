/*
 * Loads a module DLL and keeps its handle together with the address of its main. The destructor
 * releases the handle, so the entry must not be called once this object is gone. Outside Windows,
 * Load only records a reason and returns false.
 */
#include "host/module_library.h"

#include "host/shown_text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace sehost {
namespace {

#if defined(_WIN32)
// Why LoadLibrary failed, in words; the number stays for a search.
std::string LoadError(DWORD code) {
  const char* words = nullptr;
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      words = "no such file";
      break;
    case ERROR_ACCESS_DENIED:
      words = "access denied";
      break;
    case ERROR_MOD_NOT_FOUND:
      words = "the file, or a DLL it needs, was not found";
      break;
    case ERROR_BAD_EXE_FORMAT:
      words = "not a 32-bit Windows DLL";
      break;
    case ERROR_DLL_INIT_FAILED:
      words = "the DLL failed to start";
      break;
    default:
      words = "Windows could not load it";
      break;
  }
  return std::string(words) + ", Windows error " + std::to_string(code);
}
#endif

}  // namespace

ModuleLibrary::~ModuleLibrary() {
#if defined(_WIN32)
  if (m_handle) FreeLibrary(static_cast<HMODULE>(m_handle));
#endif
}

bool ModuleLibrary::Load(const std::string& path) {
#if defined(_WIN32)
  HMODULE handle = LoadLibraryA(path.c_str());
  if (!handle) {
    m_error = "cannot load " + ShownName(path) + " (" + LoadError(GetLastError()) + ")";
    return false;
  }
  FARPROC entry = GetProcAddress(handle, "main");
  if (!entry) {
    // The handle is not yet in m_handle, so the destructor would not release it.
    FreeLibrary(handle);
    m_error = ShownName(path) + " exports no main";
    return false;
  }
  // The members are set only after both steps succeed; a failed Load changes nothing but the error
  // text.
  m_handle = handle;
  m_entry = reinterpret_cast<SeModuleMain>(reinterpret_cast<void*>(entry));
  return true;
#else
  m_error = "loading " + ShownName(path) + ": module DLLs load only on Windows";
  return false;
#endif
}

}  // namespace sehost
