// rulecheck [RULE ...] [--file RULES] [--map MESSAGES]
//
// Tells what the mapper MIDITovrel makes of rule texts, in words, and warns of
// the traps in them; with --map also plays messages through the real module
// and prints what it sends. Exit status: 0 when every rule is fine, 1 when a
// rule does nothing or a warning fired, 2 when the command or an input is wrong
// or there is no rule to check.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "checker/message_mapping.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"
#include "mapper/mapping_rule.h"
#include "version/se_version.h"

namespace {

constexpr int kFine = 0;
constexpr int kTrapsFound = 1;
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: rulecheck [RULE ...] [--file RULES] [--map MESSAGES]\n       rulecheck --version\n  "
    "RULE           the text of Rule 1, Rule 2, ... (quote it for the shell)\n  --file RULES   up "
    "to ten rules, one a line, the k-th being Rule k;\n                 blank lines and lines "
    "starting with # are not rules\n  --map MESSAGES play messages through the module (- for "
    "standard input):\n                 one a line, hexadecimal bytes, optionally after "
    "\"TIME:\"\n";

bool ReadRuleFile(const std::string& path, std::vector<std::string>& texts) {
  std::ifstream file(path);
  if (!file) {
    std::cerr << "rulecheck: cannot read " << path << "\n";
    return false;
  }
  texts = rulecheck::ReadRuleLines(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> texts;
  std::string rulePath;
  std::string messagePath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--file" || arg == "--map") && i + 1 < argc) {
      (arg == "--file" ? rulePath : messagePath) = argv[++i];
    } else if (arg == "--version") {
      std::cout << "rulecheck " SE_VERSION "\n"
                << (*SE_HOME_PAGE ? "Report a problem at " SE_HOME_PAGE "\n"
                                  : "Report a problem to whoever supplied this package\n");
      return kFine;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return kFine;
    } else if (arg.rfind("--", 0) == 0) {
      std::cerr << kUsage;
      return kBadInput;
    } else {
      texts.push_back(arg);
    }
  }
  if (!rulePath.empty() && !texts.empty()) {
    std::cerr << "rulecheck: give the rules either as arguments or in a file\n" << kUsage;
    return kBadInput;
  }
  if (!rulePath.empty() && !ReadRuleFile(rulePath, texts)) return kBadInput;
  if (std::all_of(texts.begin(), texts.end(),
                  [](const std::string& text) { return text.empty(); })) {
    std::cerr << "rulecheck: no rules to check\n" << kUsage;
    return kBadInput;
  }
  if (const std::string problem = rulecheck::RuleCountProblem(texts); !problem.empty()) {
    std::cerr << "rulecheck: " << problem << "\n";
    return kBadInput;
  }

  const rulecheck::Report report = rulecheck::CheckRules(texts);
  rulecheck::PrintReport(report, std::cout);

  if (!messagePath.empty()) {
    std::ifstream file;
    if (messagePath != "-") {
      file.open(messagePath);
      if (!file) {
        std::cerr << "rulecheck: cannot read " << messagePath << "\n";
        return kBadInput;
      }
    }
    std::cout << "mapping:\n";
    if (!rulecheck::MapMessages(texts, messagePath == "-" ? std::cin : file, std::cout,
                                std::cerr)) {
      return kBadInput;
    }
  }
  return report.Clean() ? kFine : kTrapsFound;
}
