// Hints to the system about memory that a run is about to fill.
#pragma once

#include <cstddef>

// A program of at least this many data bytes makes a run long enough for the
// hints to pay: its listing and tables fill more small pages (a fault each,
// some microseconds on a virtual machine) than one large page costs. (A
// program of 8 KB took some 160 faults without them, 50 with.)
constexpr std::size_t LargeProgram = 4 * 1024;

// Asks the system to back the whole pages of [Start, Start + Bytes) now, in
// one call, instead of one page fault at a time as they are first written;
// each fault costs more than the work done on its page. Only a hint: where
// the system cannot, the pages come as before.
void PrepareForWriting(void *Start, std::size_t Bytes);
