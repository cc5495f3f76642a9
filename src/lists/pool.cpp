// The pools: blocks carved from front to back, and given back together by
// ReleasePools. A block comes from the run's region when there is one (see
// base/pages.h and ExpectOffsetsBelow), else from Errmalloc, chained through
// its first bytes.
#include "lists/pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/alloc.h"
#include "base/pages.h"

namespace {

struct sBlock {
  sBlock *Older;
};

sBlock *Blocks = nullptr; // every block from Errmalloc, the newest first

// A block of Bytes from the allocator (zero-filled when asked), chained for
// ReleasePools.
void *FromAllocator(std::size_t Bytes, bool Zeroed) {
  auto *b = static_cast<sBlock *>(Zeroed ? Errcalloc(sizeof(sBlock) + Bytes)
                                         : Errmalloc(sizeof(sBlock) + Bytes));
  b->Older = Blocks;
  Blocks = b;
  return b + 1;
}

// A block of Bytes, from the region if it can, else from the allocator.
void *NewBlock(std::size_t Bytes, bool Zeroed = false) {
  if (void *Block = FromRegion(Bytes)) {
    NoteAllocated(sizeof(sBlock) + Bytes);
    return Block;
  }
  return FromAllocator(Bytes, Zeroed);
}

// Items: 1,024 to a block.
constexpr std::size_t ItemsPerBlock = 1024;

// Index tables: an entry for each offset, 512 KB; a few lists at a time
// have one.
constexpr std::size_t TableBytes = sizeof(sOffsetIndex);
std::size_t ExpectedSpan = NbOffsets; // see ExpectOffsetsBelow
tOffsetIndex FreeTables[8]; // released tables kept for the next taken
std::size_t NbFreeTables = 0;

} // namespace

sPoolRooms PoolRooms;

sListItem *TakeItemFromNewBlock() {
  PoolRooms.ItemsNext = static_cast<sListItem *>(NewBlock(ItemsPerBlock * sizeof(sListItem)));
  PoolRooms.ItemsEnd = PoolRooms.ItemsNext + ItemsPerBlock;
  return PoolRooms.ItemsNext++;
}

void ReleaseChain(sListItem *First, sListItem *Last) {
  if (!First)
    return;
  Last->Next = PoolRooms.FreeItems; // the chain already links them in order
  PoolRooms.FreeItems = First;
}

char *TakeTextFromNewBlock(std::size_t Size) {
  if (Size > TextBlockBytes / 4)
    return static_cast<char *>(NewBlock(Size));
  PoolRooms.TextNext = static_cast<char *>(NewBlock(TextBlockBytes));
  PoolRooms.TextEnd = PoolRooms.TextNext + TextBlockBytes;
  char *Text = PoolRooms.TextNext;
  PoolRooms.TextNext += Size;
  return Text;
}

std::uint32_t *TakeCounters(std::size_t N) {
  // In a large program's region, a released index table, whose memory the
  // run has just used, serves before memory never touched. (Outside it, most
  // pages of a table were never touched, and clearing them would touch them.)
  const std::size_t Bytes = N * sizeof(std::uint32_t);
  if (RegionIsOpen() && NbFreeTables && Bytes <= TableBytes)
    return ::new (static_cast<void *>(FreeTables[--NbFreeTables])) std::uint32_t[N]();
  return static_cast<std::uint32_t *>(NewBlock(Bytes, true));
}

void *TakeZeroed(std::size_t Bytes) { return NewBlock(Bytes ? Bytes : 1, true); }

tOffsetIndex TakeIndexTable() {
  if (NbFreeTables) {
    // Only the offsets whose bit is set can hold an item: those are cleared,
    // not the whole table.
    tOffsetIndex Table = FreeTables[--NbFreeTables];
    for (std::size_t w = 0; w < NbOffsets / 64; ++w)
      for (std::uint64_t Bits = Table->Present[w]; Bits; Bits &= Bits - 1)
        Table->Last[64 * w + static_cast<std::size_t>(std::countr_zero(Bits))] = nullptr;
    std::fill(Table->Present, Table->Present + NbOffsets / 64, 0);
    return Table;
  }
  // A new table is zero-filled. The region's large pages take one fault
  // each, read or written. Outside it, the table is zero pages: those of the
  // offsets that items are expected at are written now, since a page first
  // read as a zero page and written later costs two faults, writing it first
  // one; the others are never touched unless an item needs them.
  if (void *Block = FromRegion(TableBytes)) {
    NoteAllocated(sizeof(sBlock) + TableBytes);
    return static_cast<tOffsetIndex>(Block);
  }
  auto Table = static_cast<tOffsetIndex>(FromAllocator(TableBytes, true));
  std::fill(Table->Last, Table->Last + ExpectedSpan, nullptr);
  return Table;
}

void ExpectOffsetsBelow(std::size_t Span) {
  ExpectedSpan = std::min(Span, NbOffsets);
  if (Span >= LargeProgram)
    OpenRegion(ExpectedSpan);
}

void ReleaseIndexTable(tOffsetIndex Table) {
  // One past the few kept stays in its block until ReleasePools.
  if (NbFreeTables < sizeof FreeTables / sizeof FreeTables[0])
    FreeTables[NbFreeTables++] = Table;
}

void ReleasePools() {
  while (sBlock *b = Blocks) {
    Blocks = b->Older;
    std::free(b);
  }
  PoolRooms = sPoolRooms{};
  NbFreeTables = 0;
  ExpectedSpan = NbOffsets;
  CloseRegion();
}
