// The figures every validator run ends with, and what a finding carries.
#pragma once

#include <cstdint>
#include <string>

namespace validator {

struct Figures {
  uint64_t runs = 0;
  uint64_t hostCalls = 0;          // dispatcher and process calls into the instances under test
  uint64_t brokenCalls = 0;        // of those, calls that broke the host contract on purpose
  uint64_t allocationsFailed = 0;  // allocations made to fail
  uint64_t findings = 0;

  void Add(const Figures& other) {
    runs += other.runs;
    hostCalls += other.hostCalls;
    brokenCalls += other.brokenCalls;
    allocationsFailed += other.allocationsFailed;
    findings += other.findings;
  }
  std::string Line() const {
    return "runs " + std::to_string(runs) + ", host calls " + std::to_string(hostCalls) +
           ", broken-contract calls " + std::to_string(brokenCalls) + ", allocations failed " +
           std::to_string(allocationsFailed) + ", findings " + std::to_string(findings);
  }
};

// A check that failed. `check` names it; `detail` says what it saw.
struct Finding {
  std::string check;
  std::string detail;
  explicit operator bool() const { return !check.empty(); }
  // The check and its detail with every number (a clock, a time, a count, a
  // word) as "#": what shrinking holds a shorter sequence to. A sequence with
  // calls removed sees other clock values, so the detail alone would keep
  // calls that only move the clock; the words still tell one fault of a
  // check from another.
  std::string Kind() const {
    std::string kind = check + ": ";
    for (size_t i = 0; i < detail.size(); ++i) {
      const bool sign = detail[i] == '-' && (i == 0 || !IsWordCharacter(detail[i - 1]));
      const size_t digit = sign ? i + 1 : i;
      if (digit < detail.size() && IsDigit(detail[digit]) &&
          (i == 0 || !IsWordCharacter(detail[i - 1]))) {
        size_t end = digit;
        while (end < detail.size() && IsWordCharacter(detail[end])) ++end;  // 0x027D, 3C
        kind += '#';
        i = end - 1;
      } else {
        kind += detail[i];
      }
    }
    return kind;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsWordCharacter(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
};

}  // namespace validator
