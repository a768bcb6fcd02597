// Names from outside, as the host prints them: a module's own texts and the
// paths of files and DLLs are shown escaped, never played on the terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/module_library.h"
#include "host/scenario.h"
#include "se_sdk/se_module_base.h"

namespace {

// A module whose name, identifier and about text carry a terminal's escape
// codes; its pin is named so too.
class HostileModule : public SEModule_base {
 public:
  using SEModule_base::SEModule_base;
  bool GetModuleProperties(SEModuleProperties* properties) noexcept override {
    properties->name = "\x1B]0;PWNED\x07";
    properties->uniqueId = nullptr;
    properties->about = "V1\n\x1B[2Jcleared\n\xE2\x80\xAEreversed";
    return true;
  }
  bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept override {
    if (index != 0) return false;
    properties->name = "\x1B[31mred";
    properties->direction = kPinInput;
    properties->dataType = kListValue;
    properties->variable = &m_value;
    return true;
  }

 private:
  int32_t m_value = 0;
};

SEModDescriptor* SE_CALL HostileMain(HostCallback callback) {
  return SeCreateModule<HostileModule>(callback);
}

TEST(ShownNames, AModulesTextsAreShownEscaped) {
  std::istringstream scenario("properties\nopen\naudio 0 1\n");
  std::ostringstream out, errors;
  EXPECT_EQ(sehost::PlayScenario(scenario, &HostileMain, out, errors), 2);
  EXPECT_EQ(out.str(),
            "name: \\x1B]0;PWNED\\x07\nid: (none)\nabout:\nV1\n\\x1B[2Jcleared\n\\u202Ereversed\n"
            "open at 0, 1 pins declared\n");
  EXPECT_EQ(errors.str(), "scenario line 3: pin 0 (\\x1B[31mred) is not an audio pin: audio 0 1\n");
}

TEST(ShownNames, AModulePathIsShownEscapedWhenItCannotBeLoaded) {
  sehost::ModuleLibrary library;
  EXPECT_FALSE(library.Load("/tmp/\x1B]0;PWNED\x07\x1B[2J.dll"));
  EXPECT_NE(library.Error().find("/tmp/\\x1B]0;PWNED\\x07\\x1B[2J.dll"), std::string::npos)
      << library.Error();
  EXPECT_EQ(library.Error().find('\x1B'), std::string::npos);
}

}  // namespace
