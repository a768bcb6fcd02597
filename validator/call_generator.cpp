/*
 * Draws the next host call for a randomly picked instance and returns it without making it. One
 * roll below 1000 chooses the kind by bands, after the instance's state has had its say: a dead
 * one is recreated, and one not yet open is mostly opened. That state is what earlier calls left,
 * so the caller has to apply each call before drawing the next.
 */
#include "validator/call_generator.h"

#include "validator/call_draws.h"
#include "validator/host_faults.h"
#include "validator/rule_texts.h"

namespace validator {
namespace {

// Runs from low clocks recreate their instances long before the 32-bit clock
// wraps; the wrap is tried by runs that start near it (ClockStart::kNearWrap).
constexpr uint32_t kClockCeiling = 0xF0000000u;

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

// Built once, on first use, by leaving out of the opcode range those that HasItsOwnCallKind names.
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
  // This test comes first because the branches below need a living module. Near the wrap the
  // ceiling is not applied, or such an instance would be recreated before it could cross.
  if (!instance.Alive() || (!nearWrap && instance.HostClock() > kClockCeiling) || roll < 3) {
    call.kind = CallKind::kRecreate;
    call.a = static_cast<int32_t>(choices.Below(20));  // fewer, as many or more pins than declared
    if (nearWrap) {
      // Gives 0xFFFF0000 to 0xFFFFFFFF, so the start still fits in 32 bits.
      call.delta = (int64_t{1} << 32) - choices.Between(1, int64_t{1} << 16);
    } else {
      call.delta = choices.OneIn(3) ? 0 : choices.Between(0, 0x7FFFFFFF);
    }
  } else if (roll < 60) {
    // Rolls 3 to 59, about 6 in 100, and open or not: the broken calls are drawn before the open
    // state is looked at.
    call = BrokenCall(choices, instance);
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
    // The pin is drawn before the kind, since its type decides between a text and a plain value.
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
    // The block's offset into the audio buffers, 0 half the time. With the longest block of 4096
    // frames, offset 4096 reaches sample 8192.
    call.b = choices.OneIn(2) ? 0 : static_cast<int32_t>(choices.Below(4097));
    // Seeds the audio input, so that a replayed call gets the same signal.
    call.c = static_cast<int32_t>(choices.Below(1u << 30));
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
  // Set last, because BrokenCall replaces the whole call.
  call.instance = index;
  return call;
}

}  // namespace validator
