#include "validator/call_generator.h"

#include <cmath>
#include <limits>

#include "se_sdk/se_midi.h"
#include "validator/rule_texts.h"

namespace validator {
namespace {

// Runs from low clocks recreate their instances long before the 32-bit clock
// wraps; the wrap is tried by runs that start near it (ClockStart::kNearWrap).
constexpr uint32_t kClockCeiling = 0xF0000000u;

int64_t EventDelta(Choices& choices) {
  switch (choices.Below(20)) {
    case 0:
    case 1:
      return 0;
    case 2:
      return choices.Between(0, 10000000);  // far ahead: still queued when the instance closes
    default:
      return choices.OneIn(2) ? choices.Between(0, 63) : choices.Between(0, 8191);
  }
}

int32_t Frames(Choices& choices) {
  switch (choices.Below(5)) {
    case 0:
    case 1:
      return static_cast<int32_t>(choices.Between(1, 64));
    case 4:
      return static_cast<int32_t>(choices.Between(1, 4096));
    default:
      return static_cast<int32_t>(choices.Between(1, 512));
  }
}

int32_t PinValue(Choices& choices, int32_t dataType) {
  if (choices.OneIn(8)) return static_cast<int32_t>(choices.Any32());
  switch (dataType) {
    case kListValue:
      return static_cast<int32_t>(choices.Between(0, 20));
    case kBool:
      return static_cast<int32_t>(choices.Between(0, 2));
    default:
      return static_cast<int32_t>(choices.Between(-200, 200));
  }
}

int32_t Midi(Choices& choices) {
  if (choices.OneIn(10)) return static_cast<int32_t>(choices.Any32());
  // Any status, system messages and stray data bytes included; data bytes up to 255.
  const uint32_t status = choices.OneIn(3) ? 0x80 + choices.Below(0x80) : choices.Below(256);
  return SePackMidi(status, static_cast<int32_t>(choices.Below(256)),
                    static_cast<int32_t>(choices.Below(256)));
}

// The opcodes whose pointer is a record, from the opcode table.
const std::vector<int32_t>& RecordOpcodes() {
  static const std::vector<int32_t> opcodes = [] {
    std::vector<int32_t> records;
    for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
      if (SeOpcodeTakesRecord(static_cast<SeOpcode>(opcode))) records.push_back(opcode);
    }
    return records;
  }();
  return opcodes;
}

// The x87 control words of hosts that unmask exceptions: the denormal one,
// every one, and invalid, zero-divide and overflow with extended precision.
uint16_t HostControlWord(Choices& choices) {
  static const uint16_t kWords[] = {0x027D, 0x0240, 0x1332};
  return choices.OneIn(8) ? kWords[choices.Below(3)] : 0;
}

HostCall Broken(Choices& choices, const CheckedInstance& instance) {
  HostCall call;
  // Before Open: the calls that need an open module. Once open: bad frame
  // counts, bad pins, events in the past and events of unknown kinds. Either
  // way: bad opcodes and record opcodes without their record.
  const uint32_t pick = choices.Below(7);
  if (!instance.IsOpen() && pick >= 3) {
    call.kind = pick == 3 ? CallKind::kMidi : pick == 4 ? CallKind::kDeferred : CallKind::kResume;
    if (call.kind == CallKind::kMidi) call.a = Midi(choices);
    call.delta = call.kind == CallKind::kResume ? choices.Between(0, 100000) : EventDelta(choices);
    return call;
  }
  switch (pick) {
    case 0:
      call.kind = CallKind::kProcess;  // before Open, or without frames
      call.a = instance.IsOpen() ? static_cast<int32_t>(-choices.Below(5000)) : Frames(choices);
      if (choices.OneIn(8)) call.a = std::numeric_limits<int32_t>::min();
      break;
    case 1:
      call.kind = CallKind::kBadOpcode;
      call.a = choices.OneIn(2) ? kOpcodeCount + static_cast<int32_t>(choices.Below(100))
                                : static_cast<int32_t>(choices.Any32() | 0x80000000u);
      if (choices.OneIn(5)) call.a = std::numeric_limits<int32_t>::max();
      break;
    case 2:
      call.kind = CallKind::kPinUpdate;  // before Open, or beyond the pin array
      call.a = choices.OneIn(3) ? -1 - static_cast<int32_t>(choices.Below(3))
                                : instance.PinCount() + static_cast<int32_t>(choices.Below(4));
      call.b = static_cast<int32_t>(choices.Below(3));
      call.delta = EventDelta(choices);
      break;
    case 3:
    case 4: {
      const uint32_t kind = choices.Below(3);
      call.kind = kind == 0   ? CallKind::kMidi
                  : kind == 1 ? CallKind::kDeferred
                              : CallKind::kPinUpdate;
      call.a =
          kind == 0
              ? Midi(choices)
              : static_cast<int32_t>(choices.Below(static_cast<uint32_t>(instance.PinCount())));
      call.delta = -1 - static_cast<int64_t>(choices.Below(
                            std::max<uint32_t>(1, std::min(instance.ModuleClock(), 5000u))));
      break;
    }
    case 6: {
      call.kind = CallKind::kNullRecord;
      const auto& opcodes = RecordOpcodes();
      call.a = opcodes[choices.Below(static_cast<uint32_t>(opcodes.size()))];
      call.b = static_cast<int32_t>(choices.Between(-1, 8));
      break;
    }
    default: {
      static const int32_t kKinds[] = {1, 4, 5, -1, 100, std::numeric_limits<int32_t>::max()};
      call.kind = CallKind::kUnknownKind;
      call.a = kKinds[choices.Below(6)];
      call.b = static_cast<int32_t>(choices.Any32());
      call.delta = EventDelta(choices);
      break;
    }
  }
  return call;
}

// The dispatcher requests that have no call kind of their own: queries with a
// record. Taken from the opcode table, so that a new request is queried too.
bool HasItsOwnCallKind(int32_t opcode) {
  switch (opcode) {
    case kOpOpen:
    case kOpClose:
    case kOpSetSampleRate:
    case kOpSetBlockSize:
    case kOpAddEvent:
    case kOpResume:
    case kOpQueueEmpty:
      return true;
    default:
      return false;
  }
}

const std::vector<int32_t>& QueryOpcodes() {
  static const std::vector<int32_t> opcodes = [] {
    std::vector<int32_t> queries;
    for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
      if (!HasItsOwnCallKind(opcode)) queries.push_back(opcode);
    }
    return queries;
  }();
  return opcodes;
}

int32_t QueryOpcode(Choices& choices) {
  const auto& opcodes = QueryOpcodes();
  return opcodes[choices.Below(static_cast<uint32_t>(opcodes.size()))];
}

}  // namespace

HostCall NextCall(Choices& choices, std::vector<std::unique_ptr<CheckedInstance>>& instances,
                  ClockStart start) {
  const auto index = static_cast<int32_t>(choices.Below(static_cast<uint32_t>(instances.size())));
  CheckedInstance& instance = *instances[static_cast<size_t>(index)];
  HostCall call;
  const uint32_t roll = choices.Below(1000);

  const bool nearWrap = start == ClockStart::kNearWrap;
  if (!instance.Alive() || (!nearWrap && instance.HostClock() > kClockCeiling) || roll < 3) {
    call.kind = CallKind::kRecreate;
    call.a = static_cast<int32_t>(choices.Below(20));  // fewer, as many or more pins than declared
    if (nearWrap) {
      call.delta = (int64_t{1} << 32) - choices.Between(1, int64_t{1} << 16);
    } else {
      call.delta = choices.OneIn(3) ? 0 : choices.Between(0, 0x7FFFFFFF);
    }
  } else if (roll < 40) {
    call = Broken(choices, instance);
  } else if (!instance.IsOpen()) {
    const uint32_t pick = choices.Below(10);
    if (pick < 6) {
      call.kind = CallKind::kOpen;
    } else if (pick < 8) {
      call.kind = CallKind::kQuery;
      call.a = QueryOpcode(choices);
      call.b = static_cast<int32_t>(choices.Between(-2, 14));
    } else if (pick == 8) {
      call.kind = CallKind::kBlockSize;
      call.a = static_cast<int32_t>(choices.Between(1, 8192));
    } else {
      call.kind = CallKind::kSampleRate;
      static const float kRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 0.0f};
      call.f = kRates[choices.Below(5)];
    }
  } else if (roll < 300) {
    call.kind = CallKind::kMidi;
    call.a = Midi(choices);
    call.b = choices.OneIn(4) ? static_cast<int32_t>(choices.Any32()) : 0;
    call.delta = EventDelta(choices);
  } else if (roll < 480) {
    const auto pin =
        static_cast<int32_t>(choices.Below(static_cast<uint32_t>(instance.PinCount())));
    call.a = pin;
    call.b = static_cast<int32_t>(choices.Below(3));
    call.delta = EventDelta(choices);
    if (instance.PinType(pin) == kText) {
      call.kind = CallKind::kText;
      call.text = RuleText(choices);
    } else {
      call.kind = CallKind::kPinUpdate;
      call.c = PinValue(choices, instance.PinType(pin));
    }
  } else if (roll < 520) {
    call.kind = CallKind::kDeferred;
    call.delta = EventDelta(choices);
  } else if (roll < 860) {
    call.kind = CallKind::kProcess;
    call.a = Frames(choices);
    call.b = choices.OneIn(2) ? 0 : static_cast<int32_t>(choices.Below(4097));
    call.c = static_cast<int32_t>(choices.Below(1u << 30));
    call.controlWord = HostControlWord(choices);
  } else if (roll < 890) {
    call.kind = CallKind::kResume;
    call.delta = choices.OneIn(4) ? 0 : choices.Between(1, 100000);
  } else if (roll < 960) {
    call.kind = CallKind::kQuery;
    call.a = QueryOpcode(choices);
    call.b = choices.OneIn(10) ? static_cast<int32_t>(choices.Any32())
                               : static_cast<int32_t>(choices.Between(-2, 14));
  } else if (roll < 980) {
    call.kind = CallKind::kBlockSize;
    call.a = static_cast<int32_t>(choices.Between(1, 8192));
  } else {
    call.kind = CallKind::kSampleRate;
    call.f = choices.OneIn(2) ? 44100.0f : static_cast<float>(choices.Between(8000, 192000));
  }
  call.instance = index;
  return call;
}

}  // namespace validator
