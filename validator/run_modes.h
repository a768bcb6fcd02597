// The kinds of run the validator makes, one row each: the command line takes
// its modes, its usage and what each runs from this table alone. A new kind of
// run is its file and a row in run_modes.cpp.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "validator/figures.h"
#include "validator/module_kinds.h"

namespace validator {

struct RunRequest {
  const ModuleKind* module = nullptr;  // null for a mode that drives every module itself
  uint64_t seed = 1;
  int calls = 1000;
};

struct RunMode {
  const char* name;     // on the command line
  const char* summary;  // in the usage
  bool takesModule;     // false: the run drives every module itself
  // The modules it can drive (null: all), and what the command line says of another.
  bool (*drives)(const ModuleKind& module);
  const char* refusal;
  Figures (*run)(const RunRequest& request, std::ostream& out);
};

const std::vector<RunMode>& RunModes();
const RunMode* FindRunMode(const std::string& name);

}  // namespace validator
