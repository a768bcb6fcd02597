// One module instance under test, with a twin and a queue model.
//
// The twin is a second instance of the same module that gets the same calls,
// except that each call breaking the host contract is replaced by what the
// framework promises to make of it (nothing, or the event moved to the clock,
// or, for an event of unknown kind, a deferred call that does nothing). After
// every call both must have made the same requests and give the same answers:
// that is "a broken call is reported and changes nothing else".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "validator/figures.h"
#include "validator/host_call.h"
#include "validator/module_kinds.h"
#include "validator/queue_model.h"

namespace validator {

// One host and its module, with what the module did during the current call.
class Side : public sehost::RequestObserver {
 public:
  explicit Side(SeModuleMain entry) : m_entry(entry) {}
  ~Side() override { Close(); }

  void Create(int32_t hostPins, uint32_t hostClock);
  int32_t Close();  // the dispatcher's answer; 1 when there was nothing to close
  bool Alive() const { return m_host && m_host->Created(); }
  sehost::Host& Host() { return *m_host; }
  SEModule_base& Module() { return *static_cast<SEModule_base*>(m_host->Descriptor()->object); }
  void Process(int32_t frames, int32_t offset);
  void Deferred(uint32_t time, intptr_t id);

  std::vector<sehost::HostRequest> TakeRequests();
  std::string TakeViolation() { return std::exchange(m_violation, {}); }
  std::vector<std::pair<intptr_t, uint32_t>> TakeDeferredRuns() {
    return std::exchange(m_deferredRuns, {});
  }

  bool OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t index, int32_t value,
                 void* ptr) override;

 private:
  static void SE_CALL DeferredRoutine(void* userData);

  SeModuleMain m_entry;
  std::unique_ptr<sehost::Host> m_host;
  std::string m_violation;
  std::vector<std::pair<intptr_t, uint32_t>> m_deferredRuns;  // id, module clock when it ran
};

enum class Exactness {
  kExact,     // model, reports and twin are all checked
  kTolerant,  // fault runs: allocations may fail anywhere, so dropped events are allowed
};

class CheckedInstance {
 public:
  CheckedInstance(const ModuleKind& kind, Exactness exactness);

  // Makes the call on the main instance (and its equivalent on the twin), then
  // checks what it did (call_checks.cpp).
  Finding Apply(const HostCall& call, Figures& figures);
  // Fault runs: the instance still answers and processes, then closes.
  Finding StillWorks(Figures& figures);

  // What the generator needs to pick a sensible next call.
  bool Alive() const { return m_main.Alive(); }
  bool IsOpen() const { return m_open; }
  int32_t PinCount() const { return m_pinCount; }
  int32_t PinType(int32_t pin);
  uint32_t ModuleClock() const { return m_model.Clock(); }
  uint32_t HostClock() { return m_main.Alive() ? m_main.Host().Clock() : 0; }
  size_t Queued() const { return m_model.Size(); }

 private:
  // What the current call expects and what it did, filled by its handler.
  struct CallRecord {
    std::vector<std::string> expectedReports;  // of the main instance, in order
    // Of the twin. Broken calls are replaced by what the framework makes of
    // them, except for those it carries out all the same (a MIDI event,
    // deferred call or resume before Open): the twin gets those too, and must
    // report them as well.
    std::vector<std::string> twinExpectedReports;
    std::vector<std::string> mainReports;
    std::vector<std::string> twinReports;
    std::vector<BlockStep> steps;  // process calls: what the model expects
    bool isProcess = false;
    int32_t answer = 0;  // of the main instance
    int32_t twinAnswer = 0;
    std::string recordDifference;  // query records that differ between main and twin
    bool queueEmpty = false;       // opcode 10's answer after the call
  };

  friend class FaultCall;

  // One handler per call kind. Each makes the call on the main instance, takes
  // its reports, then gives the twin its contract-keeping equivalent. A handler
  // returns a result when the call ends there: a finding, or an empty one when
  // nothing is left to check; otherwise the after-call checks run.
  std::optional<Finding> Carry(const HostCall& call);
  std::optional<Finding> Recreate(const HostCall& call);
  std::optional<Finding> Open();
  std::optional<Finding> SampleRate(const HostCall& call);
  std::optional<Finding> BlockSize(const HostCall& call);
  std::optional<Finding> Query(const HostCall& call);
  std::optional<Finding> Event(const HostCall& call);
  std::optional<Finding> Resume(const HostCall& call);
  std::optional<Finding> Process(const HostCall& call);
  // The main instance's process call under the call's control word, if any:
  // afterwards the word and the exception flags must be as the host left them.
  std::optional<Finding> ProcessMain(const HostCall& call);

  template <class Action>
  void OnTwin(Action&& action) {
    if (m_exact && m_twin.Alive()) action(m_twin);
  }
  void TakeMainReports();
  void FillAudio(Side& side, int32_t frames, int32_t offset, int32_t pattern);

  // The after-call checks (call_checks.cpp).
  Finding CheckCall(const HostCall& call, Figures& figures);
  Finding CheckReports();
  Finding CheckRequests(const HostCall& call, const std::vector<sehost::HostRequest>& requests);
  Finding CheckDeferredRuns();
  Finding CheckQueueAnswer(Figures& figures);
  Finding CheckTwin(const CallView& view, const std::vector<sehost::HostRequest>& requests);

  const ModuleKind& m_kind;
  const bool m_exact;
  Side m_main;
  Side m_twin;
  QueueModel m_model;
  bool m_open = false;
  int32_t m_hostPins = 0;
  int32_t m_pinCount = 0;  // entries of the module's pin array, as the framework must make it
  intptr_t m_nextDeferredId = 1;
  CallRecord m_call;
};

// What a host fault that carries itself (host_faults.h) does with its instance:
// the call on the main instance, what the framework must report for it, and
// the twin's contract-keeping equivalent, if any. A fault that calls nothing
// on the twin has it get no call at all.
class FaultCall {
 public:
  explicit FaultCall(CheckedInstance& instance) : m_instance(instance) {}
  // Reports the framework must make, in order: for the main instance, and
  // for the twin (a call it carries out all the same).
  void Expect(std::string report);
  void ExpectOfTwin(std::string report);
  // A dispatcher call on the main instance; its reports are taken here, and
  // its answer is compared with the twin's after the call.
  int32_t DispatchMain(int32_t opcode, int32_t index, int32_t value, void* ptr);
  // The same call on the twin, in exact runs.
  void DispatchTwin(int32_t opcode, int32_t index, int32_t value, void* ptr);
  bool IsOpen() const { return m_instance.IsOpen(); }

 private:
  CheckedInstance& m_instance;
};

// A deferred call given to the twin in place of an event of unknown kind.
inline constexpr intptr_t kStandInCall = -1;

}  // namespace validator
