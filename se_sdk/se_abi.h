// The records and function types that cross the host boundary.
//
// Everything in this header is seen by the host byte for byte. On the 32-bit
// Windows target the layouts below are checked against the numbers a host
// expects; natively (64-bit) pointers are wider and only the order holds.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define SE_CALL __cdecl  // caller removes the arguments
#define SE_TARGET_ABI 1
#else
#define SE_CALL
#define SE_TARGET_ABI 0
#endif

struct SEModDescriptor;

// The host's callback: the module's requests to the host travel through this
// one function (request codes in SeHostRequest).
typedef int32_t(SE_CALL* HostCallback)(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                                       int32_t value, void* ptr, float option);
typedef int32_t(SE_CALL* SeDispatcherFn)(SEModDescriptor* descriptor, int32_t opcode, int32_t index,
                                         int32_t value, void* ptr, float option);
typedef void(SE_CALL* SeProcessFn)(SEModDescriptor* descriptor, int32_t bufferOffset,
                                   int32_t sampleFrames);
typedef SEModDescriptor*(SE_CALL* SeModuleMain)(HostCallback callback);

// A MIDI short message: status in bits 0-7, data1 in 8-15, data2 in 16-23.
typedef int32_t PackedMidi;

// The requests a module makes of the host, through CallHost. The module makes
// each from inside one of the host's calls into it and on that call's thread
// (it starts no thread of its own); the host answers before CallHost returns.
// For each: its contract tag (se_sdk/README.md), here what the host may do
// while answering; where it comes from; and what the module gets without a
// callback (CallHost then answers 0 and calls nothing).
enum SeHostRequest : int32_t {
  // [audio-thread, no-alloc]
  // From SEPin::Update of a Text pin, while the process entry handles the
  // pin's event: the audio thread, so answer without blocking or allocating
  // (have the text ready). index: pin, value: the update's value. On return
  // the pin's variable holds the address of the pin's current text; the
  // answer is ignored. Without a callback the variable keeps what it held.
  kHostRefreshText = 2,
  // [any-thread]
  // From Open (the host's control thread; the host may block or allocate) and
  // from Resume (often the audio thread, just before processing resumes:
  // answer without blocking). The answer is the clock of the next sample the
  // host will have the module process. Without a callback the clock becomes 0.
  kHostSampleClock = 3,
  // [audio-thread, no-alloc]
  // From SEPin::SendMidi inside the process entry: the audio thread, so answer
  // without blocking or allocating. index: output pin, value: PackedMidi, ptr:
  // the sample time as an integer. The answer is ignored. Without a callback
  // the message goes nowhere.
  kHostSendMidi = 4,
  // [audio-thread, no-alloc]
  // From the modules' processing, only while their event queue is empty: the
  // audio thread, answer without blocking. The module has nothing to do until
  // its next event; the answer is ignored. Without a callback nothing happens.
  kHostSleep = 10,
  // [control-thread, may-allocate]
  // From Open; the host may block or allocate. The answer is the number of
  // pins the host has for this instance. Without a callback (answer 0) the
  // module gets exactly the pins it declares.
  kHostPinCount = 14,
};

enum SeOpcode : int32_t {
  kOpOpen = 0,
  kOpClose = 1,
  kOpSetSampleRate = 2,  // option: rate
  kOpSetBlockSize = 3,   // value: size
  kOpQuery4 = 4,
  kOpQuery5 = 5,
  kOpGetPinProperties = 6,  // index, ptr: SEPinProperties
  kOpAddEvent = 7,          // ptr: SeEvent, copied
  kOpResume = 8,
  kOpGetModuleProperties = 9,  // ptr: SEModuleProperties
  kOpQueueEmpty = 10,
  // Not an opcode: the number of them. Opcodes from 0 up to it are answered;
  // the dispatcher reports every other one (kUnknownOpcodeReport) and answers 0.
  // A new opcode goes just above this line; the dispatcher's switch has no
  // default, so the compiler asks for its case (and SeOpcodeTakesRecord's,
  // whether its pointer is a record), and the validator queries it.
  kOpcodeCount,
};

// The opcodes whose pointer is a record the module reads or fills. A null one
// is a broken promise: the dispatcher's case for each reports it and answers 0
// (tests/se_sdk/broken_contract_test.cpp tries every opcode listed here). No
// default case, so that a new opcode is sorted here too.
constexpr bool SeOpcodeTakesRecord(SeOpcode opcode) noexcept {
  switch (opcode) {
    case kOpQuery4:
    case kOpQuery5:
    case kOpGetPinProperties:
    case kOpAddEvent:
    case kOpGetModuleProperties:
      return true;
    case kOpOpen:
    case kOpClose:
    case kOpSetSampleRate:
    case kOpSetBlockSize:
    case kOpResume:
    case kOpQueueEmpty:
    case kOpcodeCount:
      return false;
  }
  return false;
}

inline constexpr int32_t kDescriptorMagic = 0x5345507B;  // bytes 7B 50 45 53

struct SEModDescriptor {
  int32_t magic;
  SeDispatcherFn dispatcher;
  int32_t reserved8[3];
  int32_t reserved20;
  int32_t reserved24;
  int32_t reserved28;
  void* object;  // the SEModule_base that embeds this descriptor
  int32_t reserved36;
  int32_t reserved40;  // always 1
  SeProcessFn process;
  int32_t reserved48[15];
};

struct SEModuleProperties {
  const char* name;
  const char* uniqueId;
  const char* about;  // version line, then credit lines, separated by line feeds
};

// Direction 3 has no meaning for the module: the host decides how it shows such a
// pin (Pelwick's Controller Select Mode reports it).
enum SePinDirection : int32_t { kPinInput = 0, kPinOutput = 1, kPinHostDefinedDirection = 3 };

enum SePinDataType : int32_t {
  kListValue = 0,
  kText = 1,
  kMidi = 2,
  kBool = 4,
  kAudio = 5,
  kInt32 = 6,
};

enum SePinStatus : int32_t { kPinStatic = 0, kPinOneOff = 1, kPinStreaming = 2 };

struct SEPinProperties {
  void* variable;  // module member holding the value; null for MIDI pins
  int32_t direction;
  int32_t dataType;
  const char* name;
  const char* defaultText;
  const char* listText;
  int32_t flags;
  int32_t reserved28;
};

enum SeEventKind : int32_t { kPinUpdateEvent = 0, kMidiEvent = 2, kCallEvent = 3 };

struct SeEvent {
  uint32_t time_stamp;
  int32_t kind;
  int32_t int1;   // pin: status; MIDI: PackedMidi
  int32_t int2;   // pin: value; MIDI: 16-bit value in the low half
  intptr_t data;  // pin: index; call: SeDeferredCall*
  SeEvent* next;  // queue link, never read from the host's record
};

// A CallEvent's record belongs to the host until the event is added; from then
// on the module owns it and releases it with the C runtime's free() once the
// routine has run (or when the module is destroyed first). A host therefore
// allocates it with malloc().
struct SeDeferredCall {
  void* userData;
  void(SE_CALL* routine)(void* userData);
};

#if SE_TARGET_ABI
static_assert(sizeof(void*) == 4, "32-bit target");
static_assert(sizeof(SEModDescriptor) == 108);
static_assert(offsetof(SEModDescriptor, magic) == 0);
static_assert(offsetof(SEModDescriptor, dispatcher) == 4);
static_assert(offsetof(SEModDescriptor, reserved8) == 8);
static_assert(offsetof(SEModDescriptor, reserved20) == 20);
static_assert(offsetof(SEModDescriptor, reserved24) == 24);
static_assert(offsetof(SEModDescriptor, reserved28) == 28);
static_assert(offsetof(SEModDescriptor, object) == 32);
static_assert(offsetof(SEModDescriptor, reserved36) == 36);
static_assert(offsetof(SEModDescriptor, reserved40) == 40);
static_assert(offsetof(SEModDescriptor, process) == 44);
static_assert(offsetof(SEModDescriptor, reserved48) == 48);

static_assert(sizeof(SEModuleProperties) == 12);
static_assert(offsetof(SEModuleProperties, name) == 0);
static_assert(offsetof(SEModuleProperties, uniqueId) == 4);
static_assert(offsetof(SEModuleProperties, about) == 8);

static_assert(sizeof(SEPinProperties) == 32);
static_assert(offsetof(SEPinProperties, variable) == 0);
static_assert(offsetof(SEPinProperties, direction) == 4);
static_assert(offsetof(SEPinProperties, dataType) == 8);
static_assert(offsetof(SEPinProperties, name) == 12);
static_assert(offsetof(SEPinProperties, defaultText) == 16);
static_assert(offsetof(SEPinProperties, listText) == 20);
static_assert(offsetof(SEPinProperties, flags) == 24);
static_assert(offsetof(SEPinProperties, reserved28) == 28);

static_assert(sizeof(SeEvent) == 24);
static_assert(offsetof(SeEvent, time_stamp) == 0);
static_assert(offsetof(SeEvent, kind) == 4);
static_assert(offsetof(SeEvent, int1) == 8);
static_assert(offsetof(SeEvent, int2) == 12);
static_assert(offsetof(SeEvent, data) == 16);
static_assert(offsetof(SeEvent, next) == 20);

static_assert(sizeof(SeDeferredCall) == 8);
static_assert(offsetof(SeDeferredCall, userData) == 0);
static_assert(offsetof(SeDeferredCall, routine) == 4);
#endif
