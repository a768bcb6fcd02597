// rulecheck [RULE ...] [--file RULES] [--map MESSAGES]
// rulecheck [RULE ...] [--file RULES] --map SONG.mid [--out MAPPED.mid]
// rulecheck --fix [RULE ...] [--file RULES]
// rulecheck --by-example PAIRS [--file RULES]
//
// Tells what the mapper MIDITovrel makes of rule texts, in words, and warns of
// the traps in them; with --map also plays messages through the real module
// and prints what it sends. Exit status: 0 when every rule is fine, 1 when a
// rule does nothing or a warning fired, 2 when the command or an input is wrong
// or there is no rule to check. With --by-example it proposes the rules for
// pairs of messages in and out, and checks them so. With --fix it follows
// every warning's advice and prints the rules that result as a rules file:
// 0 when they are clean, 1 when they are the nearest set found.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/advice.h"
#include "checker/file_mapping.h"
#include "checker/message_mapping.h"
#include "checker/rule_by_example.h"
#include "checker/rule_file.h"
#include "checker/rule_report.h"
#include "checker/text_decoding.h"
#include "host/input_file.h"
#include "host/midi_file.h"
#include "host/output_file.h"
#include "host/shown_text.h"
#include "mapper/mapping_rule.h"
#include "version/se_version.h"

namespace {

constexpr int kFine = 0;
constexpr int kTrapsFound = 1;
constexpr int kBadInput = 2;

constexpr char kUsage[] =
    "usage: rulecheck [RULE ...] [--file RULES] [--map MESSAGES [--out MAPPED]]\n       rulecheck "
    "--fix [RULE "
    "...] [--file RULES]\n       rulecheck --by-example PAIRS [--file RULES]\n       rulecheck "
    "--version\n  "
    "RULE           the text of Rule 1, Rule 2, ... (quote it for the shell)\n  --file RULES   up "
    "to ten rules, one a line, the k-th being Rule k;\n                 blank lines and lines "
    "starting with # are not rules;\n                 a line of - is an empty rule, keeping the "
    "numbers\n  --fix          follow every warning's advice, checked, and print the rules it "
    "leads to\n                 as a rules file (exit 0: clean, 1: the nearest set found)\n  "
    "--map MESSAGES play messages through the module (- for "
    "standard input):\n                 one a line, hexadecimal bytes, optionally after "
    "\"TIME:\"; or a MIDI file (.mid)\n  --out MAPPED   with a MIDI file: write it "
    "again with what the module sends\n  --by-example PAIRS a set of rules that sends what each "
    "pair shows, one a\n"
    "                 line: IN -> OUT, IN -> OUT, IN (also passed on), IN -> nothing;\n"
    "                 xx in a data byte: any value, carried; with --file, placed among those "
    "rules\n";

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

// A MIDI file is named so, or starts as one; anything else is a message list.
bool IsMidiFile(const std::string& path, const std::string& bytes) {
  std::string end = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".mid" || bytes.rfind("MThd", 0) == 0;
}

// Plays a MIDI file through the module: its summary, and the mapped file
// written to `outPath` where one is named.
int MapFile(const std::vector<std::string>& texts, const std::string& path,
            const std::string& bytes, const std::string& outPath) {
  const std::string shownPath = path == "-" ? "standard input" : sehost::ShownName(path);
  const sehost::MidiFileReading reading = sehost::ReadMidiFile(bytes);
  if (!reading.error.empty()) {
    std::cerr << "rulecheck: " << shownPath << ": " << reading.error << "\n";
    return kBadInput;
  }
  const sehost::MidiFile& file = reading.file;
  for (const std::string& note : file.notes)
    std::cout << "note: " << sehost::ShownText(note) << "\n";
  for (size_t t = 0; t < file.tracks.size(); ++t) {
    if (!file.tracks[t].damage.empty())
      std::cout << "track " << t + 1
                << " damaged, played up to it: " << sehost::ShownText(file.tracks[t].damage)
                << "\n";
  }
  const rulecheck::FileMapping mapping = rulecheck::MapMidiFile(texts, file);
  if (!mapping.error.empty()) {
    std::cerr << "rulecheck: " << shownPath << ": " << mapping.error << "\n";
    return kBadInput;
  }
  std::cout << rulecheck::FileMappingSummary(mapping);
  if (outPath.empty()) return kFine;
  if (const std::string error =
          sehost::WriteWholeFile(outPath, sehost::WriteMidiFile(mapping.mapped));
      !error.empty()) {
    std::cerr << "rulecheck: " << sehost::ShownText(error) << "\n";
    return kBadInput;
  }
  std::cout << "written: " << sehost::ShownName(outPath) << "\n";
  return kFine;
}

// Prints text that quotes the user's rules line by line, each made safe to show.
void PrintShown(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    out << sehost::ShownText(line, kShownLine) << "\n";
}

// The rules proposed for the pairs of the file, checked in the module and
// then as any rules are; with `texts`, placed among those rules.
int ByExample(const std::string& path, const std::vector<std::string>& texts) {
  std::string file;
  if (!ReadTextFile(path, file)) return kBadInput;
  const rulecheck::ExampleList list = rulecheck::ReadExamplePairs(file);
  if (!list.error.empty()) {
    std::cerr << "rulecheck: " << sehost::ShownName(path) << ": " << list.error << "\n";
    return kBadInput;
  }
  const rulecheck::RuleProposal proposal = rulecheck::ProposeRules(list.pairs);
  std::ostringstream printed;
  if (!proposal.why.empty()) {
    std::cerr << "rulecheck: " << (proposal.impossible ? "no rule can do it: " : "no set found: ")
              << proposal.why << "\n";
    if (proposal.rules.empty()) return kBadInput;
    printed << "the nearest set, which does not send " << proposal.unsent.size() << " of the "
            << list.pairs.size() << " pairs:\n";
  } else if (proposal.rules.empty()) {
    printed << "no rule is needed: the module passes each pair on as it is\n";
  } else {
    printed << "rules for the pairs:\n";
  }
  for (size_t k = 0; k < proposal.rules.size(); ++k) {
    printed << "Rule " << k + 1 << ": " << proposal.rules[k] << "\n";
    if (!proposal.notes[k].empty()) printed << "  " << proposal.notes[k] << "\n";
  }
  for (const std::string& pair : proposal.unsent) printed << "not sent: " << pair << "\n";
  if (!proposal.assumed.empty()) printed << "read into the pairs:\n";
  for (const std::string& line : proposal.assumed) printed << "  " << line << "\n";
  for (const rulecheck::ExampleReading& reading : proposal.alternatives) {
    printed << "a wider reading, not taken: " << reading.words << "\n";
    for (const std::string& rule : reading.rules) printed << "  " << rule << "\n";
    printed << "  " << (reading.exact ? "sends every pair" : "does not send every pair") << "; "
            << (reading.traps.empty() ? "no traps found" : reading.traps[0]) << "\n";
  }
  printed << "the module sends, with them:\n";
  for (const std::string& line : proposal.played) printed << line << "\n";
  rulecheck::Report report = proposal.report;
  if (!texts.empty()) {
    const rulecheck::ExamplePlacement placement =
        rulecheck::PlaceProposal(proposal, list.pairs, texts, {});
    if (!placement.error.empty()) {
      PrintShown(printed.str(), std::cout);
      std::cerr << "rulecheck: not placed among your rules: " << placement.error << "\n";
      return kBadInput;
    }
    printed << "among your rules, as";
    for (size_t k = 0; k < placement.rows.size(); ++k)
      printed << (k ? ", Rule " : " Rule ") << placement.rows[k];
    printed << (placement.movesYours ? " (yours move down behind them)" : "") << ":\n";
    for (const std::string& text : placement.together)
      printed << (text.empty() ? "-" : text) << "\n";
    report = rulecheck::CheckRules(placement.together);
  }
  rulecheck::PrintReport(report, printed);
  PrintShown(printed.str(), std::cout);
  if (!proposal.why.empty()) return kBadInput;
  return report.Clean() ? kFine : kTrapsFound;
}

// The rules that every warning's advice leads to, as a rules file, with
// what changed and, for the nearest set, what it still warns of as comments.
int Fix(const std::vector<std::string>& texts) {
  const rulecheck::FixedSet fixed = rulecheck::FixRules(texts);
  std::ostringstream printed;
  for (const rulecheck::ChangedPin& pin : rulecheck::ChangedPins(texts, fixed.set)) {
    printed << "# Rule " << pin.rule + 1
            << " was: " << (pin.from.empty() ? std::string("empty") : pin.from) << "\n";
  }
  for (const std::string& text : fixed.set)
    printed << (text.empty() ? rulecheck::kEmptyRuleLine : text) << "\n";
  for (const std::string& line : fixed.left) printed << "# still: " << line << "\n";
  PrintShown(printed.str(), std::cout);
  return fixed.clean ? kFine : kTrapsFound;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> texts;
  std::string rulePath;
  std::string messagePath;
  std::string examplePath;
  std::string outPath;
  bool fix = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fix") {
      fix = true;
    } else if ((arg == "--file" || arg == "--map") && i + 1 < argc) {
      (arg == "--file" ? rulePath : messagePath) = argv[++i];
    } else if (arg == "--out" && i + 1 < argc) {
      outPath = argv[++i];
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
    if (!texts.empty() || !messagePath.empty() || fix) {
      std::cerr << "rulecheck: --by-example proposes rules of its own: give it alone, or with "
                   "--file and your rules\n"
                << kUsage;
      return kBadInput;
    }
    if (!rulePath.empty()) {
      std::string file;
      if (!ReadTextFile(rulePath, file)) return kBadInput;
      texts = rulecheck::ReadRuleLines(std::string_view(file));
      if (const std::string problem = rulecheck::RuleCountProblem(texts); !problem.empty()) {
        std::cerr << "rulecheck: " << problem << "\n";
        return kBadInput;
      }
    }
    return ByExample(examplePath, texts);
  }
  if (fix && !messagePath.empty()) {
    std::cerr << "rulecheck: --fix prints rules, not what they send: give --map without it\n";
    return kBadInput;
  }
  if (!outPath.empty() && messagePath.empty()) {
    std::cerr << "rulecheck: --out writes a MIDI file given to --map: give both\n";
    return kBadInput;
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
    texts = rulecheck::ReadRuleLines(std::string_view(file));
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

  if (fix) return Fix(texts);
  const rulecheck::Report report = rulecheck::CheckRules(texts);
  std::ostringstream printed;
  rulecheck::PrintReport(report, printed);
  PrintShown(printed.str(), std::cout);

  if (!messagePath.empty()) {
    const sehost::Input input = sehost::ReadInput(messagePath);
    if (!input.error.empty()) {
      std::cerr << "rulecheck: " << input.error << "\n";
      return kBadInput;
    }
    if (IsMidiFile(messagePath, input.bytes)) {
      std::cout << "mapping " << sehost::ShownText(messagePath) << ":\n";
      const int status = MapFile(texts, messagePath, input.bytes, outPath);
      if (status != kFine) return status;
      return report.Clean() ? kFine : kTrapsFound;
    }
    if (!outPath.empty()) {
      std::cerr << "rulecheck: --out writes a MIDI file, and " << sehost::ShownText(messagePath)
                << " is a message list\n";
      return kBadInput;
    }
    rulecheck::DecodedText decoded = rulecheck::DecodeText(input.bytes);
    if (!decoded.error.empty()) {
      std::cerr << "rulecheck: "
                << (messagePath == "-" ? "standard input" : sehost::ShownName(messagePath)) << ": "
                << decoded.error << "\n";
      return kBadInput;
    }
    std::istringstream messages(decoded.text);
    std::cout << "mapping:\n";
    if (!rulecheck::MapMessages(texts, messages, std::cout, std::cerr)) return kBadInput;
  }
  return report.Clean() ? kFine : kTrapsFound;
}
