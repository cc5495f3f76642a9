#include "lists/index.h"

#include "lists/pool.h"

tOffsetIndex BuildIndex(sListItem *First) {
  tOffsetIndex Table = TakeIndexTable();
  for (sListItem *p = First; p; p = p->Next)
    IndexAppend(Table, p);
  return Table;
}

void IndexAppend(tOffsetIndex Table, sListItem *Item) {
  std::uint64_t &Word = Table->Present[Item->Offset / 64];
  const std::uint64_t Bit = std::uint64_t(1) << (Item->Offset % 64);
  sListItem *&Last = Table->Last[Item->Offset];
  // The bit, which stays in the caches, tells whether the table holds an item
  // here: for the first item of an offset, as most are, the table's entry is
  // only written, and the run does not wait for its memory.
  if (Word & Bit) {
    Item->NextSame = Last->NextSame; // the first
    Last->NextSame = Item;
  } else {
    Word |= Bit;
    Item->NextSame = Item;
  }
  Last = Item;
}

bool IndexRemove(tOffsetIndex Table, sListItem *Item) {
  sListItem *&Last = Table->Last[Item->Offset];
  if (!Last)
    return false;
  // The item before Item in the ring; the walk ends when the ring does.
  sListItem *Before = Last;
  while (Before->NextSame != Item) {
    Before = Before->NextSame;
    if (Before == Last)
      return false;
  }
  if (Before == Item) { // the only one
    Last = nullptr;
    Table->Present[Item->Offset / 64] &= ~(std::uint64_t(1) << (Item->Offset % 64));
  } else {
    Before->NextSame = Item->NextSame;
    if (Last == Item)
      Last = Before;
  }
  return true;
}
