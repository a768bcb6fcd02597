/*
 * Drives a module the way a host does and checks its outer face: the descriptor's bytes, the
 * dispatcher's answers and the result of the entry function. Tests build a Host around ProbeMain,
 * send opcodes through Dispatch or the host's helpers, and read the outcome from the module behind
 * the descriptor. Where reports matter, ReportRecorder collects them and Take is called after each
 * opcode, so that a report belongs to the call just made.
 */
#include <climits>
#include <cstring>
#include <memory>

#include "se_sdk/se_contract.h"
#include "tests/se_sdk/probe_host.h"
#include "tests/support/allocation_faults.h"
#include "tests/support/report_recorder.h"

namespace {

using sehost::Host;

TEST(Descriptor, NewObjectHasMagicObjectAndReservedValues) {
  Host host(&probe::ProbeMain);
  ASSERT_TRUE(host.Created());
  const SEModDescriptor* d = host.Descriptor();
  // Read byte by byte to check the order in memory: 0x5345507B stored low byte first gives 7B 50
  // 45 53.
  unsigned char bytes[4];
  std::memcpy(bytes, &d->magic, 4);
  EXPECT_EQ(bytes[0], 0x7B);
  EXPECT_EQ(bytes[1], 0x50);
  EXPECT_EQ(bytes[2], 0x45);
  EXPECT_EQ(bytes[3], 0x53);
  // The cast to the base comes before the cast to void, because a base part may lie at another
  // address than the whole object.
  EXPECT_EQ(d->object, static_cast<void*>(static_cast<SEModule_base*>(&ModuleOf(host))));
  EXPECT_EQ(d->reserved40, 1);
  EXPECT_NE(d->dispatcher, nullptr);
  EXPECT_NE(d->process, nullptr);
  for (int32_t v : d->reserved8) EXPECT_EQ(v, 0);
  EXPECT_EQ(d->reserved20 | d->reserved24 | d->reserved28 | d->reserved36, 0);
  for (int32_t v : d->reserved48) EXPECT_EQ(v, 0);
#if SE_TARGET_ABI
  // As the host reads it: the 108 bytes, 32-bit fields at fixed offsets.
  unsigned char raw[108];
  std::memcpy(raw, d, sizeof raw);
  auto word = [&](int offset) {
    uint32_t w;
    std::memcpy(&w, raw + offset, 4);
    return w;
  };
  EXPECT_EQ(word(0), 0x5345507Bu);
  // A pointer converts to uint32_t only where pointers have 32 bits, so this check has to stay
  // under SE_TARGET_ABI.
  EXPECT_EQ(word(32), reinterpret_cast<uint32_t>(d->object));
  EXPECT_EQ(word(40), 1u);
  for (int offset : {8, 12, 16, 20, 24, 28, 36}) EXPECT_EQ(word(offset), 0u) << offset;
  for (int offset = 48; offset < 108; offset += 4) EXPECT_EQ(word(offset), 0u) << offset;
#endif
}

TEST(Dispatcher, QueueEmptyQueryFollowsTheQueue) {
  Host host(&probe::ProbeMain);
  EXPECT_EQ(host.Dispatch(kOpQueueEmpty), 1);
  host.Open();
  host.Midi(10, 0x90);
  EXPECT_EQ(host.Dispatch(kOpQueueEmpty), 0);
  host.Process(64);
  EXPECT_EQ(host.Dispatch(kOpQueueEmpty), 1);
}

TEST(Dispatcher, UnknownOpcodesAreReportedAnswerZeroAndChangeNothing) {
  Host host(&probe::ProbeMain);
  host.Open();
  ReportRecorder reports;
  SEPinProperties untouched{};
  untouched.flags = 77;
  // The first two values sit just past the table, where a bound that is off by one would let them
  // in; the negative ones catch a check of the upper bound alone.
  for (int32_t opcode : {int32_t{kOpcodeCount}, int32_t{kOpcodeCount} + 1, -1, 1000, INT32_MIN}) {
    EXPECT_EQ(host.Dispatch(opcode, 1, 2, &untouched, 3.0f), 0) << opcode;
    EXPECT_EQ(reports.Take(), std::vector<std::string>{kUnknownOpcodeReport}) << opcode;
  }
  EXPECT_EQ(untouched.flags, 77);
  // The value 2 or the option 3.0 passed above would show here if an unknown opcode had been taken
  // for one of the setters.
  EXPECT_EQ(ModuleOf(host).SampleRate(), 44100.0f);
  EXPECT_EQ(ModuleOf(host).BlockSize(), 1024);
  EXPECT_EQ(host.Dispatch(kOpQueueEmpty), 1);
}

// Every opcode of the table is answered: none falls through to the unknown-opcode report.
TEST(Dispatcher, EveryOpcodeOfTheTableIsKnown) {
  Host host(&probe::ProbeMain);
  ReportRecorder reports;
  for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
    if (opcode == kOpClose) continue;  // destroys the module: last, through Close()
    // Big enough for every record an opcode takes; zero is a pin update of pin 0 at clock 0.
    alignas(8) unsigned char record[64] = {};
    // All opcodes run on one module in numeric order, so each meets the state left by those before
    // it.
    host.Dispatch(opcode, 0, 0, record, 0.0f);
    EXPECT_EQ(reports.Take(), std::vector<std::string>{}) << "opcode " << opcode;
  }
  EXPECT_EQ(host.Close(), 1);
  EXPECT_EQ(reports.Take(), std::vector<std::string>{});
}

TEST(Dispatcher, CloseReturnsOneAlsoWhenNeverOpened) {
  Host never(&probe::ProbeMain);
  EXPECT_EQ(never.Close(), 1);
  Host opened(&probe::ProbeMain);
  opened.Open();
  opened.Midi(5, 0x90);  // still queued when the module goes
  EXPECT_EQ(opened.Close(), 1);
}

TEST(Dispatcher, SampleRateComesFromTheOptionAndBlockSizeFromTheValue) {
  Host host(&probe::ProbeMain);
  // Both arguments are filled in each call, so reading the wrong one would show as a rate of 12345
  // or a block size of 9.
  host.Dispatch(kOpSetSampleRate, 0, 12345, nullptr, 48000.5f);
  host.Dispatch(kOpSetBlockSize, 0, 256, nullptr, 9.0f);
  EXPECT_EQ(ModuleOf(host).SampleRate(), 48000.5f);
  EXPECT_EQ(ModuleOf(host).BlockSize(), 256);
}

TEST(Dispatcher, UnansweredQueriesReturnZeroAndWriteNothing) {
  Host host(&probe::ProbeMain);
  SEModuleProperties module{"a", "b", "c"};
  EXPECT_EQ(host.Dispatch(kOpGetModuleProperties, 0, 0, &module), 0);
  EXPECT_STREQ(module.name, "a");
  EXPECT_STREQ(module.about, "c");
  SEPinProperties pin{};
  pin.name = "kept";
  // The probe has pins 0 to 6, so 7 is the first index refused, and the record must keep its name.
  EXPECT_EQ(host.Dispatch(kOpGetPinProperties, 7, 0, &pin), 0);
  EXPECT_STREQ(pin.name, "kept");
  EXPECT_EQ(host.Dispatch(kOpGetPinProperties, 0, 0, &pin), 1);
  EXPECT_STREQ(pin.name, "List");
  EXPECT_EQ(host.Dispatch(kOpQuery4, 0, 0, &pin), 0);
  EXPECT_EQ(host.Dispatch(kOpQuery5, 0, 0, &pin), 0);
}

TEST(Entry, EachMainCallMakesAnIndependentObject) {
  auto first = std::make_unique<Host>(&probe::ProbeMain);
  Host second(&probe::ProbeMain);
  ASSERT_NE(first->Descriptor(), second.Descriptor());
  first->Open();
  second.Open();
  // The first module goes while the second is open; state shared between them would show in the
  // second's calls or clock.
  first->Close();
  second.Process(8);
  EXPECT_EQ(ModuleOf(second).calls.size(), 1u);
  EXPECT_EQ(ModuleOf(second).SampleClock(), 8u);
}

TEST(Entry, NullCallbackGivesAWorkingObjectWhoseRequestsAnswerZero) {
  Host host(&probe::ProbeMain, /*withCallback=*/false);
  // Neither 500 nor 20 may show up in the module, since it learns both only by asking through the
  // callback.
  host.SetClock(500);
  host.SetPinCount(20);
  host.Open();
  probe::ProbeModule& module = ModuleOf(host);
  EXPECT_EQ(module.SampleClock(), 0u);  // request 3 answered 0
  EXPECT_EQ(module.PinCount(), 7);      // only the declared pins
  EXPECT_EQ(module.GetPin(6)->SendMidi(10, 0x90), 0);
  host.Text(0, probe::kTextPin, "never delivered");
  host.Process(4);
  EXPECT_EQ(module.text, nullptr);
  EXPECT_TRUE(host.Requests().empty());
}

TEST(Entry, MainReturnsNullWhenTheObjectCannotBeMade) {
  allocation_faults::FailNext(1);
  SEModDescriptor* descriptor = probe::ProbeMain(nullptr);
  // The fault is lifted before the check, so that nothing the test framework allocates can run
  // into it.
  allocation_faults::Reset();
  EXPECT_EQ(descriptor, nullptr);
}

}  // namespace
