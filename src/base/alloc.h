// The one allocator. It never returns without a block: when memory runs out
// it reports, lists what the run gathered so far (once) and ends the process
// with status 1. The run sequence defines it, since only it knows what has
// been gathered.
#pragma once

#include <cstddef>

void *Errmalloc(std::size_t size);
// The same for a block that must start zero-filled. A large one comes
// straight from the system's zero pages, so that only the pages written cost.
void *Errcalloc(std::size_t size);
// Memory that a pool took from the system itself, counted with the rest.
void NoteAllocated(std::size_t size);
