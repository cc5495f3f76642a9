// The item list: the one container of doorstep. Every label, imported
// reference, entry point, listing line and header text is an item that ties a
// text to a program offset.
//
// Where each part lives: the items and their texts come from the pools
// (pool.cpp), the look-up by offset of a searched list is a table of its
// offsets (index.cpp), the sort's order and progress figures come from the
// offsets alone (order.cpp), and the printer is print.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/image.h"
#include "base/types.h"

enum tItemType : word {
  TypeAny = 0,        // only used as a filter: any kind
  TypeROM_CALL = 1,   // reference to a ROM call; PointTo = ROM-call number
  TypeRAM_CALL = 2,   // reference to a RAM call; PointTo = stored number word
  TypeImported = 3,   // reference to a library function; PointTo = function number
  TypeReloc = 4,      // relocated longword; PointTo = target offset
  TypeLabel = 5,      // a label
  TypeEntryPoint = 6, // an entry (or stop) point; PointTo = export number or 0
  TypeDisas = 7,      // an instruction line; PointTo = length in bytes
  TypeTexte = 8,      // free text lines
  TypeData = 9,       // a data directive line
  TypeBSS = 10,       // reference into the BSS area; PointTo = BSS offset
};

struct sListItem {
  sListItem *Next;
  tItemType Type;
  word Offset;
  word PointTo;

  // Bookkeeping, not part of what an item says.
  std::uint16_t Length; // of Label, so that no text is measured twice (see TextLength)

  char *Label;

  sListItem *Prev;     // the item before this one in list order
  sListItem *NextSame; // in a list with an index: the next item with the same Offset,
                       // the last of them leading back to the first
};
using tListItem = sListItem;

// The Length of a text of 65,535 bytes or more (a quoted string as long as
// the program, say): its whole length is then kept in the std::size_t that
// comes right before its first byte. Forty bytes an item instead of 48.
constexpr std::uint16_t LongText = 0xFFFF;

// The length of p's text, 0 without one.
inline std::size_t TextLength(const sListItem *p) {
  if (p->Length != LongText)
    return p->Length;
  std::size_t Length = 0;
  std::memcpy(&Length, p->Label - sizeof Length, sizeof Length);
  return Length;
}

// The index by offset of a list: for each of the 65,536 offsets, the last
// item at that offset in list order, or null. The items of one offset form a
// ring through NextSame in list order, so the last one leads to the first.
// Null until the list is first searched.
using tOffsetIndex = sListItem **;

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
  void Add(tItemType pType, word pOffset, const char *pLabel, std::size_t pLength, word pPointTo);
  void SortFollowingToOffset();
  // The first item at pOffset in list order, or null.
  sListItem *Search(word pOffset) {
    if (!Index) {
      if (!First)
        return nullptr; // an empty list needs no table (the stop points are often none)
      StartIndex();
    }
    sListItem *LastThere = Index[pOffset];
    return LastThere ? LastThere->NextSame : nullptr;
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

  // Builds the index at the first search of a list that has items.
  void StartIndex();

  void Append(sListItem *Item);
};

// The items and texts of every list come from pools that only grow while a
// run goes on; ReleasePools gives all of them back at once, after the lists
// have been emptied or forgotten.
void ReleasePools();

// The offsets below Span are those that items will mostly have (the program's
// own): an index table prepares their part of itself at once, and for a large
// program the pools take their memory from one region that the system can back
// with large pages. Until the next ReleasePools; without it, the whole table
// and ordinary blocks.
void ExpectOffsetsBelow(std::size_t Span);
