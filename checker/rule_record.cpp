#include "checker/rule_record.h"

#include "mapper/rule_parser.h"

namespace rulecheck {

RuleRecord ReadRuleRecord(const std::string& text, const mapper::MappingRule& before) {
  RuleRecord record;
  record.text = text;
  for (const FieldSpan& span : ModuleFieldSpans(text)) {
    std::string field = text.substr(span.offset, span.length);
    const int32_t number = mapper::ParseNumberField(field.c_str());
    const int32_t keyword = mapper::LookupTypeKeyword(field.c_str());
    record.fields.push_back({span, std::move(field), number, keyword});
  }
  record.typed = TypedFields(text);
  record.fits = FitsRuleBuffer(text);
  // The parser writes the rule only when it reads one: a text it cannot read
  // leaves the pin's rule cleared, as the module does.
  record.rule = before;
  record.read = mapper::ReadRuleText(text.c_str(), record.rule);
  if (!record.read) record.rule = mapper::MappingRule{};
  return record;
}

}  // namespace rulecheck
