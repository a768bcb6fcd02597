// The figures every validator run ends with, and what a finding carries.
#pragma once

#include <cstdint>
#include <string>

namespace validator {

struct Figures {
  uint64_t runs = 0;
  uint64_t hostCalls = 0;       // dispatcher and process calls into the instances under test
  uint64_t brokenCalls = 0;     // of those, calls that broke the host contract on purpose
  uint64_t faultsInjected = 0;  // allocations made to fail
  uint64_t findings = 0;

  void Add(const Figures& other) {
    runs += other.runs;
    hostCalls += other.hostCalls;
    brokenCalls += other.brokenCalls;
    faultsInjected += other.faultsInjected;
    findings += other.findings;
  }
  std::string Line() const {
    return "runs " + std::to_string(runs) + ", host calls " + std::to_string(hostCalls) +
           ", broken-contract calls " + std::to_string(brokenCalls) + ", faults injected " +
           std::to_string(faultsInjected) + ", findings " + std::to_string(findings);
  }
};

// A check that failed. `check` names it; shrinking keeps a shorter sequence only
// when it fails the same check.
struct Finding {
  std::string check;
  std::string detail;
  explicit operator bool() const { return !check.empty(); }
};

}  // namespace validator
