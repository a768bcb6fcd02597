// The DLL as a host of another author sees it: loaded with LoadLibrary, reached
// only through `main`, the descriptor's dispatcher and its process entry.
#include <gtest/gtest.h>

#include "host.h"
#include "module_library.h"

namespace {

TEST(DllLoad, ProbeDllIsDrivenThroughItsDescriptorAlone) {
  sehost::ModuleLibrary library;
  ASSERT_TRUE(library.Load(SE_PROBE_DLL)) << library.Error();
  sehost::Host host(library.Entry());
  ASSERT_TRUE(host.Created());
  EXPECT_EQ(host.Descriptor()->magic, kDescriptorMagic);
  EXPECT_TRUE(host.QueueEmpty());
  host.SetClock(100);
  host.SetPinCount(9);
  host.Open();
  ASSERT_EQ(host.Pins().size(), 7u);
  EXPECT_STREQ(host.Pins()[0].name, "List");
  host.Text(100, 1, "from the host");
  EXPECT_FALSE(host.QueueEmpty());
  host.Process(64);
  EXPECT_TRUE(host.QueueEmpty());
  ASSERT_FALSE(host.Requests().empty());
  // Open asked for the clock and the pin count, the update for the text.
  EXPECT_EQ(host.Requests().back().opcode, kHostRefreshText);
  EXPECT_EQ(host.Close(), 1);
}

TEST(DllLoad, MissingFileIsAnErrorNotACrash) {
  sehost::ModuleLibrary library;
  EXPECT_FALSE(library.Load("no-such-module.dll"));
  EXPECT_FALSE(library.Error().empty());
}

}  // namespace
