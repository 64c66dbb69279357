// Counts the heap blocks the process asks for (malloc, calloc, realloc,
// aligned blocks and, through them, operator new), for the benchmark that
// shows how much a frame allocates. Linked only into that program: it
// replaces the allocator's entry points (or, under AddressSanitizer, installs
// the sanitizer's allocation hook), which no game build does.
#pragma once

#include <cstdint>

namespace vtxbench {

// Blocks allocated since the program started, by every thread.
uint64_t AllocationCount();

} // namespace vtxbench
