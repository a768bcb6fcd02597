#include "checker/rule_fields.h"

#include <cstring>

#include "mapper/field_splitter.h"
#include "mapper/rule_parser.h"

namespace rulecheck {

std::vector<FieldSpan> ModuleFieldSpans(const std::string& text) {
  // The splitter terminates fields in place, so it works on a copy, cut at the
  // first zero byte as the module would see the text.
  std::vector<char> buffer(text.c_str(), text.c_str() + std::strlen(text.c_str()) + 1);
  mapper::FieldSplitter splitter(buffer.data());
  std::vector<FieldSpan> spans;
  while (const char* field = splitter.Next()) {
    spans.push_back({static_cast<size_t>(field - buffer.data()), std::strlen(field)});
  }
  return spans;
}

std::vector<std::string> ModuleFields(const std::string& text) {
  std::vector<std::string> fields;
  for (const FieldSpan& span : ModuleFieldSpans(text))
    fields.push_back(text.substr(span.offset, span.length));
  return fields;
}

std::vector<std::string> TypedFields(const std::string& text) {
  std::vector<std::string> fields(1);
  for (const char c : std::string(text.c_str())) {
    if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

bool FitsRuleBuffer(const std::string& text) {
  return std::strlen(text.c_str()) < mapper::kRuleTextCapacity;
}

size_t RuleTextLength(const std::string& text) { return std::strlen(text.c_str()); }

std::string KeptRuleText(const std::string& text, size_t length) {
  if (length <= kKeptRuleBytes) return text;
  // Continuation bytes are 10xxxxxx.
  const auto sequenceEnd = [&](size_t end) {
    while (end < length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
  };
  std::string kept = text.substr(0, sequenceEnd(kKeptRuleBytes));
  // Commas alone are no field, and the module reads a field in the whole
  // text: such a part ends with the text's first character that is no comma.
  if (kept.find_first_not_of(',') == std::string::npos) {
    const size_t field = text.find_first_not_of(',');
    if (field < length) {
      kept.pop_back();
      kept.append(text, field, sequenceEnd(field + 1) - field);
    }
  }
  return kept;
}

std::string Trimmed(const std::string& field) {
  const char* space = " \t\r\n\v\f";
  const size_t first = field.find_first_not_of(space);
  if (first == std::string::npos) return "";
  return field.substr(first, field.find_last_not_of(space) - first + 1);
}

}  // namespace rulecheck
