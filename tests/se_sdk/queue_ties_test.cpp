// Equal times in the event queue keep their arrival order wherever the tie
// falls: with the head, with the last event, or between them.
#include <vector>

#include "tests/se_sdk/probe_host.h"

namespace {

TEST(QueueTies, AnEventTiedWithAQueuedOneGoesAfterIt) {
  const struct {
    const char* what;
    std::vector<uint32_t> arrivals;  // times; each event's value is its arrival number
    std::vector<int32_t> order;      // arrival numbers, head first
  } cases[] = {
      {"with the head that is also the last", {120, 120}, {1, 2}},
      {"with the head, a later event behind it", {120, 130, 120}, {1, 3, 2}},
      {"with a head that arrived second", {130, 120, 120}, {2, 3, 1}},
      {"with the head, twice", {120, 140, 120, 120}, {1, 3, 4, 2}},
      {"between head and last", {110, 120, 130, 120}, {1, 2, 4, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sehost::Host queued{&probe::ProbeMain};
    queued.SetClock(100);
    queued.Open();
    for (size_t i = 0; i < c.arrivals.size(); ++i) {
      queued.PinUpdate(c.arrivals[i], probe::kNumber, kPinStatic, static_cast<int32_t>(i + 1));
    }
    std::vector<int32_t> order;
    for (SeEvent* e = ModuleOf(queued).Head(); e; e = e->next) order.push_back(e->int2);
    EXPECT_EQ(order, c.order);
    queued.Process(64);  // handled in that order: the last one handled is the last listed
    EXPECT_EQ(ModuleOf(queued).number, c.order.back());
  }
}

}  // namespace
