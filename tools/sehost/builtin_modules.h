// Modules linked into the native build of the command-line host, found by name,
// so that scenarios also play where no Windows DLL can be loaded.
#pragma once

#include <string>

#include "se_sdk/se_abi.h"

SeModuleMain FindBuiltinModule(const std::string& name);
