// Pelwick: turns a gate and control voltages into MIDI Control Change messages.
//
// At the start of each stretch of samples it looks at one frame of "Gate";
// while the gate is positive it converts "Value CV" (and, in CV mode,
// "Controller CV") to 7-bit values and sends a Control Change on "MIDI Out"
// whenever controller, value or channel differ from the last message sent.
#pragma once

#include <cstdint>

#include "cvcontroller/sample_bits.h"
#include "se_sdk/se_module_base.h"

namespace cvcontroller {

enum PinIndex : int32_t {
  kGate,
  kControllerCV,
  kController,
  kValueCV,
  kChannel,
  kMidiOut,
  kSelectMode,
  kPinCount,
};

// The items of "Controller Select Mode": where the controller number comes from.
// The pin delivers the item's position; any value but kList counts as CV.
enum SelectMode : int32_t {
  kList = 0,  // the list pin "Controller"
  kCV = 1,    // the audio input "Controller CV"
};

class Module : public SEModule_base {
 public:
  explicit Module(HostCallback callback) noexcept;

  // [audio-thread, no-alloc] Chooses the process routine afresh after every update.
  void OnPinUpdate(SEPin* pin) noexcept override;
  // [control-thread, may-allocate]
  ~Module() override;
  // [control-thread, may-allocate] The module's texts, and its pin table.
  bool GetModuleProperties(SEModuleProperties* properties) noexcept override;
  bool GetPinProperties(int32_t index, SEPinProperties* properties) noexcept override;

  // [audio-thread, no-alloc] The routines that ProcessBlock calls for each stretch.
  // ProcessList takes the controller from "Controller", ProcessCV from
  // "Controller CV"; ProcessStatic runs the mode's one while no input streams.
  void ProcessList(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  void ProcessCV(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  void ProcessStatic(int32_t bufferOffset, int32_t sampleFrames) noexcept;

  // What the routine choice decided, readable from outside (the tests look).
  ProcessRoutine Routine() const noexcept { return m_processRoutine; }
  int32_t SleepCountdown() const noexcept { return m_sleepCountdown; }

 private:
  bool AnInputStreams() noexcept;
  // The member behind each pin, null for MIDI Out. A switch over PinIndex with
  // no default, so that the compiler names a pin that has no variable here.
  void* VariableOf(PinIndex pin) noexcept;
  // ProcessStatic's work for one stretch: the routine the mode pin names.
  void RunModeRoutine(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  // The same once the countdown has run out, then the request to sleep.
  void RunModeRoutineThenSleep(int32_t bufferOffset, int32_t sampleFrames) noexcept;
  // Send the message for the sampled inputs and remember what was sent. The
  // samples travel as their bits, never through an x87 register.
  void SendFromList(uint32_t gate, uint32_t value) noexcept;
  void SendFromCV(uint32_t gate, uint32_t controller, uint32_t value) noexcept;
  void SendControlChange(int32_t data1, int32_t data2) noexcept;

  float* m_gate = nullptr;  // the host's sample buffers, placed before each process call
  // The last message sent: what the send test compares with. m_lastGate is the
  // gate sample of that message; a message goes out only while the gate is
  // positive, so it is 0 exactly until the first message since construction,
  // and "m_lastGate == 0" is how the send test asks "nothing sent yet".
  float m_lastGate = 0.0f;
  float* m_controllerCV = nullptr;
  float m_lastController = 0.0f;  // List mode: the number as a float; CV mode: the raw sample
  float* m_valueCV = nullptr;
  float m_lastValue = 0.0f;
  int32_t m_channel = 0;  // list variables: the pins write only the low 16 bits
  int32_t m_lastChannel = 0;
  int32_t m_sleepCountdown = 0;  // loaded with the block size whenever ProcessStatic is chosen
  int32_t m_controller = 1;
  int32_t m_selectMode = kList;  // a SelectMode: kList, anything else CV
  // m_controller as a float, the way List mode compares and remembers it;
  // set again by every pin update, the only way the number changes.
  NumberAsFloat m_controllerAsFloat = AsFloat(1);
};

}  // namespace cvcontroller
