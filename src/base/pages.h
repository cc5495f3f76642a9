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

// The run's region: for a large program, one reservation of address space
// from which the image, the output buffers and the pools' blocks are carved
// in turn. A 64 KB program fills some 3 to 4 MB there; in 4 KB pages that is
// over 800 page faults, each dearer than the work done on the page, while
// the kernel can back a region marked for it with 2 MB pages, one fault
// each. The reservation costs nothing until touched, and its memory comes
// zero-filled. It is sized to the program, 96 bytes an offset in whole large
// pages, of which a program fills some 40 to 60 (the records somewhat more):
// address space kept in reserve costs nothing, while what a run needs past
// the region comes from the allocator, a small page at a time. Under
// AddressSanitizer there is no region: every block then comes from the
// allocator, which it watches.
//
// Opens the region for a program of Span data bytes; nothing when one is
// open, or where the system cannot.
void OpenRegion(std::size_t Span);
bool RegionIsOpen();
// Bytes never used before, zero-filled, from the region; null when there is
// none or it is full. They stay until CloseRegion.
void *FromRegion(std::size_t Bytes);
// Whether Block came from the open region.
bool InRegion(const void *Block);
// Gives the whole region back; what came from it must not be used again.
void CloseRegion();
