// The item list: the one container of doorstep. Every label, imported
// reference, entry point, listing line and header text is an item that ties a
// text to a program offset.
//
// Where each part lives: the item itself is item.h, items and their texts
// come from the pools (pool.cpp), the look-up by offset of a searched list is
// a table of its offsets (index.cpp), the sort's order and progress figures
// come from the offsets alone (order.cpp), and the printer is print.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"
#include "base/text.h"
#include "base/types.h"
#include "lists/index.h"
#include "lists/item.h"
#include "lists/pool.h"

class List {
public:
  sListItem *First;
  sListItem *Last;
  word NbItems;

  List();
  List(List &&Other) noexcept;
  List &operator=(List &&Other) noexcept;
  List(const List &) = delete;
  List &operator=(const List &) = delete;

  void Add(tItemType pType, word pOffset, const char *pLabel, word pPointTo);
  // The same with the length of pLabel known.
  void Add(tItemType pType, word pOffset, const char *pLabel, std::size_t pLength, word pPointTo) {
    sListItem *Item = NewItem();
    Item->Type = pType;
    Item->Offset = pOffset;
    Item->Label = nullptr;
    Item->Length = static_cast<std::uint32_t>(pLength);
    if (pLabel) {
      // A copy: callers pass buffers that they go on using.
      Item->Label = TakeText(pLength + 1);
      CopyBytes(Item->Label, pLabel, pLength);
      Item->Label[pLength] = '\0';
    }
    Item->PointTo = pPointTo;
    Item->Before = 0;
    Item->Tabs = 0;
    Append(Item);
  }
  // The same with a text that stays until ReleasePools (another item's), which
  // the item then shares instead of a copy.
  void AddShared(tItemType pType, word pOffset, char *pLabel, std::size_t pLength, word pPointTo) {
    AddSharedItem(NewItem(), pType, pOffset, pLabel, pLength, pPointTo);
  }
  // The same with an item that the caller took from the pools itself.
  void AddSharedItem(sListItem *Item, tItemType pType, word pOffset, char *pLabel,
                     std::size_t pLength, word pPointTo) {
    Item->Type = pType;
    Item->Offset = pOffset;
    Item->Label = pLabel;
    Item->Length = static_cast<std::uint32_t>(pLength);
    Item->PointTo = pPointTo;
    Item->Before = 0;
    Item->Tabs = 0;
    Append(Item);
  }
  void SortFollowingToOffset();
  // The first item at pOffset in list order, or null.
  sListItem *Search(word pOffset) {
    if (!Index) {
      if (!First)
        return nullptr; // an empty list needs no table (the stop points are often none)
      StartIndex();
    }
    if (!(Index->Present[pOffset / 64] & (std::uint64_t(1) << (pOffset % 64))))
      return nullptr;
    return Index->Last[pOffset]->NextSame;
  }
  // Prints every item on standard output; instruction lines show their words
  // from Image.
  void Print(const char *str, const tBuffer *Image);
  sListItem *GetNext(sListItem *Current, word pType);
  void Merge(List &TheList);
  word card();
  int Rm(sListItem *WhichOne);
  void Free();

private:
  tOffsetIndex Index;
  // Items this list removed, chained through Next, taken again by its own
  // next additions: the entry points that the trace takes one by one use the
  // same few items over, and the items of the other lists stay in memory in
  // the order they were made.
  sListItem *Spare = nullptr;

  sListItem *NewItem() {
    if (sListItem *Item = Spare) {
      Spare = Item->Next;
      return Item;
    }
    return TakeItem();
  }

  // Builds the index at the first search of a list that has items.
  void StartIndex();

  void Append(sListItem *Item) {
    Item->Next = nullptr;
    Item->Prev = Last;
    if (Last)
      Last->Next = Item;
    else
      First = Item;
    Last = Item;
    ++NbItems;
    if (Index)
      IndexAppend(Index, Item);
  }
};

// The items and texts of every list come from pools that only grow while a
// run goes on; ReleasePools gives all of them back at once, after the lists
// have been emptied or forgotten, and closes the run's region (base/pages.h):
// the image and the output buffers that came from it must have left it first
// (FreeImage, ResetOutput).
void ReleasePools();

// The offsets below Span are those that items will mostly have (the program's
// own): an index table prepares their part of itself at once, and for a large
// program the pools take their memory from one region that the system can back
// with large pages. Until the next ReleasePools; without it, the whole table
// and ordinary blocks.
void ExpectOffsetsBelow(std::size_t Span);
