// Makes the modules' allocations (all of them `new (std::nothrow)`) fail on demand.
#pragma once

namespace allocation_faults {

// The next `count` non-throwing allocations after `skip` of them succeed fail.
void FailNext(int count, int skip = 0);
void Reset();
// Non-throwing allocations made since the last Reset.
long Count();

}  // namespace allocation_faults
