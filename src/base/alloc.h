// The one allocator. It never returns without a block: when memory runs out
// it reports, lists what the run gathered so far (once) and ends the process
// with status 1. The run sequence defines it, since only it knows what has
// been gathered.
#pragma once

#include <cstddef>

void *Errmalloc(std::size_t size);
