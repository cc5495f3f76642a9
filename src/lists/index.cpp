#include "lists/index.h"

#include "lists/pool.h"

tOffsetIndex BuildIndex(sListItem *First) {
  tOffsetIndex Table = TakeIndexTable();
  for (sListItem *p = First; p; p = p->Next)
    IndexAppend(Table, p);
  return Table;
}

void IndexAppend(tOffsetIndex Table, sListItem *Item) {
  Table->Present[Item->Offset / 64] |= std::uint64_t(1) << (Item->Offset % 64);
  sListItem *&Last = Table->Last[Item->Offset];
  if (Last) {
    Item->NextSame = Last->NextSame; // the first
    Last->NextSame = Item;
  } else {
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
