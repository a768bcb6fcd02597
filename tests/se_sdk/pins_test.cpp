/*
 * Checks how the pin array is built at Open and how an update travels through a pin into the
 * module's variable. The array's size comes from the declared pins and the host's pin count, and
 * the SeFurtherPins rule decides which index the additional pins report. Special entry functions
 * replace the probe's declarations before Open, because that is when the array is made from them.
 * The PinUpdate tests then use the default seven pins and compare variables, recorded calls and
 * requests to the host.
 */
#include "tests/se_sdk/probe_host.h"
#include "tests/support/allocation_faults.h"

namespace {

using probe::PinDeclaration;
using sehost::Host;

// The last pin is a text pin, so pins copied from it are bound to the module's text variable too.
std::vector<PinDeclaration> ThreePins() {
  return {
      {kPinInput, kMidi, "MIDI In"}, {kPinOutput, kMidi, "MIDI Out"}, {kPinInput, kText, "Last"}};
}

// The indices are what each pin must report, in array order; their number is also the expected pin
// count.
struct FurtherPinCase {
  SeFurtherPins rule;
  int32_t hostPins;
  std::vector<int32_t> indices;
};

SEModDescriptor* SE_CALL LastIndexMain(HostCallback callback) {
  // The constructor has already declared the default seven pins. They are replaced before the
  // descriptor is returned, so the host cannot open the module with the old set.
  auto* module = new probe::ProbeModule(callback, SeFurtherPins::kLastDeclaredIndex);
  module->declarations = ThreePins();
  return module->Descriptor();
}

SEModDescriptor* SE_CALL OwnPositionMain(HostCallback callback) {
  auto* module = new probe::ProbeModule(callback, SeFurtherPins::kOwnPosition);
  module->declarations = ThreePins();
  return module->Descriptor();
}

TEST(PinArray, SizeAndIndicesOfFurtherPins) {
  // The host's count can only add to the three declared pins: 5 gives two more, while 2, 0 and -4
  // still give three. The two more report 2 and 2 under kLastDeclaredIndex, and 3 and 4 under
  // kOwnPosition.
  const FurtherPinCase cases[] = {
      {SeFurtherPins::kLastDeclaredIndex, 2, {0, 1, 2}},
      {SeFurtherPins::kLastDeclaredIndex, 5, {0, 1, 2, 2, 2}},
      {SeFurtherPins::kOwnPosition, 5, {0, 1, 2, 3, 4}},
      {SeFurtherPins::kOwnPosition, 0, {0, 1, 2}},
      {SeFurtherPins::kOwnPosition, -4, {0, 1, 2}},
  };
  for (const FurtherPinCase& c : cases) {
    SCOPED_TRACE(c.hostPins);
    Host host(c.rule == SeFurtherPins::kLastDeclaredIndex ? &LastIndexMain : &OwnPositionMain);
    host.SetPinCount(c.hostPins);
    host.Open();
    probe::ProbeModule& module = ModuleOf(host);
    // This one must stop the test, because the loop below indexes the array up to the expected
    // size.
    ASSERT_EQ(module.PinCount(), static_cast<int32_t>(c.indices.size()));
    for (size_t i = 0; i < c.indices.size(); ++i) {
      const SEPin& pin = module.Pins()[i];
      EXPECT_EQ(pin.Index(), c.indices[i]) << i;
      // Further pins are copies of the last declared one: same type, same variable.
      const size_t declared = i < 3 ? i : 2;
      EXPECT_EQ(pin.DataType(), ThreePins()[declared].dataType) << i;
    }
    EXPECT_EQ(module.Pins()[c.indices.size() - 1].Variable(), static_cast<void*>(&module.text));
  }
}

TEST(PinArray, FurtherPinOfATextPinRefreshesTheLastDeclaredText) {
  Host host(&LastIndexMain);
  host.SetPinCount(4);
  host.Open();
  // Pin 3 reports index 2 under this rule, so the module hears of an update of pin 2 although the
  // host addressed pin 3.
  host.Text(0, 3, "through pin 3");
  host.Process(1);
  probe::ProbeModule& module = ModuleOf(host);
  ASSERT_NE(module.text, nullptr);
  EXPECT_STREQ(module.text, "through pin 3");
  const std::vector<probe::Call> expected = {{"pin", 0, 2, 1}, {"routine", 0, 0, 1}};
  EXPECT_EQ(module.calls, expected);
}

SEModDescriptor* SE_CALL NoPinMain(HostCallback callback) {
  auto* module = new probe::ProbeModule(callback);
  module->declarations.clear();
  return module->Descriptor();
}

TEST(PinArray, AModuleWithoutDeclaredPinsGetsNoneWhateverTheHostHas) {
  Host host(&NoPinMain);
  // With nothing declared there is no last pin to copy, so the six the host has add none.
  host.SetPinCount(6);
  host.Open();
  EXPECT_EQ(ModuleOf(host).PinCount(), 0);
  EXPECT_EQ(ModuleOf(host).Pins(), nullptr);
}

TEST(PinArray, SecondOpenRebuildsTheArray) {
  Host host(&probe::ProbeMain);
  host.SetPinCount(9);
  host.Open();
  EXPECT_EQ(ModuleOf(host).PinCount(), 9);
  host.SetPinCount(0);
  host.Open();  // the first array is released (the leak checker sees it otherwise)
  EXPECT_EQ(ModuleOf(host).PinCount(), 7);
}

TEST(PinArray, OpenWithoutMemoryLeavesTheModuleWithoutPinsButWorking) {
  Host host(&probe::ProbeMain);
  // Set only after the host has made its module, so that the allocation that fails is one made by
  // Open.
  allocation_faults::FailNext(1);
  host.Open();
  allocation_faults::Reset();
  EXPECT_EQ(ModuleOf(host).PinCount(), 0);
  // MIDI messages and routine calls need no pin, so both still reach the module.
  host.Midi(0, 0x90);
  host.Process(16);
  const std::vector<probe::Call> expected = {{"midi", 0, 0x90, 0}, {"routine", 0, 0, 16}};
  EXPECT_EQ(ModuleOf(host).calls, expected);
}

class PinUpdate : public ProbeTest {
 protected:
  void SetUp() override { host.Open(); }
  // Queues the update at the current clock and runs one frame, so it is handled before this
  // returns. Each call therefore moves the clock on by one.
  void Update(int32_t pin, int32_t status, int32_t value) {
    host.PinUpdate(host.Clock(), pin, status, value);
    host.Process(1);
  }
};

TEST_F(PinUpdate, StoresEachValueByDataType) {
  // The variable starts as 0x7FFF0000; a full 32-bit store would leave 0x00012345 instead.
  Update(probe::kList, kPinOneOff, 0x12345);
  EXPECT_EQ(Module().listValue, 0x7FFF2345);  // low 16 bits only, upper bytes kept
  // Any value but zero is stored as 1, so 7 must not appear as it is.
  Update(probe::kFlag, kPinOneOff, 7);
  EXPECT_EQ(Module().flag, 1);
  Update(probe::kFlag, kPinOneOff, 0);
  EXPECT_EQ(Module().flag, 0);
  Update(probe::kNumber, kPinOneOff, -123456789);
  EXPECT_EQ(Module().number, -123456789);
  Update(probe::kAudioIn, kPinOneOff, 99);  // audio and MIDI pins hold nothing to write
  Update(probe::kMidiIn, kPinOneOff, 99);
  EXPECT_EQ(Module().audio, host.Audio(probe::kAudioIn).data());  // as the host placed it
  EXPECT_EQ(Module().listValue, 0x7FFF2345);
  EXPECT_EQ(Module().number, -123456789);
}

TEST_F(PinUpdate, TextPinAsksTheHostWithItsIndexAndTheValue) {
  // Drops the requests made while opening, so that the first one left is the text refresh.
  host.ClearRecords();
  host.Text(host.Clock(), probe::kTextPin, "hello");
  host.Process(1);
  const sehost::HostRequest& refresh = host.Requests().front();
  EXPECT_EQ(refresh.opcode, kHostRefreshText);
  EXPECT_EQ(refresh.index, probe::kTextPin);
  EXPECT_EQ(refresh.value, 0);  // the host's number for this text
  EXPECT_EQ(refresh.pointer, 0u);
  EXPECT_STREQ(Module().text, "hello");
}

TEST_F(PinUpdate, ModuleSeesTheNewValueAndStatusOnceAndOneOffGoesBackToStatic) {
  TakeCalls();
  Update(probe::kList, kPinOneOff, 5);
  Update(probe::kNumber, kPinStreaming, 6);
  // A status of 9 is passed on and kept as it stands; only kPinOneOff falls back to static, and
  // not until OnPinUpdate has seen it.
  Update(probe::kFlag, 9, 1);
  const std::vector<probe::Call> expected = {
      {"pin", 0, probe::kList, kPinOneOff},
      {"routine", 0, 0, 1},
      {"pin", 1, probe::kNumber, kPinStreaming},
      {"routine", 1, 0, 1},
      {"pin", 2, probe::kFlag, 9},
      {"routine", 2, 0, 1},
  };
  EXPECT_EQ(TakeCalls(), expected);
  EXPECT_EQ(Module().GetPin(probe::kList)->Status(), kPinStatic);
  EXPECT_EQ(Module().GetPin(probe::kNumber)->Status(), kPinStreaming);
  EXPECT_EQ(Module().GetPin(probe::kFlag)->Status(), 9);
}

TEST_F(PinUpdate, UnknownDataTypeStoresNothingButTellsTheModule) {
  // Changes the data type to 3 but leaves the pin bound to number, so a store made in spite of the
  // type would show there.
  Module().Pins()[probe::kNumber].Init(&Module(), probe::kNumber, 3, &Module().number);
  TakeCalls();
  Update(probe::kNumber, kPinOneOff, 42);
  EXPECT_EQ(Module().number, 0);
  ASSERT_EQ(TakeCalls().front(), (probe::Call{"pin", 0, probe::kNumber, kPinOneOff}));
}

TEST_F(PinUpdate, SendMidiAsksTheHostToEmitAtTheGivenTime) {
  host.ClearRecords();
  EXPECT_EQ(Module().GetPin(probe::kMidiOut)->SendMidi(1000, 0x6407B0), 0);
  ASSERT_EQ(host.Requests().size(), 1u);
  const sehost::HostRequest& send = host.Requests().front();
  EXPECT_EQ(send.opcode, kHostSendMidi);
  EXPECT_EQ(send.index, probe::kMidiOut);
  EXPECT_EQ(send.value, 0x6407B0);
  // The time travels in the request's pointer field.
  EXPECT_EQ(send.pointer, 1000u);
  EXPECT_EQ(send.option, 0.0f);
}

}  // namespace
