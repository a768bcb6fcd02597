// The Control Change generation of Pelwick.
//
// Each call looks at one frame, the first of its stretch: ProcessBlock cuts a
// block at every event, so the inputs are sampled at the block's start and
// after each event, and the message's time stamp is that frame's clock. At
// most one message goes out per call, so the work does not grow with the
// stretch's length. Nothing here allocates, locks or waits.
#include <algorithm>
#include <cmath>

#include "cvcontroller/converter_module.h"
#include "cvcontroller/fpu_control.h"
#include "se_sdk/se_midi.h"

namespace cvcontroller {
namespace {

// Exact comparison, with not a number equal to everything: a NaN sample must
// not make the module send on every frame. The quiet comparison also raises no
// invalid-operation flag, which would trap a host running with it unmasked.
// Samples are compared as they are, without a widening that would cost a
// conversion each and change nothing.
bool Differs(float a, float b) { return std::islessgreater(a, b); }

// A list number against a remembered float: double holds both exactly.
bool NumberDiffers(int32_t number, float remembered) {
  return std::islessgreater(static_cast<double>(number), static_cast<double>(remembered));
}

}  // namespace

void Module::ProcessList(int32_t bufferOffset, int32_t) noexcept {
  const float gate = m_gate[bufferOffset];
  if (!std::isgreater(gate, 0.0f)) return;  // closed, negative or not a number
  const float value = m_valueCV[bufferOffset];
  // The list number compared as a number with the float remembered in either mode.
  const bool send = NumberDiffers(m_controller, m_lastController) || Differs(value, m_lastValue) ||
                    m_channel != m_lastChannel ||
                    m_lastGate == 0.0f;  // nothing sent since construction
  if (send) SendFromList(gate, value);
}

// The send halves are out of line: a block whose input is unchanged, the usual
// one, then saves and restores none of the registers that sending needs. They
// remember what they send before sending it, so that no sample has to be kept
// across the calls.
__attribute__((noinline)) void Module::SendFromList(float gate, float value) noexcept {
  m_lastController = static_cast<float>(m_controller);
  m_lastValue = value;
  m_lastChannel = m_channel;
  m_lastGate = gate;
  SendControlChange(m_controller, SevenBitValue(value));
}

void Module::ProcessCV(int32_t bufferOffset, int32_t) noexcept {
  const float gate = m_gate[bufferOffset];
  if (!std::isgreater(gate, 0.0f)) return;
  const float controller = m_controllerCV[bufferOffset];
  const float value = m_valueCV[bufferOffset];
  // Raw samples: a change that leaves the 7-bit value the same still sends.
  const bool send = Differs(controller, m_lastController) || Differs(value, m_lastValue) ||
                    m_channel != m_lastChannel || m_lastGate == 0.0f;  // nothing sent yet
  if (send) SendFromCV(gate, controller, value);
}

__attribute__((noinline)) void Module::SendFromCV(float gate, float controller,
                                                  float value) noexcept {
  m_lastController = controller;
  m_lastValue = value;
  m_lastChannel = m_channel;
  m_lastGate = gate;
  const SevenBitPair data = SevenBitValues(controller, value);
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
