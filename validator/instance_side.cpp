// One side of a checked instance: our host with its module, and what the module
// did during the current call (requests, a sleep while events wait, deferred runs).
#include "validator/checked_instance.h"

namespace validator {
namespace {

// The side whose module is processing: deferred routines run inside ProcessBlock.
thread_local Side* t_processing = nullptr;

}  // namespace

void Side::Create(int32_t hostPins, uint32_t hostClock) {
  Close();
  m_host = std::make_unique<sehost::Host>(m_entry, this);
  if (!m_host->Created()) return;
  m_host->SetMaxFrames(8192);  // offsets up to 4096 plus blocks up to 4096
  m_host->SetPinCount(hostPins);
  m_host->SetClock(hostClock);
}

int32_t Side::Close() {
  if (!m_host) return 1;
  const int32_t answer = m_host->Created() ? m_host->Close() : 1;
  m_host.reset();
  return answer;
}

void Side::Process(int32_t frames, int32_t offset) {
  t_processing = this;
  m_host->Process(frames, offset);
  t_processing = nullptr;
}

void Side::Deferred(uint32_t time, intptr_t id) {
  m_host->DeferredCall(time, &Side::DeferredRoutine, reinterpret_cast<void*>(id));
}

void SE_CALL Side::DeferredRoutine(void* userData) {
  Side* side = t_processing;
  if (!side) return;  // cannot happen: a routine runs inside ProcessBlock
  side->m_deferredRuns.push_back(
      {reinterpret_cast<intptr_t>(userData), side->Module().SampleClock()});
}

std::vector<sehost::HostRequest> Side::TakeRequests() {
  std::vector<sehost::HostRequest> requests;
  if (!Alive()) return requests;
  requests = m_host->Requests();
  m_host->ClearRecords();
  return requests;
}

bool Side::OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t, int32_t, void*) {
  if (opcode == kHostSleep && m_violation.empty() &&
      static_cast<SEModule_base*>(descriptor->object)->EventsQueued()) {
    m_violation = "sleep requested while an event is queued";
  }
  return false;
}

}  // namespace validator
