// rulecheck [RULE ...] [--file RULES] [--map MESSAGES]
// rulecheck --by-example PAIRS
//
// Tells what the mapper MIDITovrel makes of rule texts, in words, and warns of
// the traps in them; with --map also plays messages through the real module
// and prints what it sends. Exit status: 0 when every rule is fine, 1 when a
// rule does nothing or a warning fired, 2 when the command or an input is wrong
// or there is no rule to check. With --by-example it proposes the rules for
// pairs of messages in and out, and checks them so.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/message_mapping.h"
#include "checker/rule_by_example.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"
#include "checker/text_decoding.h"
#include "host/input_file.h"
#include "host/shown_text.h"
#include "mapper/mapping_rule.h"
#include "version/se_version.h"

namespace {

constexpr int kFine = 0;
constexpr int kTrapsFound = 1;
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: rulecheck [RULE ...] [--file RULES] [--map MESSAGES]\n       rulecheck --by-example "
    "PAIRS\n       rulecheck --version\n  "
    "RULE           the text of Rule 1, Rule 2, ... (quote it for the shell)\n  --file RULES   up "
    "to ten rules, one a line, the k-th being Rule k;\n                 blank lines and lines "
    "starting with # are not rules;\n                 a line of - is an empty rule, keeping the "
    "numbers\n  --map MESSAGES play messages through the module (- for "
    "standard input):\n                 one a line, hexadecimal bytes, optionally after "
    "\"TIME:\"\n  --by-example PAIRS the shortest rules that send what each pair shows, one a\n"
    "                 line: IN -> OUT, IN -> OUT, IN (also passed on), IN -> nothing\n";

// The longest line of the report shown whole: it quotes the rules, and a rule
// may be as long as a file.
constexpr size_t kShownLine = 1000;

// The text of a rules or messages file ("-": standard input), decoded; false
// when it cannot be read or is no text, which is reported.
bool ReadTextFile(const std::string& path, std::string& text) {
  const sehost::Input input = sehost::ReadInput(path);
  if (!input.error.empty()) {
    std::cerr << "rulecheck: " << input.error << "\n";
    return false;
  }
  rulecheck::DecodedText decoded = rulecheck::DecodeText(input.bytes);
  if (!decoded.error.empty()) {
    std::cerr << "rulecheck: " << (path == "-" ? "standard input" : sehost::ShownName(path)) << ": "
              << decoded.error << "\n";
    return false;
  }
  text = std::move(decoded.text);
  return true;
}

// Prints text that quotes the user's rules line by line, each made safe to show.
void PrintShown(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    out << sehost::ShownText(line, kShownLine) << "\n";
}

// The rules proposed for the pairs of the file, checked in the module and
// then as any rules are.
int ByExample(const std::string& path) {
  std::string file;
  if (!ReadTextFile(path, file)) return kBadInput;
  const rulecheck::ExampleList list = rulecheck::ReadExamplePairs(file);
  if (!list.error.empty()) {
    std::cerr << "rulecheck: " << sehost::ShownName(path) << ": " << list.error << "\n";
    return kBadInput;
  }
  const rulecheck::RuleProposal proposal = rulecheck::ProposeRules(list.pairs);
  if (!proposal.why.empty()) {
    std::cerr << "rulecheck: no rule can do it: " << proposal.why << "\n";
    return kBadInput;
  }
  std::ostringstream printed;
  printed << "rules for the pairs:\n";
  for (size_t k = 0; k < proposal.rules.size(); ++k)
    printed << "Rule " << k + 1 << ": " << proposal.rules[k] << "\n";
  for (const std::string& note : proposal.notes) printed << "  " << note << "\n";
  printed << "the module sends, with them:\n";
  for (const std::string& line : proposal.played) printed << line << "\n";
  const rulecheck::Report report = rulecheck::CheckRules(proposal.rules);
  rulecheck::PrintReport(report, printed);
  PrintShown(printed.str(), std::cout);
  return report.Clean() ? kFine : kTrapsFound;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> texts;
  std::string rulePath;
  std::string messagePath;
  std::string examplePath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--file" || arg == "--map") && i + 1 < argc) {
      (arg == "--file" ? rulePath : messagePath) = argv[++i];
    } else if (arg == "--by-example" && i + 1 < argc) {
      examplePath = argv[++i];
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
  if (!examplePath.empty()) {
    if (!texts.empty() || !rulePath.empty() || !messagePath.empty()) {
      std::cerr << "rulecheck: --by-example proposes rules of its own: give it alone\n" << kUsage;
      return kBadInput;
    }
    return ByExample(examplePath);
  }
  if (rulePath == "-" && messagePath == "-") {
    std::cerr << "rulecheck: standard input can hold the rules or the messages, not both\n";
    return kBadInput;
  }
  if (!rulePath.empty() && !texts.empty()) {
    std::cerr << "rulecheck: give the rules either as arguments or in a file\n" << kUsage;
    return kBadInput;
  }
  if (!rulePath.empty()) {
    std::string file;
    if (!ReadTextFile(rulePath, file)) return kBadInput;
    std::istringstream lines(file);
    texts = rulecheck::ReadRuleLines(lines);
  }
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
  std::ostringstream printed;
  rulecheck::PrintReport(report, printed);
  PrintShown(printed.str(), std::cout);

  if (!messagePath.empty()) {
    std::string file;
    if (!ReadTextFile(messagePath, file)) return kBadInput;
    std::istringstream messages(file);
    std::cout << "mapping:\n";
    if (!rulecheck::MapMessages(texts, messages, std::cout, std::cerr)) return kBadInput;
  }
  return report.Clean() ? kFine : kTrapsFound;
}
