// Counts every heap call the process makes while counting is on.
//
// Under AddressSanitizer it counts through the sanitizer's allocation hooks,
// which see malloc, calloc, realloc, free and every operator new and delete.
// In other builds it replaces all forms of operator new and delete and counts
// those; plain malloc is then not seen.
#pragma once

namespace heap_counter {

struct Calls {
  long allocations = 0;
  long releases = 0;
  long Total() const { return allocations + releases; }
};

// Clears the counts and starts counting.
void Start();
// Stops counting and gives what was counted since Start.
Calls Stop();

}  // namespace heap_counter
