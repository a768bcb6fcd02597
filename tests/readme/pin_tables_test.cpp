// The user guide's pin tables against the pins each module declares: index, name,
// direction, data type and list items, row for row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvcontroller/plugin_entry.h"
#include "host/host.h"
#include "mapper/mapper_entry.h"
#include "tests/support/markdown_table.h"

namespace {

std::string DirectionWords(int32_t direction) {
  if (direction == kPinInput) return "input";
  if (direction == kPinOutput) return "output";
  return std::to_string(direction);  // a code the guide shows as it is
}

std::string DataTypeWords(int32_t dataType) {
  switch (dataType) {
    case kListValue:
      return "list";
    case kText:
      return "text";
    case kMidi:
      return "MIDI";
    case kBool:
      return "bool";
    case kAudio:
      return "audio";
    case kInt32:
      return "integer";
    default:
      return "code " + std::to_string(dataType);
  }
}

// index | name | direction | data type | items, as the module declares them.
std::vector<std::vector<std::string>> DeclaredPins(SeModuleMain entry) {
  sehost::Host host(entry);
  std::vector<std::vector<std::string>> pins;
  for (int32_t i = 0;; ++i) {
    SEPinProperties pin{};
    if (!host.PinProperties(i, &pin)) break;
    pins.push_back({std::to_string(i), pin.name ? pin.name : "", DirectionWords(pin.direction),
                    DataTypeWords(pin.dataType),
                    pin.listText ? std::string("`") + pin.listText + "`" : "–"});
  }
  return pins;
}

std::vector<std::vector<std::string>> ReadmePins(const std::string& header) {
  std::vector<std::vector<std::string>> pins;
  for (std::vector<std::string> cells :
       test_support::TableRows(test_support::ReadTextFile(PIN_TABLES_GUIDE), header)) {
    EXPECT_EQ(cells.size(), 6u) << cells.front();
    cells.resize(5);  // what it does is prose
    pins.push_back(cells);
  }
  return pins;
}

TEST(PinTables, TheGuideShowsEveryPinOfEachModuleAsItIsDeclared) {
  EXPECT_EQ(ReadmePins("| MIDITovrel pin |"), DeclaredPins(&MIDITovrelMain));
  EXPECT_EQ(ReadmePins("| Pelwick pin |"), DeclaredPins(&PelwickMain));
}

}  // namespace
