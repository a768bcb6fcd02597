// The workbench engine's C API, every export, with what a hostile page or
// link could hand it. The input: a byte for how often the rule list is
// repeated, four for the field number (any int, little-endian), then eight
// texts cut at zero bytes: rules, messages, a rule text and a field value,
// Pelwick's settings, a recipe's name and its values, the pins' lines; the
// rest of the input, zero bytes too, is a file's bytes. A text not given is
// null.
//
// The repeat byte gives 1 to 16 copies of the rule list, either side of the
// ten rules the engine holds, and four of its values 1,009 to 16,129 copies,
// so that short inputs reach tens of thousands of rules without every input
// paying for them: each export reads the whole list.
//
// Checked: every answer is a JSON object (wb_with_field's a text), no export
// writes to the texts it is given, and more than ten rules, counted as the
// line feeds plus one, are refused by every export that takes rules. The file
// is read as a rules file and as a MIDI recording; the pins' lines, any
// text and so seldom hexadecimal digits, as a rules file's digits too.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/guarded_text.h"
#include "workbench/wasm/engine_exports.h"

namespace {

constexpr size_t kTexts = 8;

// The input's texts, each in an allocation of its own; missing ones are null.
// What follows the last text is the file.
class Texts {
 public:
  Texts(const uint8_t* data, size_t size) {
    const char* at = reinterpret_cast<const char*>(data);
    const char* end = at + size;
    while (at < end && m_texts.size() < kTexts) {
      const char* zero =
          static_cast<const char*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
      const size_t length = static_cast<size_t>((zero ? zero : end) - at);
      m_texts.push_back(std::make_unique<GuardedText>(at, length));
      at += length + 1;
    }
    if (at < end) m_file.assign(at, end);
  }
  const std::string& File() const { return m_file; }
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
  std::string m_file;
};

// Four values in the middle of the byte's range: libFuzzer's mutations favour
// 0x00 and 0xFF, which would make most inputs pay for thousands of copies.
constexpr uint8_t kManyCopies = 0xA0;

size_t CopiesOf(uint8_t repeat) {
  if (repeat < kManyCopies || repeat >= kManyCopies + 4) return 1 + repeat % 16u;
  const size_t step = repeat - kManyCopies + 1u;  // 1 to 4
  return 1 + step * step * 1008;
}

bool IsObject(const char* answer) {
  const size_t length = answer ? std::strlen(answer) : 0;
  return length >= 2 && answer[0] == '{' && answer[length - 1] == '}';
}

bool IsRefusal(const char* answer) { return std::strncmp(answer, "{\"error\":\"", 10) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const size_t copies = CopiesOf(data[0]);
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
  // Every line is a row, the last one too: the rows are the line feeds plus one.
  const size_t rows = 1 + static_cast<size_t>(std::count(repeated.begin(), repeated.end(), '\n'));
  const bool tooMany = rows > 10;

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
  FUZZ_CHECK(IsObject(wb_read_link(rules.Get())), "a link answers a JSON object");
  FUZZ_CHECK(wb_with_field(texts[2], field, texts[3]) != nullptr, "a field edit answers a text");
  FUZZ_CHECK(IsObject(wb_pelwick(texts[4])), "a Pelwick run answers a JSON object");
  // The cookbook's answer depends on no input: it is asked once a process.
  static const bool cookbookIsObject = IsObject(wb_recipes());
  FUZZ_CHECK(cookbookIsObject, "the cookbook answers a JSON object");
  FUZZ_CHECK(IsObject(wb_fill_recipe(texts[5], texts[6])), "a recipe answers a JSON object");
  FUZZ_CHECK(IsObject(wb_learn(texts[2], texts[3], texts[1])), "learning answers a JSON object");
  checkRulesAnswer(wb_examples(texts[1], rules.Get(), texts[7]));
  checkRefusesTooMany(wb_advice(rules.Get(), texts[7], field % 11, field / 11 % 8));
  // The page hands a file over as hexadecimal digits: any bytes can arrive.
  std::string fileHex;
  fileHex.reserve(2 * texts.File().size());
  for (const char byte : texts.File()) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    fileHex.push_back(kDigits[static_cast<uint8_t>(byte) >> 4]);
    fileHex.push_back(kDigits[static_cast<uint8_t>(byte) & 15]);
  }
  const GuardedText file(fileHex.data(), fileHex.size());
  FUZZ_CHECK(IsObject(wb_read_rules(file.Get())), "a rules file answers a JSON object");
  FUZZ_CHECK(IsObject(wb_read_rules(texts[7])), "a rules file answers a JSON object");
  checkRefusesTooMany(wb_recording(rules.Get(), file.Get()));
  FUZZ_CHECK(rules.Unchanged() && texts.Unchanged() && file.Unchanged(),
             "no export writes to its texts");
  return 0;
}
