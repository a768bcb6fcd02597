// One table finds a module's host from the descriptor the module calls back
// with; an observer of the requests is found through its host. Requests must
// reach the host and observer of the instance that made them, whichever
// instances were made, closed and remade before, and on whichever thread.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "host/host.h"
#include "se_sdk/se_contract.h"
#include "tests/se_sdk/probe_module.h"

namespace {

// Asks the host for its pin count in every block and while it closes.
class PinCountAsker : public probe::ProbeModule {
 public:
  explicit PinCountAsker(HostCallback callback) : ProbeModule(callback) {
    SetProcessRoutine(static_cast<ProcessRoutine>(&PinCountAsker::Ask));
  }
  void Ask(int32_t, int32_t) noexcept {
    answers.push_back(CallHost(kHostPinCount, 0, 0, nullptr, 0));
  }
  void Close() noexcept override {
    CallHost(kHostPinCount, 0, 0, nullptr, 0);
    ProbeModule::Close();
  }
  std::vector<int32_t> answers;
};

SEModDescriptor* SE_CALL AskerMain(HostCallback callback) {
  return SeCreateModule<PinCountAsker>(callback);
}

struct Seen {
  const SEModDescriptor* descriptor;
  int32_t opcode;
  bool operator==(const Seen&) const = default;
};

class Recorder : public sehost::RequestObserver {
 public:
  bool OnRequest(SEModDescriptor* descriptor, int32_t opcode, int32_t, int32_t, void*) override {
    seen.push_back({descriptor, opcode});
    return answerItself;
  }
  std::vector<Seen> seen;
  bool answerItself = false;
};

struct Instance {
  explicit Instance(int32_t pins) : host(&AskerMain, &observer) {
    host.SetPinCount(pins);
    host.Open();
    observer.seen.clear();  // the framework asks too, while it opens
    host.ClearRecords();
  }
  std::vector<int32_t> Answers() {
    return static_cast<PinCountAsker*>(host.Descriptor()->object)->answers;
  }
  int HostRecorded(int32_t opcode) const {
    int count = 0;
    for (const auto& r : host.Requests()) count += r.opcode == opcode;
    return count;
  }
  Recorder observer;
  sehost::Host host;
};

TEST(RequestObserver, EachInstancesRequestsReachItsOwnHostAndObserver) {
  Instance a(11), b(22);
  for (int i = 0; i < 2; ++i) {
    a.host.Process(16);
    b.host.Process(16);
  }
  EXPECT_EQ(a.Answers(), (std::vector<int32_t>{11, 11}));
  EXPECT_EQ(b.Answers(), (std::vector<int32_t>{22, 22}));
  const Seen fromA{a.host.Descriptor(), kHostPinCount}, fromB{b.host.Descriptor(), kHostPinCount};
  EXPECT_EQ(a.observer.seen, (std::vector<Seen>{fromA, fromA}));
  EXPECT_EQ(b.observer.seen, (std::vector<Seen>{fromB, fromB}));
  EXPECT_EQ(a.HostRecorded(kHostPinCount), 2);

  // An observer that answers a request itself keeps it from its host.
  b.observer.answerItself = true;
  b.host.Process(16);
  EXPECT_EQ(b.Answers().back(), 0);
  EXPECT_EQ(b.HostRecorded(kHostPinCount), 2);
  EXPECT_EQ(b.observer.seen.size(), 3u);

  // The observer sees the requests of the closing call, then nothing.
  const SEModDescriptor* closed = a.host.Descriptor();
  a.host.Close();
  EXPECT_EQ(a.observer.seen.back(), (Seen{closed, kHostPinCount}));
}

TEST(RequestObserver, AnInstanceMadeAfterAnotherClosedIsFoundAfresh) {
  // Each instance's module closed while its host lives on, so that the next
  // module may well get the closed one's descriptor (where freed memory is
  // reused at once) under a host of its own: it must be found, not the host
  // that descriptor had before. On another thread too.
  std::vector<std::unique_ptr<Instance>> instances;
  std::vector<int32_t> answers, expected;
  for (int32_t pins = 1; pins <= 6; ++pins) {
    Instance& instance = *instances.emplace_back(std::make_unique<Instance>(pins));
    instance.host.Process(8);
    std::thread([&] { instance.host.Process(8); }).join();
    for (int32_t answer : instance.Answers()) answers.push_back(answer);
    expected.insert(expected.end(), {pins, pins});
    instance.host.Close();
    EXPECT_EQ(instance.observer.seen.size(), 3u) << pins;  // two blocks and the close
  }
  EXPECT_EQ(answers, expected);
}

}  // namespace
