#include "builtin_modules.h"

#include <cstring>

// Each deliverable adds its entry here, under its DLL's base name.
namespace {
struct Builtin {
  const char* name;
  SeModuleMain entry;
};
#if !defined(_WIN32)
const Builtin kBuiltins[] = {
    {"", nullptr},
};
#else
const Builtin kBuiltins[] = {{"", nullptr}};
#endif
}  // namespace

SeModuleMain FindBuiltinModule(const std::string& name) {
  for (const Builtin& builtin : kBuiltins) {
    if (builtin.entry && name == builtin.name) return builtin.entry;
  }
  return nullptr;
}
