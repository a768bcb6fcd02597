/*
 * Looks up a module's entry function by name in a table fixed at build time; a Windows build lists
 * no modules, so each lookup there gives null.
 */
#include "tools/sehost/builtin_modules.h"

#include <cstring>

#if !defined(_WIN32)
#include "mapper/mapper_entry.h"  // MIDITovrel
#endif

#if !defined(_WIN32)
#include "cvcontroller/plugin_entry.h"  // Pelwick
#endif

// Each deliverable adds its entry here, under its DLL's base name.
namespace {
struct Builtin {
  const char* name;
  SeModuleMain entry;
};
#if !defined(_WIN32)
const Builtin kBuiltins[] = {
    {"", nullptr},
    {"MIDITovrel", &MIDITovrelMain},
    {"MIDITovrel.dll", &MIDITovrelMain},
    {"Pelwick", &PelwickMain},
};
#else
const Builtin kBuiltins[] = {{"", nullptr}};
#endif
}  // namespace

SeModuleMain FindBuiltinModule(const std::string& name) {
  for (const Builtin& builtin : kBuiltins) {
    // The row with a null entry keeps the table non-empty on Windows and is skipped here.
    if (builtin.entry && name == builtin.name) return builtin.entry;
  }
  return nullptr;
}
