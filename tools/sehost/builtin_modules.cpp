#include "builtin_modules.h"

SeModuleMain FindBuiltinModule(const std::string& name) {
  (void)name;
  return nullptr;
}
