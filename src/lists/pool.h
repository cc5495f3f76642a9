// The pools behind the item lists: items, texts and index tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "lists/item.h"

// Where the next items and texts come from. TakeItem and TakeText take from
// these at once; only when a block is used up do they call the pool for the
// next one.
struct sPoolRooms {
  sListItem *FreeItems = nullptr; // released items, chained through Next
  sListItem *ItemsNext = nullptr; // the rest of the newest item block
  sListItem *ItemsEnd = nullptr;
  char *TextNext = nullptr; // the rest of the newest text block
  char *TextEnd = nullptr;
};
extern sPoolRooms PoolRooms;
sListItem *TakeItemFromNewBlock();
char *TakeTextFromNewBlock(std::size_t Size);
// Texts come from blocks of 64 KB; one of more than a quarter of that has a
// block of its own.
constexpr std::size_t TextBlockBytes = 64 * 1024;

// An item; one of a released chain is the next taken.
inline sListItem *TakeItem() {
  if (sListItem *Item = PoolRooms.FreeItems) {
    PoolRooms.FreeItems = Item->Next;
    return Item;
  }
  if (PoolRooms.ItemsNext != PoolRooms.ItemsEnd)
    return PoolRooms.ItemsNext++;
  return TakeItemFromNewBlock();
}
// Every item of the chain from First to Last, linked through Next, at once.
// (An item that a list removes alone goes to that list's own spares, not
// here: the trace removes an entry point at the end of each run, and the next
// run's first line would take its place, far behind the lines before it, in
// memory that the sort and the printer then walk in the order the lines were
// made.)
void ReleaseChain(sListItem *First, sListItem *Last);

// Room for a text of Size bytes. Texts stay until ReleasePools.
inline char *TakeText(std::size_t Size) {
  if (Size <= TextBlockBytes / 4 &&
      Size <= static_cast<std::size_t>(PoolRooms.TextEnd - PoolRooms.TextNext)) {
    char *Text = PoolRooms.TextNext;
    PoolRooms.TextNext += Size;
    return Text;
  }
  return TakeTextFromNewBlock(Size);
}

// Room for a text of at most Size bytes (at most a quarter of a block) whose
// length is known once it is written there: KeepText then ends it after its
// first Used bytes and gives the rest back, before any other text is taken.
inline char *TakeTextRoom(std::size_t Size) { return TakeText(Size); }
// An item, in the text pool, with the room of a text of at most Size bytes
// (at most ItemTextRoomMax) just after it, at Text: a line and its item then
// share their memory, which the printer reads at once. KeepText ends the
// text as for TakeTextRoom.
constexpr std::size_t ItemTextRoomMax = TextBlockBytes / 4 - sizeof(sListItem) - alignof(sListItem);
inline sListItem *TakeItemWithTextRoom(std::size_t Size, char *&Text) {
  constexpr std::size_t Align = alignof(sListItem);
  char *Room = TakeText(Align - 1 + sizeof(sListItem) + Size);
  char *At = Room + (Align - reinterpret_cast<std::uintptr_t>(Room) % Align) % Align;
  Text = At + sizeof(sListItem);
  return ::new (static_cast<void *>(At)) sListItem;
}
inline void KeepText(char *Text, std::size_t Used) { PoolRooms.TextNext = Text + Used; }

// N counters, all zero. They stay until ReleasePools.
std::uint32_t *TakeCounters(std::size_t N);
// Bytes zero bytes, for a table of a view. They stay until ReleasePools; for
// a large program they come from the region, whose pages the run has mostly
// touched already, instead of fresh pages one fault each.
void *TakeZeroed(std::size_t Bytes);

// A table of 65,536 item pointers, all null; a released one is the next taken.
tOffsetIndex TakeIndexTable();
void ReleaseIndexTable(tOffsetIndex Table);
