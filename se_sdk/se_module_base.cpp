#include "se_sdk/se_module_base.h"

#include <cstring>

#include "se_sdk/se_contract.h"
#include "se_sdk/se_float_bits.h"

// The marker hosts look for in a module file. Constant data: it lands in
// .rdata, which the linker places after the code.
extern "C" __attribute__((used)) const char SE_ModuleMarker[] = "SE_MODULE";

SEModule_base::SEModule_base(HostCallback callback, SeFurtherPins furtherPins) noexcept
    : m_hostCallback(callback),
      m_descriptor(),
      m_sampleRate(44100.0f),
      m_blockSize(1024),
      m_pins(nullptr),
      m_sampleClock(0),
      m_processRoutine(&SEModule_base::DoNothing),
      m_events(nullptr),
      m_furtherPins(furtherPins) {
  std::memset(&m_descriptor, 0, sizeof m_descriptor);
  m_descriptor.magic = kDescriptorMagic;
  m_descriptor.dispatcher = &SEModule_base::DispatcherEntry;
  m_descriptor.object = this;
  m_descriptor.reserved40 = 1;
  m_descriptor.process = &SEModule_base::ProcessEntry;
}

SEModule_base::~SEModule_base() {
  ReleaseEvents();
  ReleasePins();
}

namespace {

// Out of line, so that the other opcodes, events among them, reach Dispatch
// without the destructor's register saves.
__attribute__((noinline)) int32_t CloseAndDestroy(SEModule_base* module, int32_t index,
                                                  int32_t value, void* ptr,
                                                  uint32_t option) noexcept {
  module->Dispatch(kOpClose, index, value, ptr, SeFloatFromBits(option));
  delete module;  // the descriptor goes with it
  return 1;
}

// Out of line, so that the opcodes with a record pay one test for it.
__attribute__((noinline)) int32_t RefuseNullRecord() noexcept {
  SeReportBrokenContract("ptr != 0");
  return 0;  // as a query the module does not answer
}

}  // namespace

int32_t SE_CALL SEModule_base::DispatcherEntry(SEModDescriptor* descriptor, int32_t opcode,
                                               int32_t index, int32_t value, void* ptr,
                                               float option) {
  auto* module = static_cast<SEModule_base*>(descriptor->object);
  // The option travels as its bits, never through an x87 register: most
  // opcodes do not look at it, and loading a host's denormal or signalling
  // NaN would trap on a thread that runs with those exceptions unmasked.
  const uint32_t optionBits = SeFloatBits(option);
  if (opcode == kOpClose) return CloseAndDestroy(module, index, value, ptr, optionBits);
  return module->Dispatch(opcode, index, value, ptr, SeFloatFromBits(optionBits));
}

void SE_CALL SEModule_base::ProcessEntry(SEModDescriptor* descriptor, int32_t bufferOffset,
                                         int32_t sampleFrames) {
  static_cast<SEModule_base*>(descriptor->object)->ProcessBlock(bufferOffset, sampleFrames);
}

int32_t SEModule_base::Dispatch(int32_t opcode, int32_t index, int32_t value, void* ptr,
                                float option) noexcept {
  // Unsigned, so that a negative opcode is just another unknown one.
  if (static_cast<uint32_t>(opcode) >= kOpcodeCount) {
    SeReportBrokenContract(kUnknownOpcodeReport);  // answered 0, nothing else happens
    return 0;
  }
  // No default case: the compiler names any opcode of the table that has no case here.
  switch (static_cast<SeOpcode>(opcode)) {
    case kOpOpen:
      Open();
      return 0;
    case kOpClose:
      Close();
      return 0;
    case kOpSetSampleRate:
      SetSampleRate(SeFloatFromBits(SeFloatBits(option)));  // as bits, as everywhere here
      return 0;
    case kOpSetBlockSize:
      SetBlockSize(value);
      return 0;
    // The opcodes of SeOpcodeTakesRecord: a null record is refused, never followed.
    case kOpQuery4:
      if (!ptr) return RefuseNullRecord();
      return OptionalQuery4(ptr) ? 1 : 0;
    case kOpQuery5:
      if (!ptr) return RefuseNullRecord();
      return OptionalQuery5(ptr) ? 1 : 0;
    case kOpGetPinProperties:
      if (!ptr) return RefuseNullRecord();
      return GetPinProperties(index, static_cast<SEPinProperties*>(ptr)) ? 1 : 0;
    case kOpAddEvent:
      if (!ptr) return RefuseNullRecord();
      AddEvent(static_cast<const SeEvent*>(ptr));
      return 0;
    case kOpResume:
      Resume();
      return 0;
    case kOpGetModuleProperties:
      if (!ptr) return RefuseNullRecord();
      return GetModuleProperties(static_cast<SEModuleProperties*>(ptr)) ? 1 : 0;
    case kOpQueueEmpty:
      return m_events == nullptr ? 1 : 0;
    case kOpcodeCount:  // not an opcode: turned away above
      break;
  }
  return 0;
}

void SEModule_base::Open() noexcept {
  // Events that came before Open (reported) may now lie behind the host's clock.
  TakeHostClock();
  BuildPins();
  m_isOpen = true;
}

void SEModule_base::BuildPins() noexcept {
  ReleasePins();  // a second Open starts afresh

  SEPinProperties scratch{};
  int32_t declared = 0;
  while (GetPinProperties(declared, &scratch)) ++declared;

  const int32_t hostPins = CallHost(kHostPinCount, 0, 0, nullptr, 0.0f);
  // A module without pins has no last declared pin to copy further pins from.
  const int32_t size = declared == 0 ? 0 : (hostPins > declared ? hostPins : declared);
  if (size == 0) return;

  m_pins = new (std::nothrow) SEPin[static_cast<uint32_t>(size)];
  if (!m_pins) return;  // out of memory: the module goes on without pins
  m_pinCount = size;

  int32_t i = 0;
  for (; i < size && GetPinProperties(i, &scratch); ++i)
    m_pins[i].Init(this, i, scratch.dataType, scratch.variable);
  GetPinProperties(i - 1, &scratch);
  for (int32_t further = i; further < size; ++further) {
    const int32_t reported = m_furtherPins == SeFurtherPins::kLastDeclaredIndex ? i - 1 : further;
    m_pins[further].Init(this, reported, scratch.dataType, scratch.variable);
  }
}

void SEModule_base::ReleasePins() noexcept {
  delete[] m_pins;
  m_pins = nullptr;
  m_pinCount = 0;
}

void SEModule_base::ReportMissingPin(int32_t index) noexcept {
  if (!SE_EXPECT(m_pins != 0)) return;
  SE_EXPECT(index >= 0 && index < m_pinCount);
}

void SEModule_base::DoNothing(int32_t, int32_t) noexcept {}
void SEModule_base::OnPinUpdate(SEPin*) noexcept {}
void SEModule_base::Close() noexcept {}
void SEModule_base::ReservedHook() noexcept {}
// Stored as bits, so that no x87 load of the host's float can trap.
void SEModule_base::SetSampleRate(float rate) noexcept {
  SeStoreFloatBits(m_sampleRate, SeFloatBits(rate));
}
void SEModule_base::SetBlockSize(int32_t size) noexcept { m_blockSize = size; }
float SEModule_base::SampleRate() noexcept { return m_sampleRate; }
int32_t SEModule_base::BlockSize() noexcept { return m_blockSize; }
bool SEModule_base::GetModuleProperties(SEModuleProperties*) noexcept { return false; }
bool SEModule_base::GetPinProperties(int32_t, SEPinProperties*) noexcept { return false; }
bool SEModule_base::OptionalQuery5(void*) noexcept { return false; }
bool SEModule_base::OptionalQuery4(void*) noexcept { return false; }
void SEModule_base::OnMidiMessage(uint32_t, PackedMidi, int16_t) noexcept {}
