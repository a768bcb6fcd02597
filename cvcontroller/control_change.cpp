// The Control Change generation of Pelwick.
//
// Each call looks at one frame, the first of its stretch: ProcessBlock cuts a
// block at every event, so the inputs are sampled at the block's start and
// after each event, and the message's time stamp is that frame's clock. At
// most one message goes out per call, so the work does not grow with the
// stretch's length. Nothing here allocates, locks or waits.
#include <algorithm>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/fpu_control.h"
#include "cvcontroller/sample_bits.h"
#include "se_sdk/se_midi.h"

namespace cvcontroller {

// The send test reads the samples and the remembered state as bits and
// compares them in integers (sample_bits.h): a host thread may run with the
// x87 exceptions unmasked, and a denormal or a signalling NaN loaded there
// would trap. Comparisons are exact, with not a number equal to everything,
// so that a NaN sample does not make the module send on every frame.

void Module::ProcessList(int32_t bufferOffset, int32_t) noexcept {
  const uint32_t gate = SeFloatBits(m_gate[bufferOffset]);
  if (!IsPositive(gate)) return;  // closed, negative or not a number
  const uint32_t value = SeFloatBits(m_valueCV[bufferOffset]);
  // The value first: it is the input that moves, and the tests have no side
  // effects, so their order changes nothing but the work. The list number is
  // compared as a number with the float remembered in either mode.
  const bool send = Differs(value, SeFloatBits(m_lastValue)) ||
                    NumberDiffers(m_controllerAsFloat, SeFloatBits(m_lastController)) ||
                    m_channel != m_lastChannel ||
                    IsZero(SeFloatBits(m_lastGate));  // nothing sent since construction
  if (send) SendFromList(gate, value);
}

// The send halves are out of line: a block whose input is unchanged, the usual
// one, then saves and restores none of the registers that sending needs. They
// remember what they send before sending it, so that no sample has to be kept
// across the calls.
__attribute__((noinline)) void Module::SendFromList(uint32_t gate, uint32_t value) noexcept {
  SeStoreFloatBits(m_lastController, m_controllerAsFloat.bits);
  SeStoreFloatBits(m_lastValue, value);
  m_lastChannel = m_channel;
  SeStoreFloatBits(m_lastGate, gate);
  SendControlChange(m_controller, SevenBitValue(SeFloatFromBits(value)));
}

void Module::ProcessCV(int32_t bufferOffset, int32_t) noexcept {
  const uint32_t gate = SeFloatBits(m_gate[bufferOffset]);
  if (!IsPositive(gate)) return;
  const uint32_t controller = SeFloatBits(m_controllerCV[bufferOffset]);
  const uint32_t value = SeFloatBits(m_valueCV[bufferOffset]);
  // Raw samples: a change that leaves the 7-bit value the same still sends.
  const bool send = Differs(controller, SeFloatBits(m_lastController)) ||
                    Differs(value, SeFloatBits(m_lastValue)) || m_channel != m_lastChannel ||
                    IsZero(SeFloatBits(m_lastGate));  // nothing sent yet
  if (send) SendFromCV(gate, controller, value);
}

__attribute__((noinline)) void Module::SendFromCV(uint32_t gate, uint32_t controller,
                                                  uint32_t value) noexcept {
  SeStoreFloatBits(m_lastController, controller);
  SeStoreFloatBits(m_lastValue, value);
  m_lastChannel = m_channel;
  SeStoreFloatBits(m_lastGate, gate);
  const SevenBitPair data = SevenBitValues(SeFloatFromBits(controller), SeFloatFromBits(value));
  SendControlChange(data.first, data.second);
}

void Module::ProcessStatic(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  // Saturating: a host that keeps calling after the countdown ran out must go on
  // getting sleep requests, not see the count wrap to positive.
  m_sleepCountdown =
      static_cast<int32_t>(std::max<int64_t>(int64_t{m_sleepCountdown} - sampleFrames, INT32_MIN));
  // Counted before the routine runs, which does not touch the count, so that
  // either way the routine is the last call and ProcessStatic needs no frame.
  if (m_sleepCountdown > 0) {
    RunModeRoutine(bufferOffset, sampleFrames);
  } else {
    RunModeRoutineThenSleep(bufferOffset, sampleFrames);
  }
}

__attribute__((noinline)) void Module::RunModeRoutineThenSleep(int32_t bufferOffset,
                                                               int32_t sampleFrames) noexcept {
  RunModeRoutine(bufferOffset, sampleFrames);
  // A waiting event is work to come: the module may not sleep before it.
  if (m_events == nullptr) CallHost(kHostSleep, 0, 0, nullptr, 0.0f);
}

void Module::RunModeRoutine(int32_t bufferOffset, int32_t sampleFrames) noexcept {
  if (m_selectMode == kList) {
    ProcessList(bufferOffset, sampleFrames);
  } else {
    ProcessCV(bufferOffset, sampleFrames);
  }
}

// Status + data1 * 256 + data2 * 65536, modulo 2^32 and unmasked: a value of
// 128 or more carries into the next byte, a negative one fills the upper bits.
void Module::SendControlChange(int32_t data1, int32_t data2) noexcept {
  const PackedMidi message = SePackMidi(0xB0u + static_cast<uint32_t>(m_channel), data1, data2);
  SEPin* midiOut = GetPin(kMidiOut);
  if (midiOut) midiOut->SendMidi(SampleClock(), message);
}

}  // namespace cvcontroller
