// The workbench engine's C API, every export, with what a hostile page or
// link could hand it. The input: a byte for how often the rule list is
// repeated (so that short inputs reach tens of thousands of rules), four for
// the field number (any int, little-endian), then texts cut at zero bytes:
// rules, messages, a rule text and a field value, Pelwick's settings, a
// recipe's name and its values, the pins' lines, a MIDI file's bytes. A text
// not given is null.
//
// Checked: every answer is a JSON object (wb_with_field's a text), no export
// writes to the texts it is given, and more than ten rules are refused by
// every export that takes rules.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/guarded_text.h"
#include "workbench/engine/rule_rows.h"
#include "workbench/wasm/engine_exports.h"

namespace {

// The input's texts, each in an allocation of its own; missing ones are null.
class Texts {
 public:
  Texts(const uint8_t* data, size_t size) {
    const char* at = reinterpret_cast<const char*>(data);
    const char* end = at + size;
    while (at < end) {
      const char* zero =
          static_cast<const char*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
      const size_t length = static_cast<size_t>((zero ? zero : end) - at);
      m_texts.push_back(std::make_unique<GuardedText>(at, length));
      at += length + 1;
    }
  }
  const char* operator[](size_t k) const {
    return k < m_texts.size() ? m_texts[k]->Get() : nullptr;
  }
  bool Unchanged() const {
    for (const auto& text : m_texts) {
      if (!text->Unchanged()) return false;
    }
    return true;
  }

 private:
  std::vector<std::unique_ptr<GuardedText>> m_texts;
};

bool IsObject(const char* answer) {
  const size_t length = answer ? std::strlen(answer) : 0;
  return length >= 2 && answer[0] == '{' && answer[length - 1] == '}';
}

bool IsRefusal(const char* answer) { return std::strncmp(answer, "{\"error\":\"", 10) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const size_t copies = 1 + size_t{data[0]} * data[0] / 4;  // 1 to 16,257
  uint32_t fieldBits = 0;
  std::memcpy(&fieldBits, data + 1, sizeof fieldBits);
  const int field = static_cast<int>(fieldBits);
  const Texts texts(data + 5, size - 5);

  const std::string rule = texts[0] ? texts[0] : "";
  std::string repeated;
  for (size_t k = 0; k < copies; ++k) {
    if (k) repeated.push_back('\n');
    repeated.append(rule);
  }
  const GuardedText rules(repeated.data(), repeated.size());
  const bool tooMany = workbench::RuleLines(repeated).size() > 10;

  // An answer lasts until the next call: each is checked before the next.
  const auto checkRulesAnswer = [tooMany](const char* answer) {
    FUZZ_CHECK(IsObject(answer), "a rules export answers a JSON object");
    FUZZ_CHECK(IsRefusal(answer) == tooMany, "more than ten rules, and only they, are refused");
  };
  // Exports that refuse other inputs too (an advice of no warning, a file that
  // is no MIDI file): more than ten rules are still refused.
  const auto checkRefusesTooMany = [tooMany](const char* answer) {
    FUZZ_CHECK(IsObject(answer), "a rules export answers a JSON object");
    FUZZ_CHECK(!tooMany || IsRefusal(answer), "more than ten rules are refused");
  };
  // Pin lines come from the engine, but a hostile page could hand any text back.
  checkRulesAnswer(wb_rows(rules.Get(), texts[7]));
  checkRulesAnswer(wb_check(rules.Get(), texts[7], nullptr));
  checkRulesAnswer(wb_scaling(rules.Get()));
  checkRulesAnswer(wb_bends(rules.Get()));
  checkRulesAnswer(wb_map(rules.Get(), texts[7], texts[1]));
  FUZZ_CHECK(IsObject(wb_read_rules(rules.Get())), "a rules file answers a JSON object");
  FUZZ_CHECK(IsObject(wb_read_link(rules.Get())), "a link answers a JSON object");
  FUZZ_CHECK(wb_with_field(texts[2], field, texts[3]) != nullptr, "a field edit answers a text");
  FUZZ_CHECK(IsObject(wb_pelwick(texts[4])), "a Pelwick run answers a JSON object");
  FUZZ_CHECK(IsObject(wb_recipes()), "the cookbook answers a JSON object");
  FUZZ_CHECK(IsObject(wb_fill_recipe(texts[5], texts[6])), "a recipe answers a JSON object");
  FUZZ_CHECK(IsObject(wb_learn(texts[2], texts[3], texts[1])), "learning answers a JSON object");
  checkRulesAnswer(wb_examples(texts[1], rules.Get(), texts[7]));
  checkRefusesTooMany(wb_advice(rules.Get(), texts[7], field % 11, field / 11 % 8));
  // The page hands a file over as hexadecimal digits: any bytes can arrive.
  std::string fileHex;
  for (const char* at = texts[8]; at && *at; ++at) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    fileHex.push_back(kDigits[static_cast<uint8_t>(*at) >> 4]);
    fileHex.push_back(kDigits[static_cast<uint8_t>(*at) & 15]);
  }
  const GuardedText file(fileHex.data(), fileHex.size());
  checkRefusesTooMany(wb_recording(rules.Get(), file.Get()));
  FUZZ_CHECK(rules.Unchanged() && texts.Unchanged() && file.Unchanged(),
             "no export writes to its texts");
  return 0;
}
