// The modules the validator knows, with what each promises beyond the framework.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "se_sdk/se_module_base.h"
#include "validator/figures.h"
#include "validator/queue_model.h"

namespace validator {

// What one call did, as a module-specific check sees it.
struct CallView {
  bool exact = true;  // false in fault runs, where the model may hold dropped events
  bool isProcess = false;
  const std::vector<BlockStep>* steps = nullptr;  // process calls: what the model expects
  const std::vector<sehost::HostRequest>* requests = nullptr;
  bool queueEmptyAfter = false;  // process calls, exact runs: the model's queue after the block
};

struct ModuleKind {
  std::string name;
  SeModuleMain entry = nullptr;
  // Checks one call of an instance; also clears whatever the module recorded.
  Finding (*check)(SEModule_base& module, const CallView& view) = nullptr;
};

// The probe, and each module whose library is built.
const std::vector<ModuleKind>& ModuleKinds();
const ModuleKind* FindModuleKind(const std::string& name);

}  // namespace validator
