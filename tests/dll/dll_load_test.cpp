// The DLL as a host of another author sees it: loaded with LoadLibrary, reached
// only through `main`, the descriptor's dispatcher and its process entry.
#include <gtest/gtest.h>

#include <bit>

#include "host/host.h"
#include "host/module_library.h"
#include "tests/cvcontroller/x87_state.h"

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

namespace {

struct Deliverable {
  const char* path;
  int32_t pins;
};
const Deliverable kModuleDlls[] = {{SE_MAPPER_DLL, 12}, {SE_CONVERTER_DLL, 7}};

// A host that hands a record opcode no record, before Open and after: each is
// refused (0), and the module then answers and runs as before.
TEST(DllLoad, RecordOpcodesWithoutARecordAreRefusedNotFollowed) {
  for (const Deliverable& dll : kModuleDlls) {
    SCOPED_TRACE(dll.path);
    sehost::ModuleLibrary library;
    ASSERT_TRUE(library.Load(dll.path)) << library.Error();
    sehost::Host host(library.Entry());
    for (bool open : {false, true}) {
      if (open) host.Open();
      for (int32_t opcode :
           {kOpQuery4, kOpQuery5, kOpGetPinProperties, kOpAddEvent, kOpGetModuleProperties}) {
        EXPECT_EQ(host.Dispatch(opcode, 0, 0, nullptr), 0) << opcode << (open ? " open" : "");
      }
    }
    EXPECT_EQ(static_cast<int32_t>(host.Pins().size()), dll.pins);
    SEModuleProperties properties{};
    EXPECT_TRUE(host.ModuleProperties(&properties));
    EXPECT_TRUE(host.QueueEmpty());
    host.Process(64);
    EXPECT_EQ(host.Close(), 1);
  }
}

// A host thread with the denormal exception unmasked (0x027D), or every one
// (0x0240), passing denormals and a signalling NaN as samples, as the sample
// rate and in the option of the opcodes that ignore it: nothing traps, and the
// thread's control word and flags are its own afterwards. The option goes in
// as bits, through a dispatcher type of the same layout: our host's own code
// would move the float through an x87 register and trap before the module.
using BitsDispatcher = int32_t(SE_CALL*)(SEModDescriptor*, int32_t, int32_t, int32_t, void*,
                                         uint32_t);

TEST(DllLoad, UnmaskedExceptionsNeverTrapOnTheHostsOwnFloats) {
  const uint32_t denormal = 7, negativeDenormal = 0x80000007u, signalling = 0x7F800001u;
  const uint32_t one = 0x3F800000u;
  x87::ControlWordGuard guard;
  for (uint16_t word : {uint16_t{0x027D}, uint16_t{0x0240}}) {
    for (const Deliverable& dll : kModuleDlls) {
      SCOPED_TRACE(dll.path);
      sehost::ModuleLibrary library;
      ASSERT_TRUE(library.Load(dll.path)) << library.Error();
      sehost::Host host(library.Entry());
      host.Open();
      for (int32_t pin = 0; pin < 4; ++pin) host.PinUpdate(0, pin, kPinStreaming, 0);
      SEModDescriptor* module = host.Descriptor();
      const auto dispatch =
          reinterpret_cast<BitsDispatcher>(reinterpret_cast<void (*)()>(module->dispatcher));
      std::vector<std::vector<sehost::SentMidi>> sent;
      for (uint32_t sample : {denormal, one, negativeDenormal, signalling}) {
        for (int32_t pin : {0, 1, 3}) {
          if (host.Pins()[static_cast<size_t>(pin)].dataType == kAudio)
            host.Audio(pin).assign(host.Audio(pin).size(), std::bit_cast<float>(sample));
        }
        host.ClearRecords();
        x87::ClearExceptions();
        const uint16_t hostWord = x87::LoadControlWord(word);
        for (int32_t opcode : {kOpSetSampleRate, kOpQuery4, kOpQuery5, kOpGetPinProperties,
                               kOpResume, kOpGetModuleProperties, kOpQueueEmpty}) {
          dispatch(module, opcode, 0, 0, nullptr, sample);
        }
        host.Process(32);
        const uint16_t wordAfter = x87::ControlWord();
        const uint16_t flagsAfter = x87::StatusWord() & x87::kExceptionFlags;
        x87::LoadControlWord(guard.Word());
        EXPECT_EQ(wordAfter, hostWord) << word;
        EXPECT_EQ(flagsAfter, 0) << word;
        sent.push_back(host.Sent());
      }
      if (dll.pins == 7) {
        // Pelwick, controller 0: the denormal gate is open and its value
        // converts to 0; the negative one and the NaN keep the gate shut.
        EXPECT_EQ(sent[0], (std::vector<sehost::SentMidi>{{0, 5, 0x0000B0}}));
        EXPECT_EQ(sent[1], (std::vector<sehost::SentMidi>{{32, 5, 0x7F00B0}}));
        EXPECT_TRUE(sent[2].empty());
        EXPECT_TRUE(sent[3].empty());
      }
    }
  }
}

}  // namespace
