// The item list: the one container of doorstep. Every label, imported
// reference, entry point, listing line and header text is an item that ties a
// text to a program offset.
#pragma once

#include <cstdint>
#include <vector>

using byte = std::uint8_t;
using word = std::uint16_t;
using longword = std::uint32_t;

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
  std::uint32_t Owner; // bookkeeping (below), in the room before Label
  char *Label;
  word PointTo;

  // Bookkeeping that keeps removal and look-up by offset cheap; not part of
  // what an item says. The links are handles of 32 bits that the item lists
  // turn into items (0 for none), which keeps an item at 40 bytes.
  std::uint32_t Prev;     // previous item in list order
  std::uint32_t NextSame; // next item in list order with the same Offset
  std::uint32_t PrevSame; // previous such item; the first one names the last
};
using tListItem = sListItem;

class List {
public:
  sListItem *First;
  sListItem *Last;
  word NbItems;

  List();
  ~List(); // releases the items still held, as Free does
  List(List &&Other) noexcept;
  List &operator=(List &&Other) noexcept;
  List(const List &) = delete;
  List &operator=(const List &) = delete;

  void Add(tItemType pType, word pOffset, const char *pLabel, word pPointTo);
  void SortFollowingToOffset();
  sListItem *Search(word pOffset);
  void Print(const char *str);
  sListItem *GetNext(sListItem *Current, word pType);
  void Merge(List &TheList);
  word card();
  int Rm(sListItem *WhichOne);
  void Free();

private:
  // Index by offset: the first item (in list order) of each offset that has
  // items, in a table of open addressing whose size follows the number of
  // such offsets (at most half of its slots are used). Built on the first
  // Search, then kept up to date by every change.
  std::vector<sListItem *> Index;
  std::size_t IndexUsed = 0;
  bool Indexed = false;
  std::uint32_t Id;

  void BuildIndex();
  std::size_t IndexSlot(word Offset) const; // the slot of Offset, or the free one it would take
  void Append(sListItem *Item);
  void IndexAppend(sListItem *Item);
  void IndexRemove(sListItem *Item);
};

// Progress numbers that a neighbour-exchange sort of these offsets would show:
// the exchange count of each pass, the last one being 0.
std::vector<unsigned> ExchangeSortPasses(const std::vector<word> &Offsets);
