/*
 * Checks what the converter module tells a host about itself: the record for each pin, and its
 * name, identifier and about text. The pin table tests fill a record with sentinel values, let the
 * module answer through the host and then compare, so a field the module wrote can be told from
 * one it left alone. Pins past the fixed seven are read from the module object instead, and the
 * text test splits the about text into lines.
 */
#include <cstring>
#include <set>
#include <sstream>

#include "tests/cvcontroller/converter_host.h"

namespace {

using cvtest::ConverterHost;

// Whatever the host's record held before: a field the module leaves alone keeps it.
const char kSentinelText[] = "host's own";
// Not null, so that the null variable expected of the MIDI pin shows up as a write.
void* const kSentinelVariable = reinterpret_cast<void*>(uintptr_t{0x5EED});
constexpr int32_t kSentinelNumber = -777;

SEPinProperties SentinelRecord() {
  SEPinProperties record;
  record.variable = kSentinelVariable;
  record.direction = kSentinelNumber;
  record.dataType = kSentinelNumber;
  record.name = kSentinelText;
  record.defaultText = kSentinelText;
  record.listText = kSentinelText;
  record.flags = kSentinelNumber;
  record.reserved28 = kSentinelNumber;
  return record;
}

// Null matches only null, which keeps a null the module wrote apart from text it left alone;
// strcmp itself must not be given a null pointer.
bool SameText(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

TEST(PinTable, SevenPinsWithTheirFieldsAndTheRestOfTheRecordUntouched) {
  const char* const kKept = kSentinelText;  // a blank cell: not written
  // In the two text columns nullptr means the module writes a null pointer, while kKept means the
  // sentinel text survives. Gate, for example, gets a null default, keeps its list text and has
  // its flags set to 512.
  const struct {
    const char* name;
    int32_t direction;
    int32_t dataType;
    const char* defaultText;
    const char* listText;
    int32_t flags;
  } pins[] = {
      {"Gate", kPinInput, kAudio, nullptr, kKept, 512},
      {"Controller CV", kPinInput, kAudio, nullptr, kKept, 512},
      {"Controller", kPinInput, kListValue, "1", "range:0,127", kSentinelNumber},
      {"Value CV", kPinInput, kAudio, nullptr, kKept, 512},
      {"Channel", kPinInput, kListValue, nullptr, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
       kSentinelNumber},
      {"MIDI Out", kPinOutput, kMidi, kKept, kKept, kSentinelNumber},
      {"Controller Select Mode", kPinHostDefinedDirection, kListValue, nullptr, "List,CV",
       kSentinelNumber},
  };
  ConverterHost converter;
  const auto* object = reinterpret_cast<const char*>(&converter.Module());
  std::set<void*> variables;
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    SEPinProperties record = SentinelRecord();
    ASSERT_TRUE(converter.host.PinProperties(i, &record));
    EXPECT_STREQ(record.name, pins[i].name);
    EXPECT_EQ(record.direction, pins[i].direction);
    EXPECT_EQ(record.dataType, pins[i].dataType);
    EXPECT_TRUE(SameText(record.defaultText, pins[i].defaultText)) << record.defaultText;
    EXPECT_TRUE(SameText(record.listText, pins[i].listText)) << record.listText;
    EXPECT_EQ(record.flags, pins[i].flags);
    EXPECT_EQ(record.reserved28, kSentinelNumber);
    if (pins[i].dataType == kMidi) {
      EXPECT_EQ(record.variable, nullptr);
    } else {
      // A member of this very module, a different one for each pin.
      const auto* variable = static_cast<const char*>(record.variable);
      EXPECT_GE(variable, object);
      EXPECT_LT(variable, object + sizeof(cvcontroller::Module));
      EXPECT_TRUE(variables.insert(record.variable).second);
    }
  }
}

TEST(PinTable, IndicesBeyondTheSevenPinsAnswerFalseAndWriteNothing) {
  ConverterHost converter;
  // 7 is the first index past the table, and the negative ones catch a check of the upper bound
  // alone.
  for (int32_t index : {7, 8, -1, INT32_MIN}) {
    SCOPED_TRACE(index);
    SEPinProperties record = SentinelRecord();
    EXPECT_FALSE(converter.host.PinProperties(index, &record));
    const SEPinProperties sentinel = SentinelRecord();
    // Comparing bytes covers the pointers themselves, so even equal text at another address would
    // count as a write.
    EXPECT_EQ(std::memcmp(&record, &sentinel, sizeof record), 0);
  }
}

TEST(PinTable, FurtherPinsReportTheirOwnPositionOnTheModePinsVariable) {
  sehost::Host host(&PelwickMain);
  // The count has to be in place before Open, during which the module asks the host for it.
  host.SetPinCount(9);
  host.Open();
  auto& module = *static_cast<cvcontroller::Module*>(host.Descriptor()->object);
  ASSERT_EQ(module.PinCount(), 9);
  SEPinProperties mode = SentinelRecord();
  ASSERT_TRUE(host.PinProperties(cvcontroller::kSelectMode, &mode));
  for (int32_t i : {7, 8}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(module.GetPin(i)->Index(), i);
    EXPECT_EQ(module.GetPin(i)->DataType(), kListValue);
    EXPECT_EQ(module.GetPin(i)->Variable(), mode.variable);
  }
}

TEST(ModuleTexts, NameIdentifierAndFiveLineAbout) {
  ConverterHost converter;
  SEModuleProperties properties{};
  ASSERT_TRUE(converter.host.ModuleProperties(&properties));
  EXPECT_STREQ(properties.name, "Pelwick");
  EXPECT_STREQ(properties.uniqueId, "velquor Pelwick");
  const std::string about = properties.about;
  std::vector<std::string> lines;
  std::istringstream text(about);
  // getline yields no extra empty line for a line feed at the very end, so that case needs its own
  // check of the last character below.
  for (std::string line; std::getline(text, line, '\n');) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << about;
  EXPECT_EQ(lines[0], "Pelwick V1.2");
  for (const std::string& line : lines) {
    EXPECT_FALSE(line.empty()) << "a double line feed";
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
  EXPECT_NE(about.back(), '\n');
  EXPECT_NE(about.find("velquor"), std::string::npos);
  EXPECT_EQ(about.find('@'), std::string::npos);  // no address that nobody gave us
  EXPECT_EQ(about.find("://"), std::string::npos);
}

}  // namespace
