/*
 * Drives the mapper module through the test host and checks how it behaves toward a host: the pins
 * and texts it reports, when a rule text is parsed, which rules the scan reaches, and what it asks
 * for. Property queries are answered at once, while rule texts, pin updates and MIDI are queued as
 * events and take effect when a Process call reaches their sample. A test therefore queues,
 * processes, and then reads the rule table, the sent messages or the recorded requests. Rules
 * count from 0, so pin 2, named "Rule 1", feeds rule 0.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "tests/mapper/mapper_host.h"

namespace {

using mapper::MappingRule;
using mapper_test::MapperHost;
using mapper_test::ModuleOf;
using mapper_test::Msg;

// This rule and the next catch the same notes and end the scan with n. They differ only in the
// output channel, so the status byte sent, 0x91 or 0x92, tells which text was in force. The table
// counts channels from 0, so they read back as outChannel 1 and 2.
constexpr char kToChannel2[] = "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*";
constexpr char kToChannel3[] = "1,NoteOn,*,*,*,*,n,3,NoteOn,*,*,*,*";
constexpr char kSentinelText[] = "sentinel";

// A record as a host might hand it over: every field already holds something.
SEPinProperties SentinelRecord() {
  // The record starts uninitialised, so each field is set by hand. The variable pointer is just a
  // recognisable value and must not be followed once this local is gone.
  SEPinProperties record;
  record.variable = &record;
  record.direction = 77;
  record.dataType = 77;
  record.name = kSentinelText;
  record.defaultText = kSentinelText;
  record.listText = kSentinelText;
  record.flags = 0x5A5A;
  record.reserved28 = 0x5A5A;
  return record;
}

TEST(MapperPins, TheTwelvePinsWriteOnlyTheirFields) {
  MapperHost mapper;
  for (int32_t index = 0; index < mapper::kMapperPinCount; ++index) {
    SCOPED_TRACE(index);
    SEPinProperties record = SentinelRecord();
    ASSERT_TRUE(mapper.host.PinProperties(index, &record));
    const bool rulePin = index >= mapper::kFirstRulePin;
    // Pin 2 gives "Rule 1" and pin 11 gives "Rule 10".
    const std::string name = index == 0   ? "MIDI In"
                             : index == 1 ? "MIDI Out"
                                          : "Rule " + std::to_string(index - 1);
    EXPECT_EQ(record.name, name);
    EXPECT_EQ(record.direction, index == mapper::kMidiOutPin ? kPinOutput : kPinInput);
    EXPECT_EQ(record.dataType, rulePin ? kText : kMidi);
    if (rulePin) {
      ASSERT_NE(record.defaultText, nullptr);
      EXPECT_STREQ(record.defaultText, "");
      ASSERT_NE(record.variable, nullptr);
    } else {
      // This compares addresses, not characters: the field must still hold the very pointer the
      // sentinel put there. The variable, by contrast, is overwritten with null on a MIDI pin.
      EXPECT_EQ(record.defaultText, kSentinelText);
      EXPECT_EQ(record.variable, nullptr);
    }
    EXPECT_EQ(record.listText, kSentinelText);
    EXPECT_EQ(record.flags, 0x5A5A);
    EXPECT_EQ(record.reserved28, 0x5A5A);
  }
}

TEST(MapperPins, RulePinsAreBoundToConsecutiveTextsInsideTheModule) {
  MapperHost mapper;
  SEPinProperties first = SentinelRecord();
  ASSERT_TRUE(mapper.host.PinProperties(mapper::kFirstRulePin, &first));
  // A rule pin's variable is the address of a text pointer inside the module. The first serves as
  // the base, and each later pin must lie one element further on.
  auto* texts = static_cast<const char**>(first.variable);
  const auto* object = reinterpret_cast<const char*>(&mapper.Module());
  EXPECT_GE(reinterpret_cast<const char*>(texts), object);
  // The left side points one past the last text, so it may equal the end of the object.
  EXPECT_LE(reinterpret_cast<const char*>(texts + mapper::kRuleCount),
            object + sizeof(mapper::Module));
  for (int32_t rule = 0; rule < mapper::kRuleCount; ++rule) {
    SEPinProperties record = SentinelRecord();
    ASSERT_TRUE(mapper.host.PinProperties(mapper::kFirstRulePin + rule, &record));
    EXPECT_EQ(record.variable, texts + rule) << rule;
  }
}

TEST(MapperPins, IndicesOutsideTheTableLeaveTheRecordUntouched) {
  MapperHost mapper;
  // 12 is the first index past the table. The negative ones would get through a check of the upper
  // limit alone.
  for (int32_t index : {12, 13, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(index);
    const SEPinProperties before = SentinelRecord();
    SEPinProperties record = before;
    EXPECT_FALSE(mapper.host.PinProperties(index, &record));
    // Returning false is not enough; not one byte of the record may change.
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
  }
}

TEST(MapperPins, FurtherPinsActAsRule10) {
  for (int32_t hostPins : {10, 12, 14}) {
    SCOPED_TRACE(hostPins);
    sehost::Host host(&MIDITovrelMain);
    host.SetPinCount(hostPins);
    host.Open();
    mapper::Module& module = ModuleOf(host);
    // Host counts of 10 and 12 both give 12 pins, and 14 gives 14. Only 14 enters the loop below,
    // for pins 12 and 13.
    ASSERT_EQ(module.PinCount(), hostPins > 12 ? hostPins : 12);
    for (int32_t further = 12; further < module.PinCount(); ++further) {
      SEPin* pin = module.GetPin(further);
      ASSERT_NE(pin, nullptr);
      EXPECT_EQ(pin->Index(), 11);
      EXPECT_EQ(pin->DataType(), kText);
      EXPECT_EQ(pin->Variable(), module.GetPin(11)->Variable());
    }
    if (hostPins == 14) {
      // Pin 13 shares pin 11's text variable, so its text must end up in rule 9.
      host.Text(0, 13, kToChannel2);
      host.Process(1);
      EXPECT_EQ(module.Rule(9).outChannel, 1);
      EXPECT_EQ(module.HighestRule(), 9);
    }
  }
}

TEST(MapperModule, Texts) {
  MapperHost mapper;
  SEModuleProperties properties{};
  ASSERT_TRUE(mapper.host.ModuleProperties(&properties));
  EXPECT_STREQ(properties.name, "MIDI Tovrel");
  EXPECT_STREQ(properties.uniqueId, "velquor MIDI message mapper");
  const std::string about = properties.about;
  const std::string version = "MIDITovrel SE module v 0.2 beta\n";
  EXPECT_EQ(about.compare(0, version.size(), version), 0) << about;
  // Four newlines with none at the end make five lines.
  EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 4) << about;
  EXPECT_NE(about.back(), '\n');
  EXPECT_EQ(about.find("\n\n"), std::string::npos) << "no empty line";
  EXPECT_NE(about.find("velquor"), std::string::npos);
  for (const char* address : {"@", "http", "www."})
    EXPECT_EQ(about.find(address), std::string::npos);
}

TEST(MapperModule, HighestRuleAcrossOpenAndClears) {
  MapperHost mapper;
  // The steps run in order on one module. A parsed text can raise the highest rule, but clearing
  // that rule or parsing a lower one leaves it, and Open sets it to 0. After the second Open rule
  // 2 is therefore still in the table but beyond the scan, until rule 3 raises the mark again.
  const struct {
    const char* what;
    int32_t rule;  // -1: a second Open
    const char* text;
    int32_t highest;
  } steps[] = {
      {"after Open", -1, nullptr, 0},       {"rule 5 parsed", 5, kToChannel2, 5},
      {"rule 5 cleared", 5, "", 5},         {"rule 2 parsed below it", 2, kToChannel2, 5},
      {"second Open", -1, nullptr, 0},      {"rule 7 fails to parse", 7, "not a rule", 0},
      {"rule 3 parsed", 3, kToChannel3, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.rule < 0) {
      mapper.host.Open();
    } else {
      mapper.SetRule(step.rule, step.text);
    }
    EXPECT_EQ(mapper.Module().HighestRule(), step.highest);
  }
  // Open kept the table: rule 2 is back in the scan, ahead of rule 3.
  EXPECT_EQ(mapper.Map(Msg(0x90, 0x3C, 0x64)), std::vector<PackedMidi>{Msg(0x91, 0x3C, 0x64)});
}

TEST(MapperModule, AnUpdateReparsesOnlyItsOwnRule) {
  MapperHost mapper;
  for (int32_t rule = 0; rule < 4; ++rule) mapper.SetRule(rule, kToChannel2);
  // The host's texts change behind our back; only an update may bring a change in.
  const std::string changed = kToChannel3;
  // Writing through the text pointers queues no event, so the module is not told. Only the pointer
  // is stored, so the string must outlive the Process call below.
  for (int32_t pin = mapper::kFirstRulePin; pin < mapper::kFirstRulePin + 4; ++pin) {
    *static_cast<const char**>(mapper.host.Pins()[static_cast<size_t>(pin)].variable) =
        changed.c_str();
  }
  // Pin 4 feeds rule 2, the only one expected to read back as outChannel 2. The update on MIDI In
  // must not cause any parsing.
  mapper.host.PinUpdate(mapper.host.Clock(), 4, kPinStatic, -1);  // "Rule 3"
  mapper.host.PinUpdate(mapper.host.Clock(), mapper::kMidiInPin, kPinOneOff, 0);
  mapper.host.Process(1);
  const int32_t expectedChannel[] = {1, 1, 2, 1};
  for (int32_t rule = 0; rule < 4; ++rule) {
    EXPECT_EQ(mapper.Module().Rule(rule).outChannel, expectedChannel[rule]) << rule;
  }
}

TEST(MapperModule, RuleTextsStartNullAndNullReadsAsEmpty) {
  // Construction must not rely on zeroed memory.
  alignas(mapper::Module) unsigned char storage[sizeof(mapper::Module)];
  // Nonzero filler makes a member the constructor forgets show up, where zeroed memory would hide
  // it.
  std::memset(storage, 0xA5, sizeof storage);
  auto* module = new (storage) mapper::Module(nullptr);
  for (int32_t rule = 0; rule < mapper::kRuleCount; ++rule) {
    SEPinProperties record{};
    ASSERT_TRUE(module->GetPinProperties(mapper::kFirstRulePin + rule, &record));
    EXPECT_EQ(*static_cast<const char* const*>(record.variable), nullptr) << rule;
    EXPECT_EQ(module->Rule(rule), MappingRule{}) << rule;
  }
  // Placement new leaves destruction to the caller.
  module->~Module();

  // A host that updates a rule pin before it has ever given it a text.
  MapperHost mapper;
  mapper.host.PinUpdate(0, mapper::kFirstRulePin + 3, kPinOneOff, -1);
  mapper.host.Process(1);
  EXPECT_EQ(mapper.Module().Rule(3), MappingRule{});
  EXPECT_EQ(mapper.Module().HighestRule(), 0);
  EXPECT_EQ(mapper.Map(Msg(0x90, 0x3C, 0x64)), std::vector<PackedMidi>{Msg(0x90, 0x3C, 0x64)});

  // And no host callback at all: the update finds no text and changes nothing.
  sehost::Host silent(&MIDITovrelMain, false);
  silent.Open();
  silent.PinUpdate(0, mapper::kFirstRulePin, kPinOneOff, 0);
  silent.Process(1);
  EXPECT_EQ(ModuleOf(silent).Rule(0), MappingRule{});
}

struct SleepCase {
  const char* what;
  std::vector<std::pair<char, uint32_t>> events;  // 'r' rule text, 'm' MIDI, 'i' MIDI In update
  std::vector<int32_t> requests;                  // host request opcodes, in order
};

TEST(MapperModule, SleepsOnlyWhenNoEventWaits) {
  // The block covers samples 0 to 63. An event at 64 or 100 still waits when it ends, so no sleep
  // is requested. A pin update with nothing behind it gives two sleep requests, whereas a block
  // that ends on MIDI gives one.
  const SleepCase cases[] = {
      {"no events", {}, {kHostSleep}},
      {"rule update then MIDI",
       {{'r', 10}, {'m', 20}},
       {kHostRefreshText, kHostSendMidi, kHostSleep}},
      {"rule update last", {{'r', 10}}, {kHostRefreshText, kHostSleep, kHostSleep}},
      {"MIDI In update parses nothing", {{'i', 10}}, {kHostSleep, kHostSleep}},
      {"an event beyond the block", {{'m', 20}, {'m', 100}}, {kHostSendMidi}},
      {"an event at the block's end", {{'m', 64}}, {}},
  };
  for (const SleepCase& c : cases) {
    SCOPED_TRACE(c.what);
    MapperHost mapper;
    for (const auto& [kind, at] : c.events) {
      if (kind == 'r') mapper.host.Text(at, mapper::kFirstRulePin, kToChannel2);
      if (kind == 'm') mapper.host.Midi(at, Msg(0x90, 0x3C, 0x64));
      if (kind == 'i') mapper.host.PinUpdate(at, mapper::kMidiInPin, kPinOneOff, 0);
    }
    // Earlier records are dropped so that only this block's requests are compared.
    mapper.host.ClearRecords();
    mapper.host.Process(64);
    std::vector<int32_t> opcodes;
    for (const sehost::HostRequest& r : mapper.host.Requests()) opcodes.push_back(r.opcode);
    EXPECT_EQ(opcodes, c.requests);
  }
}

TEST(MapperModule, ARuleChangeTakesEffectAtItsSample) {
  MapperHost mapper;
  mapper.SetRule(0, kToChannel2);
  // SetRule has already run a one-sample block, so event times are counted from the present clock.
  const uint32_t t = mapper.host.Clock();
  const PackedMidi note = Msg(0x90, 0x3C, 0x64);
  mapper.host.Midi(t + 5, note);
  mapper.host.Midi(t + 10, note);  // added before the change at its own sample
  // Events at one sample are handled in the order they were queued. The note already queued for t
  // + 10 still goes to channel 2, and the one at t + 20 is the first to go to channel 3.
  mapper.host.Text(t + 10, mapper::kFirstRulePin, kToChannel3);
  mapper.host.Midi(t + 20, note);
  mapper.host.ClearRecords();
  mapper.host.Process(32);
  const std::vector<sehost::SentMidi> expected = {
      {t + 5, mapper::kMidiOutPin, Msg(0x91, 0x3C, 0x64)},
      {t + 10, mapper::kMidiOutPin, Msg(0x91, 0x3C, 0x64)},
      {t + 20, mapper::kMidiOutPin, Msg(0x92, 0x3C, 0x64)},
  };
  EXPECT_EQ(mapper.host.Sent(), expected);
}

}  // namespace
