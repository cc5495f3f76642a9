#include "lists/index.h"

#include "lists/pool.h"

sOffsetEnds *BuildIndex(sListItem *First) {
  sOffsetEnds *Table = TakeIndexTable();
  for (sListItem *p = First; p; p = p->Next)
    IndexAppend(Table, p);
  return Table;
}

void IndexAppend(sOffsetEnds *Table, sListItem *Item) {
  sOffsetEnds &Ends = Table[Item->Offset];
  Item->NextSame = nullptr;
  if (Ends.Last)
    Ends.Last->NextSame = Item;
  else
    Ends.First = Item;
  Ends.Last = Item;
}

bool IndexRemove(sOffsetEnds *Table, sListItem *Item) {
  sOffsetEnds &Ends = Table[Item->Offset];
  sListItem *Before = nullptr;
  sListItem *p = Ends.First;
  while (p && p != Item) {
    Before = p;
    p = p->NextSame;
  }
  if (!p)
    return false;
  if (Before)
    Before->NextSame = Item->NextSame;
  else
    Ends.First = Item->NextSame;
  if (Ends.Last == Item)
    Ends.Last = Before;
  return true;
}
