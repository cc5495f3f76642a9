// An item of the lists: a text tied to a program offset, with the links of
// the list that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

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
  TypeData = 9,       // a data directive line; PointTo = length in bytes
  TypeBSS = 10,       // reference into the BSS area; PointTo = BSS offset
};

struct sListItem {
  sListItem *Next;
  tItemType Type;
  word Offset;
  std::uint32_t Larger; // bookkeeping of the sort between its two walks (see order.h),
                        // kept here where the item has room
  char *Label;
  word PointTo;
  // Bytes of the item's maker that lie in the pools just before Label (0 for
  // none): what it keeps of the line for the views that need more than text.
  std::uint8_t Before;
  // Of an instruction or data line: the tabs that follow its text up to the
  // offset column (1 to 3), as its maker worked them out; 0 when it did not.
  std::uint8_t Tabs;

  // Bookkeeping, not part of what an item says.
  std::uint32_t Length; // of Label, so that no text is measured twice
  sListItem *Prev;      // the item before this one in list order
  sListItem *NextSame;  // in a list with an index: the next item with the same Offset,
                        // the last of them leading back to the first
};
using tListItem = sListItem;

// The tabs from the end of a line's text to its offset column, for operands
// of this many characters (those after the mnemonic's tab): one, and one more
// for each of the columns 8 and 16 that they leave ahead.
inline std::uint8_t TabsToOffsetColumn(std::size_t OperandsLength) {
  return static_cast<std::uint8_t>(1 + (OperandsLength < 16 ? 2 - OperandsLength / 8 : 0));
}

// Program offsets are 16-bit: there are this many.
constexpr std::size_t NbOffsets = 0x10000;

// The index by offset of a list: for each of the 65,536 offsets, the last
// item at that offset in list order, or null. The items of one offset form a
// ring through NextSame in list order, so the last one leads to the first.
// Null until the list is first searched.
//
// Beside it, one bit for each offset tells whether the list holds an item
// there: 8 KB that stay in the processor's caches, so that a look-up at an
// offset without items (most of them, for most lists) does not wait for the
// table's memory.
struct sOffsetIndex {
  sListItem *Last[NbOffsets];
  std::uint64_t Present[NbOffsets / 64]; // bit o % 64 of word o / 64
};
using tOffsetIndex = sOffsetIndex *;
