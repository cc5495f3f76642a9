// The pools: blocks from Errmalloc, chained through their first bytes, carved
// from front to back, and given back together by ReleasePools.
#include "lists/pool.h"

#include <algorithm>
#include <cstdlib>

#include "base/alloc.h"

namespace {

struct sBlock {
  sBlock *Older;
};

sBlock *Blocks = nullptr; // every block, the newest first

void *NewBlock(std::size_t Bytes, bool Zeroed = false) {
  auto *b = static_cast<sBlock *>(Zeroed ? Errcalloc(sizeof(sBlock) + Bytes)
                                         : Errmalloc(sizeof(sBlock) + Bytes));
  b->Older = Blocks;
  Blocks = b;
  return b + 1;
}

// Items: 1,024 to a block.
constexpr std::size_t ItemsPerBlock = 1024;
sListItem *ItemsNext = nullptr;
sListItem *ItemsEnd = nullptr;
sListItem *FreeItems = nullptr; // released items, chained through Next

// Texts: 64 KB blocks; a text of more than a quarter of that has its own.
constexpr std::size_t TextBlockBytes = 64 * 1024;
char *TextNext = nullptr;
char *TextEnd = nullptr;

// Index tables: 512 KB each; a few lists at a time have one.
constexpr std::size_t TableEntries = 0x10000;
std::size_t ExpectedSpan = TableEntries; // see ExpectOffsetsBelow
tOffsetIndex FreeTables[8]; // released tables kept for the next taken
std::size_t NbFreeTables = 0;

} // namespace

sListItem *TakeItem() {
  if (sListItem *Item = FreeItems) {
    FreeItems = Item->Next;
    return Item;
  }
  if (ItemsNext == ItemsEnd) {
    ItemsNext = static_cast<sListItem *>(NewBlock(ItemsPerBlock * sizeof(sListItem)));
    ItemsEnd = ItemsNext + ItemsPerBlock;
  }
  return ItemsNext++;
}

void ReleaseItem(sListItem *Item) {
  Item->Next = FreeItems;
  FreeItems = Item;
}

char *TakeText(std::size_t Size) {
  if (Size > TextBlockBytes / 4)
    return static_cast<char *>(NewBlock(Size));
  if (static_cast<std::size_t>(TextEnd - TextNext) < Size) {
    TextNext = static_cast<char *>(NewBlock(TextBlockBytes));
    TextEnd = TextNext + TextBlockBytes;
  }
  char *Text = TextNext;
  TextNext += Size;
  return Text;
}

tOffsetIndex TakeIndexTable() {
  if (NbFreeTables) {
    tOffsetIndex Table = FreeTables[--NbFreeTables];
    std::fill(Table, Table + TableEntries, nullptr);
    return Table;
  }
  // A new table is zero pages. Those of the offsets that items are expected
  // at are written now: a page first read as a zero page and written later
  // costs two faults, writing it first one. The others are never touched
  // unless an item needs them.
  auto Table = static_cast<tOffsetIndex>(NewBlock(TableEntries * sizeof(sListItem *), true));
  std::fill(Table, Table + ExpectedSpan, nullptr);
  return Table;
}

void ExpectOffsetsBelow(std::size_t Span) { ExpectedSpan = std::min(Span, TableEntries); }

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
  ItemsNext = ItemsEnd = FreeItems = nullptr;
  TextNext = TextEnd = nullptr;
  NbFreeTables = 0;
  ExpectedSpan = TableEntries;
}
