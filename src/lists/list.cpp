#include "lists/list.h"

#include <algorithm>
#include <cstring>

#include "base/output.h"
#include "base/text.h"
#include "lists/index.h"
#include "lists/order.h"
#include "lists/pool.h"

List::List() : First(nullptr), Last(nullptr), NbItems(0), Index(nullptr) {}

List::List(List &&Other) noexcept
    : First(Other.First), Last(Other.Last), NbItems(Other.NbItems), Index(Other.Index),
      Spare(Other.Spare) {
  Other.First = Other.Last = nullptr;
  Other.NbItems = 0;
  Other.Index = nullptr;
  Other.Spare = nullptr;
}

List &List::operator=(List &&Other) noexcept {
  if (this != &Other) {
    // Items this list held stay in the pool, as with every list that is
    // dropped; they simply stop belonging to it.
    if (Index)
      ReleaseIndexTable(Index);
    First = Other.First;
    Last = Other.Last;
    NbItems = Other.NbItems;
    Index = Other.Index;
    Spare = Other.Spare;
    Other.First = Other.Last = nullptr;
    Other.NbItems = 0;
    Other.Index = nullptr;
    Other.Spare = nullptr;
  }
  return *this;
}

void List::Add(tItemType pType, word pOffset, const char *pLabel, word pPointTo) {
  Add(pType, pOffset, pLabel, pLabel ? std::strlen(pLabel) : 0, pPointTo);
}

void List::StartIndex() { Index = BuildIndex(First); }

sListItem *List::GetNext(sListItem *Current, word pType) {
  sListItem *p = Current ? Current->Next : First;
  if (pType != TypeAny)
    while (p && p->Type != pType)
      p = p->Next;
  return p;
}

void List::Merge(List &TheList) {
  if (&TheList == this || !TheList.First)
    return;
  // The items move over as they are, texts and all: the chain of TheList is
  // linked after this one's.
  sListItem *Moved = TheList.First;
  Moved->Prev = Last;
  if (Last)
    Last->Next = Moved;
  else
    First = Moved;
  Last = TheList.Last;
  NbItems = static_cast<word>(NbItems + TheList.NbItems);
  if (Index)
    for (sListItem *p = Moved; p; p = p->Next)
      IndexAppend(Index, p);
  if (TheList.Index)
    ReleaseIndexTable(TheList.Index);
  TheList.First = TheList.Last = nullptr;
  TheList.NbItems = 0;
  TheList.Index = nullptr;
}

word List::card() { return NbItems; }

int List::Rm(sListItem *WhichOne) {
  if (!First)
    return 0;
  sListItem *Item = WhichOne ? WhichOne : First;
  // Only an item of this list goes: the table of its offset holds it, or,
  // without a table, the chain does.
  if (Index) {
    if (!IndexRemove(Index, Item))
      return 0;
  } else if (Item != First) {
    sListItem *p = First->Next;
    while (p && p != Item)
      p = p->Next;
    if (!p)
      return 0;
  }
  if (Item->Prev)
    Item->Prev->Next = Item->Next;
  else
    First = Item->Next;
  if (Item->Next)
    Item->Next->Prev = Item->Prev;
  else
    Last = Item->Prev;
  --NbItems;
  Item->Next = Spare;
  Spare = Item;
  return 1;
}

void List::Free() {
  ReleaseChain(First, Last);
  while (sListItem *Item = Spare) { // the spares go back to the pool too
    Spare = Item->Next;
    ReleaseChain(Item, Item);
  }
  if (Index)
    ReleaseIndexTable(Index);
  First = Last = nullptr;
  NbItems = 0;
  Index = nullptr;
}

namespace {

// The progress line of a pass, "\r%d   ", into Line (room for 32 bytes); gives
// its length. A count of up to six digits, as nearly all are, is written by
// pieces of three from the table.
std::size_t PassLine(char (&Line)[32], std::uint32_t Swaps) {
  if (Swaps >= 1000000) {
    TextWriter w(Line);
    (w << "\r").Dec(static_cast<long>(Swaps)) << "   ";
    return w.Length();
  }
  Line[0] = '\r';
  char *End = PutDecimal(Line + 1, Swaps);
  std::memcpy(End, "   ", 3);
  return static_cast<std::size_t>(End + 3 - Line);
}

} // namespace

void List::SortFollowingToOffset() {
  Err << "Sorting (number of swaps is displayed for each iteration) :\n";
  // The items are linked again in order of offset; their contents stay. Items of
  // one offset keep their order, so the index by offset stays as it is. The
  // pass counts come from the offsets in the order before, counted on the way.
  sPassCount Count;
  StartPassCount(Count);
  First = OrderByOffset(First, Last, Count);
  // "\r%d   " for each pass; a count like the one before has the same line.
  // The line ("\r", at most ten digits, three spaces) goes into the stream's
  // buffer as a block of known size, of which only its own bytes are kept;
  // the room of a thousand such blocks is taken at once.
  constexpr std::size_t PassLineMax = 16;
  constexpr std::size_t LinesAtOnce = 1024; // a quarter of the buffer
  char Line[2 * PassLineMax] = {}; // room for the writer's widest number
  std::size_t LineLength = 0;
  std::uint32_t Previous = 0;
  const std::size_t NbPasses = FinishPassCount(Count);
  for (std::size_t k = 0; k < NbPasses;) {
    const std::size_t Lines = std::min(NbPasses - k, LinesAtOnce);
    char *At = Err.Room(Lines * PassLineMax);
    for (const std::size_t End = k + Lines; k < End; ++k) {
      const std::uint32_t Swaps = SwapsOfPass(Count, k);
      if (LineLength == 0 || Swaps != Previous) {
        LineLength = PassLine(Line, Swaps);
        Previous = Swaps;
      }
      std::memcpy(At, Line, PassLineMax);
      At += LineLength;
    }
    Err.Wrote(At);
  }
  Err << "\rEnd of sort.\n";
}
