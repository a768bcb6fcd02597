/*
 * Holds the table of host faults and draws calls from it. BrokenCall keeps the rows that suit the
 * instance's state, open or not, picks one by weight and lets its make function fill in a HostCall
 * from the random choices. Most rows return an ordinary call kind, which CheckedInstance handles
 * like any other call. Rows that return kFault bring their own describe and carry functions, and
 * the call finds them again through its row number.
 */
#include "validator/host_faults.h"

#include <algorithm>
#include <limits>

#include "se_sdk/se_contract.h"
#include "validator/call_draws.h"

namespace validator {
namespace {

// The opcodes whose pointer is a record, from the opcode table.
const std::vector<int32_t>& RecordOpcodes() {
  // Built on the first call and kept, so the reference stays valid and later draws don't scan the
  // opcodes again.
  static const std::vector<int32_t> opcodes = [] {
    std::vector<int32_t> records;
    for (int32_t opcode = 0; opcode < kOpcodeCount; ++opcode) {
      if (SeOpcodeTakesRecord(static_cast<SeOpcode>(opcode))) records.push_back(opcode);
    }
    return records;
  }();
  return opcodes;
}

HostCall Call(CallKind kind) {
  HostCall call;
  call.kind = kind;
  return call;
}

HostCall ProcessBeforeOpen(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kProcess);
  call.a = Frames(choices);
  // About one draw in eight takes the lowest int32_t, the one value whose negation doesn't fit the
  // type.
  if (choices.OneIn(8)) call.a = std::numeric_limits<int32_t>::min();
  return call;
}

HostCall ProcessWithoutFrames(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kProcess);
  // The negation is done on an unsigned value and wraps: a draw of 3 becomes 0xFFFFFFFD, which the
  // cast turns into -3. The range is -4999 to 0, so a block of zero frames counts as this fault
  // too.
  call.a = static_cast<int32_t>(-choices.Below(5000));
  if (choices.OneIn(8)) call.a = std::numeric_limits<int32_t>::min();
  return call;
}

HostCall UnknownOpcode(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kFault);
  // Either just past the last known opcode, up to 99 beyond it, or any value with the top bit set,
  // which is negative as an int32_t. Both lie outside the range that CarryUnknownOpcode turns
  // away.
  call.a = choices.OneIn(2) ? kOpcodeCount + static_cast<int32_t>(choices.Below(100))
                            : static_cast<int32_t>(choices.Any32() | 0x80000000u);
  if (choices.OneIn(5)) call.a = std::numeric_limits<int32_t>::max();
  return call;
}

std::string DescribeUnknownOpcode(const HostCall& call) {
  return "opcode " + std::to_string(call.a);
}

// Reported, answered 0, and nothing else happens: the twin gets no call at all.
std::optional<Finding> CarryUnknownOpcode(FaultCall& instance, const HostCall& call) {
  // The empty finding ends the call with no further checks, whereas std::nullopt below lets the
  // after-call checks run, with the report expected here.
  if (call.a >= 0 && call.a < kOpcodeCount) return Finding{};  // a known opcode: not this fault
  instance.Expect(kUnknownOpcodeReport);
  const int32_t answer = instance.DispatchMain(call.a, 0, 0, nullptr);
  if (answer == 0) return std::nullopt;
  return Finding{"answer",
                 "opcode " + std::to_string(call.a) + " answered " + std::to_string(answer)};
}

// Before Open every pin is one the module has not made yet.
HostCall PinBeyondThePins(Choices& choices, const CheckedInstance& instance) {
  HostCall call = Call(CallKind::kPinUpdate);
  // One draw in three is -1, -2 or -3; the others start at the pin count, the first index past the
  // end. With 5 pins they give 5 to 8.
  call.a = choices.OneIn(3) ? -1 - static_cast<int32_t>(choices.Below(3))
                            : instance.PinCount() + static_cast<int32_t>(choices.Below(4));
  call.b = static_cast<int32_t>(choices.Below(3));
  call.delta = EventDelta(choices);
  return call;
}

HostCall EventInThePast(Choices& choices, const CheckedInstance& instance) {
  const uint32_t kind = choices.Below(3);
  HostCall call = Call(kind == 0   ? CallKind::kMidi
                       : kind == 1 ? CallKind::kDeferred
                                   : CallKind::kPinUpdate);
  // For a deferred call this value has no meaning. With no pins, Below(0) gives pin 0.
  call.a = kind == 0
               ? Midi(choices)
               : static_cast<int32_t>(choices.Below(static_cast<uint32_t>(instance.PinCount())));
  // The event lies 1 to 5000 before the module's clock, but no further back than the clock has
  // run: at clock 300 delta is between -300 and -1. At clock 0 it is -1.
  call.delta = -1 - static_cast<int64_t>(choices.Below(
                        std::max<uint32_t>(1, std::min(instance.ModuleClock(), 5000u))));
  return call;
}

HostCall EventOfUnknownKind(Choices& choices, const CheckedInstance&) {
  static const int32_t kKinds[] = {1, 4, 5, -1, 100, std::numeric_limits<int32_t>::max()};
  HostCall call = Call(CallKind::kUnknownKind);
  // The bound must equal the number of entries in kKinds.
  call.a = kKinds[choices.Below(6)];
  call.b = static_cast<int32_t>(choices.Any32());
  call.delta = EventDelta(choices);
  return call;
}

HostCall NullRecord(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kFault);
  const auto& opcodes = RecordOpcodes();
  // Needs at least one record opcode in the table, because Below(0) would still give index 0.
  call.a = opcodes[choices.Below(static_cast<uint32_t>(opcodes.size()))];
  // Both ends are included, so an index of -1 can go along with the missing record.
  call.b = static_cast<int32_t>(choices.Between(-1, 8));
  return call;
}

std::string DescribeNullRecord(const HostCall& call) {
  return "opcode " + std::to_string(call.a) + " index " + std::to_string(call.b) +
         " with a null record";
}

// A record opcode without its record: reported, answered 0, and nothing else
// happens, so the twin gets no call at all.
std::optional<Finding> CarryNullRecord(FaultCall& instance, const HostCall& call) {
  instance.Expect("ptr != 0");
  // The index is passed on as drawn; only the null pointer makes this call a fault. Any answer but
  // 0 is a finding at once, and otherwise the after-call checks go on to the reports.
  const int32_t answer = instance.DispatchMain(call.a, call.b, 0, nullptr);
  if (answer == 0) return std::nullopt;
  return Finding{"answer", "opcode " + std::to_string(call.a) + " without a record answered " +
                               std::to_string(answer)};
}

// Carried out all the same, and reported: the module is open soon enough.
HostCall MidiBeforeOpen(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kMidi);
  call.a = Midi(choices);
  call.delta = EventDelta(choices);
  return call;
}

HostCall DeferredBeforeOpen(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kDeferred);
  call.delta = EventDelta(choices);
  return call;
}

HostCall ResumeBeforeOpen(Choices& choices, const CheckedInstance&) {
  HostCall call = Call(CallKind::kResume);
  // The jump can be 0, which leaves the resume itself as the only fault.
  call.delta = choices.Between(0, 100000);
  return call;
}

// A legal block under the x87 control word of a host that unmasks exceptions:
// the denormal one, every one, and invalid, zero-divide and overflow with
// extended precision. The samples come from host_floats.h, denormals and NaNs
// among them.
HostCall UnmaskedControlWord(Choices& choices, const CheckedInstance&) {
  static const uint16_t kWords[] = {0x027D, 0x0240, 0x1332};
  HostCall call = Call(CallKind::kProcess);
  call.a = Frames(choices);
  call.b = choices.OneIn(2) ? 0 : static_cast<int32_t>(choices.Below(4097));
  // Thirty bits keep the pattern from turning negative in an int32_t.
  call.c = static_cast<int32_t>(choices.Below(1u << 30));
  call.controlWord = kWords[choices.Below(3)];
  return call;
}

// A row that isn't kEither matches when "wants an open instance" equals "is open". For kBeforeOpen
// and a closed instance both sides are false, so the row is taken.
bool MadeIn(FaultWhen when, bool open) {
  return when == FaultWhen::kEither || (when == FaultWhen::kOnceOpen) == open;
}

}  // namespace

const std::vector<HostFault>& HostFaults() {
  // A kFault call stores its row as a number, so moving or inserting rows changes which fault a
  // recorded call stands for. That number is a uint8_t, which limits the table to 256 rows.
  static const std::vector<HostFault> faults = {
      {"process before open", FaultWhen::kBeforeOpen, 1, true, &ProcessBeforeOpen},
      {"process without frames", FaultWhen::kOnceOpen, 1, true, &ProcessWithoutFrames},
      {"unknown opcode", FaultWhen::kEither, 1, true, &UnknownOpcode, &DescribeUnknownOpcode,
       &CarryUnknownOpcode},
      {"pin update before open or beyond the pins", FaultWhen::kEither, 1, true, &PinBeyondThePins},
      {"event in the past", FaultWhen::kOnceOpen, 2, true, &EventInThePast},
      {"event of unknown kind", FaultWhen::kOnceOpen, 1, true, &EventOfUnknownKind},
      {"record opcode with a null record", FaultWhen::kEither, 1, true, &NullRecord,
       &DescribeNullRecord, &CarryNullRecord},
      {"MIDI event before open", FaultWhen::kBeforeOpen, 1, true, &MidiBeforeOpen},
      {"deferred call before open", FaultWhen::kBeforeOpen, 1, true, &DeferredBeforeOpen},
      {"resume before open", FaultWhen::kBeforeOpen, 2, true, &ResumeBeforeOpen},
      {"block under an unmasked x87 control word", FaultWhen::kOnceOpen, 4, false,
       &UnmaskedControlWord},
  };
  return faults;
}

HostCall BrokenCall(Choices& choices, const CheckedInstance& instance) {
  const bool open = instance.IsOpen();
  int total = 0;
  // Only rows that fit the state count, so the weights are relative to those: they add up to 8
  // before Open and to 11 once open.
  for (const HostFault& fault : HostFaults()) total += MadeIn(fault.when, open) ? fault.weight : 0;
  int pick = static_cast<int>(choices.Below(static_cast<uint32_t>(total)));
  const auto& faults = HostFaults();
  for (size_t row = 0; row < faults.size(); ++row) {
    if (!MadeIn(faults[row].when, open)) continue;
    // Walks the fitting rows, taking off each weight until the pick falls inside one. On an open
    // instance a pick of 4 drops to 3, 2 and 1 over three rows of weight 1, then lands in "event
    // in the past", whose weight is 2. This loop must skip the same rows as the sum above, or the
    // pick could run off the end.
    if (pick < faults[row].weight) {
      HostCall call = faults[row].make(choices, instance);
      // The make functions don't know their own row, so it is filled in here; without it Describe
      // would look up row 0.
      if (call.kind == CallKind::kFault) call.fault = static_cast<uint8_t>(row);
      return call;
    }
    pick -= faults[row].weight;
  }
  return HostFaults().front().make(choices, instance);  // not reached: the weights add up
}

}  // namespace validator
