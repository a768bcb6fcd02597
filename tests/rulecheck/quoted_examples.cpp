/*
 * Finds worked examples in prose by searching for arrows and reading the hex bytes on both sides,
 * then replays each one and compares the results. An arrow without a whole message right before it
 * is passed over silently. A mismatch is recorded and the loop goes on, so the count returned
 * includes examples that failed.
 */
#include "tests/rulecheck/quoted_examples.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "host/midi_hex.h"
#include "tests/oracle/engine_sweep.h"

namespace rulecheck_test {
namespace {

// Uppercase digits only; the length test comes first so that both reads stay inside the text.
bool IsHexByte(const std::string& text, size_t at) {
  return at + 2 <= text.size() && std::isxdigit(static_cast<unsigned char>(text[at])) &&
         std::isxdigit(static_cast<unsigned char>(text[at + 1])) &&
         !std::islower(static_cast<unsigned char>(text[at])) &&
         !std::islower(static_cast<unsigned char>(text[at + 1]));
}

// Three or four hex bytes starting at `at`; `end` is left after them.
std::optional<PackedMidi> MessageAt(const std::string& text, size_t at, size_t& end) {
  size_t bytes = 0;
  end = at;
  // A byte that runs into a letter or digit does not count, such as the B0 of "B01".
  while (bytes < 4 && IsHexByte(text, end) &&
         (end + 2 == text.size() || !std::isalnum(static_cast<unsigned char>(text[end + 2])))) {
    ++bytes;
    end += 2;
    if (bytes < 4 && end + 1 < text.size() && text[end] == ' ' && IsHexByte(text, end + 1)) {
      ++end;
    } else {
      break;
    }
  }
  if (bytes < 3) return std::nullopt;
  return sehost::ReadMidiHex(text.substr(at, end - at));
}

}  // namespace

std::vector<Quoted> QuotedExamples(const std::string& text) {
  std::vector<Quoted> quoted;
  const std::string arrow = " -> ";
  for (size_t at = text.find(arrow); at != std::string::npos; at = text.find(arrow, at + 1)) {
    // The incoming message: the three or four bytes just before the arrow.
    std::optional<PackedMidi> incoming;
    // Four bytes with their spaces take 11 characters, three take 8. The longer goes first,
    // because the last three bytes of a four-byte message also follow a space and would match
    // alone. In "B0 01 05 -> C0 FF 04" the arrow is at 8, so 11 is skipped and 8 starts at 0.
    for (size_t length : {11u, 8u}) {
      size_t end = 0;
      if (at < length) continue;
      const auto m = MessageAt(text, at - length, end);
      if (m && end == at &&
          (at - length == 0 || text[at - length - 1] == ' ' || text[at - length - 1] == '(')) {
        incoming = m;
        break;
      }
    }
    if (!incoming) continue;
    Quoted q{*incoming, {}};
    size_t next = at + arrow.size();
    if (text.compare(next, 7, "nothing") != 0) {
      for (;;) {
        size_t end = 0;
        const auto sent = MessageAt(text, next, end);
        if (!sent) break;
        q.sent.push_back(*sent);
        // A comma followed by prose ends the list. The value this call leaves in `next` is
        // overwritten below.
        if (text.compare(end, 2, ", ") != 0 || !MessageAt(text, end + 2, next)) break;
        next = end + 2;
      }
    }
    quoted.push_back(q);
  }
  return quoted;
}

int ExpectQuotedExamplesAreWhatTheModuleSends(const std::vector<std::string>& texts,
                                              const rulecheck::Report& report) {
  int checked = 0;
  for (const rulecheck::RuleReport& rule : report.rules) {
    for (const Quoted& q : QuotedExamples(rule.words.sends)) {
      ++checked;
      const auto sent = rulecheck::PlayThroughModule({rule.text}, {q.incoming})[0];
      EXPECT_EQ(q.sent.size(), 1u) << rule.words.sends;
      // The size check above does not stop the test, so both lists are tested for emptiness before
      // indexing.
      EXPECT_TRUE(!sent.empty() && !q.sent.empty() && sent[0] == q.sent[0])
          << "rule " << rule.number << " sends: " << rule.words.sends;
    }
    for (const rulecheck::Warning& w : rule.warnings) {
      for (const Quoted& q : QuotedExamples(w.text)) {
        ++checked;
        // Whole lists are compared, so "nothing" matches only when nothing is sent.
        EXPECT_EQ(rulecheck::PlayThroughModule(texts, {q.incoming})[0], q.sent)
            << "rule " << rule.number << " warning: " << w.text;
      }
    }
  }
  return checked;
}

}  // namespace rulecheck_test
