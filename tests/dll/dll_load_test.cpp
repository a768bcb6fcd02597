// The DLL as a host of another author sees it: loaded with LoadLibrary, reached
// only through `main`, the descriptor's dispatcher and its process entry.
#include <gtest/gtest.h>

#include "host/host.h"
#include "host/module_library.h"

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

// Each deliverable, loaded as a host loads it, names itself and does its job.
TEST(DllLoad, MapperDllMovesAChannel) {
  sehost::ModuleLibrary library;
  ASSERT_TRUE(library.Load(SE_MAPPER_DLL)) << library.Error();
  sehost::Host host(library.Entry());
  SEModuleProperties properties{};
  ASSERT_TRUE(host.ModuleProperties(&properties));
  EXPECT_STREQ(properties.name, "MIDI Tovrel");
  host.SetPinCount(12);
  host.Open();
  ASSERT_EQ(host.Pins().size(), 12u);
  host.Text(0, 2, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*");
  host.Midi(10, 0x643C90);
  host.Process(64);
  const std::vector<sehost::SentMidi> expected = {{10, 1, 0x643C91}};
  EXPECT_EQ(host.Sent(), expected);
  EXPECT_GE(host.SleepRequests(), 1);
}

TEST(DllLoad, ConverterDllSendsAControlChange) {
  sehost::ModuleLibrary library;
  ASSERT_TRUE(library.Load(SE_CONVERTER_DLL)) << library.Error();
  sehost::Host host(library.Entry());
  SEModuleProperties properties{};
  ASSERT_TRUE(host.ModuleProperties(&properties));
  EXPECT_STREQ(properties.name, "Pelwick");
  host.SetClock(5000);
  host.Open();
  ASSERT_EQ(host.Pins().size(), 7u);
  host.Audio(0).assign(host.Audio(0).size(), 1.0f);  // gate open
  host.Audio(3).assign(host.Audio(3).size(), 0.5f);  // value 63
  host.Process(32);
  const std::vector<sehost::SentMidi> expected = {{5000, 5, 0x3F01B0}};
  EXPECT_EQ(host.Sent(), expected);
}

TEST(DllLoad, MissingFileIsAnErrorNotACrash) {
  sehost::ModuleLibrary library;
  EXPECT_FALSE(library.Load("no-such-module.dll"));
  EXPECT_FALSE(library.Error().empty());
}

}  // namespace
