// Collects the framework's reports of broken host promises, per thread, so that
// instances driven on several threads each see only their own.
#pragma once

#include <string>
#include <vector>

namespace validator {

// Installs the hook (once per process) and returns this thread's reports since the last call.
std::vector<std::string> TakeReports();

}  // namespace validator
