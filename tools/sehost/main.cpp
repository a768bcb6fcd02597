// sehost MODULE SCENARIO
// sehost --version
//
// Loads MODULE (a module DLL; natively, the name of a built-in module), plays
// SCENARIO (a file, or - for standard input) and prints what the module sends.
#include <iostream>
#include <sstream>
#include <string>

#include "host/input_file.h"
#include "host/module_library.h"
#include "host/scenario.h"
#include "tools/sehost/builtin_modules.h"
#include "version/se_version.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::cout << "sehost " SE_VERSION "\n";
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: sehost MODULE.dll SCENARIO\n       sehost --version\n";
    return 2;
  }
  const std::string modulePath = argv[1];
  sehost::ModuleLibrary library;
  SeModuleMain entry = FindBuiltinModule(modulePath);
  if (!entry) {
    if (!library.Load(modulePath)) {
      std::cerr << "sehost: " << library.Error() << "\n";
      return 1;
    }
    entry = library.Entry();
  }

  const sehost::Input scenario = sehost::ReadInput(argv[2]);
  if (!scenario.error.empty()) {
    std::cerr << "sehost: " << scenario.error << "\n";
    return 1;
  }
  std::istringstream lines(scenario.bytes);
  return sehost::PlayScenario(lines, entry, std::cout, std::cerr);
}
