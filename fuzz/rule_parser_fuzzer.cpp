// Any bytes as the text of a rule pin. The first byte picks the rule pin and
// the rules already in place; the rest is the text, up to its first zero byte,
// placed at the very end of an allocation of its own.
//
// Checked: reading the same text twice gives the same rule; a text that gives
// no rule leaves the rule as it was; the text is never written; through the
// module, the parse changes no other rule and raises the highest rule only on
// success; and the module's rule is the one the parser read.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "fuzz/guarded_text.h"
#include "host/host.h"
#include "mapper/mapper_entry.h"
#include "mapper/mapper_module.h"
#include "mapper/rule_parser.h"

namespace {

const char* const kRulesInPlace[] = {
    "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*",
    "*,ProgChg,1,10,*,*,y,*,ProgChg,11,20,*,*",
    "*,Ctrl,1,10,*,*,n,*,ProgChg,1,10,*,*,<,>",
    "",
};

bool Plausible(const mapper::MappingRule& rule, char passBefore) {
  auto mark = [](char m) {
    return m == 0 || m == mapper::kRouteFirstToSecond || m == mapper::kRouteSecondToFirst;
  };
  const bool pass = rule.passThrough == mapper::kPassYes || rule.passThrough == mapper::kPassNo ||
                    rule.passThrough == passBefore;
  return pass && mark(rule.routeMark1) && mark(rule.routeMark2) &&
         (rule.routeMark1 != 0 || rule.routeMark2 == 0);
}

// Answers the text requests itself, with the guarded text for the pin under test
// and the rule in place for the others.
class TextHost : public sehost::RequestObserver {
 public:
  int32_t pin = -1;
  const char* text = nullptr;
  const char* others = nullptr;
  const std::vector<SEPinProperties>* pins = nullptr;

  bool OnRequest(SEModDescriptor*, int32_t opcode, int32_t index, int32_t, void*) override {
    if (opcode != kHostRefreshText) return false;
    *static_cast<const char**>((*pins)[static_cast<size_t>(index)].variable) =
        index == pin ? text : others;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t ruleIndex = data[0] % mapper::kRuleCount;
  const char* inPlace = kRulesInPlace[(data[0] / mapper::kRuleCount) % 4];
  GuardedText text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The parser alone.
  mapper::MappingRule before{};
  mapper::ReadRuleText(inPlace, before);
  mapper::MappingRule first = before;
  const bool read = mapper::ReadRuleText(text.Get(), first);
  if (!read) FUZZ_CHECK(first == before, "a text that gives no rule wrote to the rule");
  if (read)
    FUZZ_CHECK(Plausible(first, before.passThrough),
               "the rule holds a flag or a mark no text can give");
  mapper::MappingRule second = first;
  FUZZ_CHECK(mapper::ReadRuleText(text.Get(), second) == read,
             "the same text read twice: once a rule, once not");
  FUZZ_CHECK(second == first, "the same text read twice gives two rules");
  FUZZ_CHECK(text.Unchanged(), "the parser wrote to the host's text");

  // Through the module: every rule pin gets the rule in place, then one gets the text.
  TextHost observer;
  auto host = std::make_unique<sehost::Host>(&MIDITovrelMain, &observer);
  host->Open();
  observer.pins = &host->Pins();
  observer.others = inPlace;
  for (int32_t pin = mapper::kFirstRulePin; pin < mapper::kMapperPinCount; ++pin)
    host->PinUpdate(0, pin, 0, 0);
  host->Process(1);
  auto& module =
      *static_cast<mapper::Module*>(static_cast<SEModule_base*>(host->Descriptor()->object));
  mapper::MappingRule rules[mapper::kRuleCount];
  for (int32_t i = 0; i < mapper::kRuleCount; ++i) rules[i] = module.Rule(i);
  const int32_t highest = module.HighestRule();

  observer.pin = mapper::kFirstRulePin + ruleIndex;
  observer.text = text.Get();
  host->PinUpdate(1, observer.pin, 1, 0);
  host->Process(1);
  for (int32_t i = 0; i < mapper::kRuleCount; ++i) {
    if (i != ruleIndex) FUZZ_CHECK(module.Rule(i) == rules[i], "a parse changed another rule");
  }
  mapper::MappingRule expected = rules[ruleIndex];
  if (!mapper::ReadRuleText(text.Get(), expected)) expected = mapper::MappingRule{};
  FUZZ_CHECK(module.Rule(ruleIndex) == expected,
             "the module's rule is not the one the parser reads");
  FUZZ_CHECK(module.HighestRule() == (read ? std::max(highest, ruleIndex) : highest),
             "the highest rule moved wrongly");
  FUZZ_CHECK(text.Unchanged(), "the module wrote to the host's text");
  host->Close();
  return 0;
}
