#include "lists/liste.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/doorstep.h"
#include "driver/io.h"

namespace {

std::uint32_t NextListId = 1;


// The texts of items are carved from blocks of 64 KB that come from
// Errmalloc, each placed on a 64 KB boundary, so that a text finds its block
// from its own address and needs no header. A block counts the texts in use
// and goes back to the heap when the last one is released, so nothing
// outlives the lists that hold it. Taking a text moves a pointer, releasing
// one counts down: the listing of a large program makes tens of thousands
// of both.
struct PieceBlock {
  std::size_t Live;
  char *Next;
  char *End;
  void *Raw; // what Errmalloc gave
};
constexpr std::size_t BlockBytes = 64 * 1024; // also the alignment of a block
PieceBlock *Current = nullptr;

// A block with room for Bytes after its header. Only the pages used are
// touched, so the room taken for the alignment costs address space only.
PieceBlock *NewBlock(std::size_t Bytes) {
  void *Raw = Errmalloc(sizeof(PieceBlock) + Bytes + BlockBytes);
  const std::uintptr_t At =
      (reinterpret_cast<std::uintptr_t>(Raw) + BlockBytes - 1) & ~std::uintptr_t(BlockBytes - 1);
  auto *b = reinterpret_cast<PieceBlock *>(At);
  b->Live = 0;
  b->Next = reinterpret_cast<char *>(b + 1);
  b->End = b->Next + Bytes;
  b->Raw = Raw;
  return b;
}

PieceBlock *BlockOf(const void *Piece) {
  return reinterpret_cast<PieceBlock *>(reinterpret_cast<std::uintptr_t>(Piece) &
                                        ~std::uintptr_t(BlockBytes - 1));
}

char *TakeText(std::size_t Size) {
  PieceBlock *b = Current;
  if (Size > (BlockBytes - sizeof(PieceBlock)) / 4) {
    b = NewBlock(Size); // a large text has a block of its own
  } else if (!b || static_cast<std::size_t>(b->End - b->Next) < Size) {
    if (b && b->Live == 0)
      std::free(b->Raw);
    b = Current = NewBlock(BlockBytes - sizeof(PieceBlock));
  }
  char *Text = b->Next;
  b->Next += Size;
  ++b->Live;
  return Text;
}

void ReleaseText(char *Text) {
  if (!Text)
    return;
  PieceBlock *b = BlockOf(Text);
  if (--b->Live != 0)
    return;
  if (b == Current)
    b->Next = reinterpret_cast<char *>(b + 1); // start again from its beginning
  else
    std::free(b->Raw);
}

// Items, all of one size, have blocks of their own: an item released (an
// entry point once traced, a reference once named) is the next one taken.
// A block fills 256 KB and lies on a 256 KB boundary, so an item's
// handle (its block's number and its place in the block, plus one) comes
// from its address, and a table of the blocks turns a handle back into the
// item. The blocks go back to the heap when no item is held any more.
constexpr std::size_t ItemBlockBytes = 256 * 1024; // also the alignment of a block
struct ItemBlockHeader {
  std::uint32_t Number;
  std::uint32_t Used;
  void *Raw; // what Errmalloc gave
};
constexpr std::uint32_t ItemsPerBlock =
    (ItemBlockBytes - sizeof(ItemBlockHeader)) / sizeof(sListItem);
struct ItemBlock : ItemBlockHeader {
  sListItem Items[ItemsPerBlock];
};
static_assert(sizeof(ItemBlock) <= ItemBlockBytes, "a block fits its alignment");
// Plain values only: the global lists release their items when the process
// ends, after objects with destructors of this file may be gone.
ItemBlock **ItemBlocks = nullptr; // the table of blocks, by number
std::uint32_t NbItemBlocks = 0;
std::uint32_t ItemBlocksRoom = 0;
sListItem *FreeItems = nullptr; // chained through Next
std::size_t LiveItems = 0;

ItemBlock *BlockOfItem(const sListItem *Item) {
  return reinterpret_cast<ItemBlock *>(reinterpret_cast<std::uintptr_t>(Item) &
                                       ~std::uintptr_t(ItemBlockBytes - 1));
}

std::uint32_t HandleOf(const sListItem *Item) {
  if (!Item)
    return 0;
  const ItemBlock *b = BlockOfItem(Item);
  return b->Number * ItemsPerBlock + static_cast<std::uint32_t>(Item - b->Items) + 1;
}

sListItem *ItemAt(std::uint32_t Handle) {
  if (Handle == 0)
    return nullptr;
  --Handle;
  return &ItemBlocks[Handle / ItemsPerBlock]->Items[Handle % ItemsPerBlock];
}

sListItem *TakeItem() {
  ++LiveItems;
  if (sListItem *Item = FreeItems) {
    FreeItems = Item->Next;
    return Item;
  }
  if (NbItemBlocks == 0 || ItemBlocks[NbItemBlocks - 1]->Used == ItemsPerBlock) {
    if (NbItemBlocks == ItemBlocksRoom) {
      const std::uint32_t Room = ItemBlocksRoom ? 2 * ItemBlocksRoom : 16;
      auto **Table = static_cast<ItemBlock **>(Errmalloc(Room * sizeof(ItemBlock *)));
      if (NbItemBlocks)
        std::memcpy(Table, ItemBlocks, NbItemBlocks * sizeof(ItemBlock *));
      std::free(ItemBlocks);
      ItemBlocks = Table;
      ItemBlocksRoom = Room;
    }
    void *Raw = Errmalloc(sizeof(ItemBlock) + ItemBlockBytes);
    const std::uintptr_t At = (reinterpret_cast<std::uintptr_t>(Raw) + ItemBlockBytes - 1) &
                              ~std::uintptr_t(ItemBlockBytes - 1);
    auto *b = reinterpret_cast<ItemBlock *>(At);
    b->Number = NbItemBlocks;
    b->Used = 0;
    b->Raw = Raw;
    ItemBlocks[NbItemBlocks++] = b;
  }
  ItemBlock *b = ItemBlocks[NbItemBlocks - 1];
  return &b->Items[b->Used++];
}

void ReleaseItem(sListItem *Item) {
  Item->Next = FreeItems;
  FreeItems = Item;
  if (--LiveItems != 0)
    return;
  for (std::uint32_t k = 0; k < NbItemBlocks; ++k)
    std::free(ItemBlocks[k]->Raw);
  std::free(ItemBlocks);
  ItemBlocks = nullptr;
  NbItemBlocks = ItemBlocksRoom = 0;
  FreeItems = nullptr;
}

} // namespace

List::List() : First(nullptr), Last(nullptr), NbItems(0), Id(NextListId++) {}

// A list that goes out of scope while the run is cut short (a harness that
// takes the exit by unwinding) leaves nothing behind.
List::~List() { Free(); }

List::List(List &&Other) noexcept
    : First(Other.First), Last(Other.Last), NbItems(Other.NbItems),
      Index(std::move(Other.Index)), IndexUsed(Other.IndexUsed), Indexed(Other.Indexed),
      Id(Other.Id) {
  Other.First = Other.Last = nullptr;
  Other.NbItems = 0;
  Other.Index.clear();
  Other.IndexUsed = 0;
  Other.Indexed = false;
  Other.Id = NextListId++;
}

List &List::operator=(List &&Other) noexcept {
  if (this != &Other) {
    // Items this list held stay allocated, as with every list that is
    // dropped; they simply stop belonging to it.
    First = Other.First;
    Last = Other.Last;
    NbItems = Other.NbItems;
    Index = std::move(Other.Index);
    IndexUsed = Other.IndexUsed;
    Indexed = Other.Indexed;
    Id = Other.Id;
    Other.First = Other.Last = nullptr;
    Other.NbItems = 0;
    Other.Index.clear();
    Other.IndexUsed = 0;
    Other.Indexed = false;
    Other.Id = NextListId++;
  }
  return *this;
}

void List::BuildIndex() {
  std::size_t Count = 0;
  for (sListItem *p = First; p; p = p->Next)
    ++Count;
  std::size_t Slots = 16;
  while (Slots < 2 * Count)
    Slots *= 2;
  Index.assign(Slots, nullptr);
  IndexUsed = 0;
  Indexed = true;
  for (sListItem *p = First; p; p = p->Next)
    IndexAppend(p);
}

namespace {

// Where the search for an offset starts in a table of Mask + 1 slots.
std::size_t HomeSlot(word Offset, std::size_t Mask) {
  const std::uint32_t h = Offset * 2654435761u;
  return (h ^ (h >> 15)) & Mask;
}

} // namespace

std::size_t List::IndexSlot(word Offset) const {
  const std::size_t Mask = Index.size() - 1;
  std::size_t s = HomeSlot(Offset, Mask);
  while (Index[s] && Index[s]->Offset != Offset)
    s = (s + 1) & Mask;
  return s;
}

// Links Item, the newest in list order at its offset, into the chain of its
// offset.
void List::IndexAppend(sListItem *Item) {
  Item->NextSame = 0;
  std::size_t s = IndexSlot(Item->Offset);
  if (sListItem *Head = Index[s]) {
    const std::uint32_t Self = HandleOf(Item);
    ItemAt(Head->PrevSame)->NextSame = Self; // the last item of the offset
    Item->PrevSame = Head->PrevSame;
    Head->PrevSame = Self;
    return;
  }
  if (2 * (IndexUsed + 1) > Index.size()) {
    // A table twice as large, with the first item of every offset again.
    std::vector<sListItem *> Heads;
    Heads.reserve(IndexUsed);
    for (sListItem *h : Index)
      if (h)
        Heads.push_back(h);
    Index.assign(2 * Index.size(), nullptr);
    for (sListItem *h : Heads)
      Index[IndexSlot(h->Offset)] = h;
    s = IndexSlot(Item->Offset);
  }
  Index[s] = Item;
  Item->PrevSame = HandleOf(Item);
  ++IndexUsed;
}

void List::IndexRemove(sListItem *Item) {
  std::size_t s = IndexSlot(Item->Offset);
  sListItem *Head = Index[s];
  if (Head != Item) {
    ItemAt(Item->PrevSame)->NextSame = Item->NextSame;
    if (Item->NextSame)
      ItemAt(Item->NextSame)->PrevSame = Item->PrevSame;
    else
      Head->PrevSame = Item->PrevSame;
    return;
  }
  if (sListItem *Following = ItemAt(Item->NextSame)) {
    Following->PrevSame = Item->PrevSame;
    Index[s] = Following;
    return;
  }
  // The offset has no item left: its slot is emptied, and the entries after
  // it that would no longer be found move back into the gap.
  const std::size_t Mask = Index.size() - 1;
  --IndexUsed;
  for (std::size_t j = (s + 1) & Mask; Index[j]; j = (j + 1) & Mask) {
    const std::size_t Home = HomeSlot(Index[j]->Offset, Mask);
    // Index[j] may stay unless its home lies cyclically after the gap s and
    // up to j.
    const bool Stays = s < j ? (Home > s && Home <= j) : (Home > s || Home <= j);
    if (!Stays) {
      Index[s] = Index[j];
      s = j;
    }
  }
  Index[s] = nullptr;
}

void List::Add(tItemType pType, word pOffset, const char *pLabel, word pPointTo) {
  char *Text = nullptr;
  if (pLabel) {
    std::size_t Length = std::strlen(pLabel) + 1;
    Text = TakeText(Length);
    std::memcpy(Text, pLabel, Length);
  }
  sListItem *Item = TakeItem();
  Item->Type = pType;
  Item->Offset = pOffset;
  Item->Label = Text;
  Item->PointTo = pPointTo;
  Append(Item);
}

// Links Item after the last item of this list.
void List::Append(sListItem *Item) {
  Item->Next = nullptr;
  Item->Prev = HandleOf(Last);
  Item->Owner = Id;
  if (Last)
    Last->Next = Item;
  else
    First = Item;
  Last = Item;
  ++NbItems;
  if (Indexed)
    IndexAppend(Item);
}

namespace {

// The sort works on keys that hold an item's offset in their high bits and
// its place in the list before the sort in the low ones: 32-bit keys for a
// list of up to 65,536 items, 64-bit keys beyond; keys compare as wholes.
// Tally counts, for an item, the items before it with a larger offset: at
// most one less than the number of items.
template <class Key, int PlaceBits, class Tally> struct SortKeys {
  static constexpr Key PlaceMask = (Key(1) << PlaceBits) - 1;
  static Key Make(word Offset, std::size_t Place) {
    return static_cast<Key>(Key(Offset) << PlaceBits | Place);
  }
  static std::size_t PlaceOf(Key k) { return static_cast<std::size_t>(k & PlaceMask); }

  // Sorts Keys by offset, keeping the order of equal offsets, and counts
  // for every item the items before it in the list that have a strictly
  // larger offset (Larger is indexed by place). Stretches whose offsets
  // never fall are made at least 8 items long by insertion, each shift
  // past a larger item counting one; then neighbouring runs are merged
  // until one is left. A merge joins a run of earlier items with one of
  // later items, so comparing whole keys keeps equal offsets in order, and
  // when it takes an item from the right run every item still waiting in
  // the left run has a larger offset. Spare ends as the buffer of the
  // merges, free for other use.
  static void SortAndCount(std::vector<Key> &Keys, std::vector<Tally> &Larger,
                           std::vector<Key> &Spare) {
    const std::size_t n = Keys.size();
    constexpr std::size_t MinRun = 8;
    Larger.assign(n, 0);
    std::vector<std::uint32_t> Runs{0}; // where each run starts, then n
    for (std::size_t Start = 0; Start < n;) {
      std::size_t End = Start + 1;
      while (End < n && Keys[End - 1] < Keys[End])
        ++End;
      for (const std::size_t Least = std::min(n, Start + MinRun); End < Least; ++End) {
        const Key x = Keys[End];
        std::size_t j = End;
        for (; j > Start && x < Keys[j - 1]; --j)
          Keys[j] = Keys[j - 1];
        Keys[j] = x;
        Tally &t = Larger[PlaceOf(x)];
        t = static_cast<Tally>(t + (End - j));
      }
      Runs.push_back(static_cast<std::uint32_t>(End));
      Start = End;
    }
    std::vector<Key> &Merged = Spare;
    Merged.resize(n);
    while (Runs.size() > 2) {
      std::size_t Kept = 1; // Runs[0] stays 0
      for (std::size_t r = 0; r + 1 < Runs.size(); r += 2) {
        const std::size_t Low = Runs[r], Mid = Runs[r + 1];
        const std::size_t High = r + 2 < Runs.size() ? Runs[r + 2] : Mid;
        std::size_t i = Low, j = Mid, k = Low;
        while (i < Mid && j < High) {
          if (Keys[j] < Keys[i]) {
            Tally &t = Larger[PlaceOf(Keys[j])];
            t = static_cast<Tally>(t + (Mid - i));
            Merged[k++] = Keys[j++];
          } else {
            Merged[k++] = Keys[i++];
          }
        }
        while (i < Mid)
          Merged[k++] = Keys[i++];
        while (j < High)
          Merged[k++] = Keys[j++];
        Runs[Kept++] = static_cast<std::uint32_t>(High);
      }
      Runs.resize(Kept);
      Keys.swap(Merged);
    }
  }

  // Calls Pass with the exchange count of every pass that a neighbour-
  // exchange sort would make, the last one being 0. A pass moves every item
  // that has a strictly larger offset somewhere before it one place to the
  // left, so pass k exchanges as many items as have at least k larger
  // offsets before them in the original order, and the sort stops after the
  // first pass without an exchange. The tally of the tallies is kept in
  // Spare (no count reaches the number of items).
  template <class F>
  static void ForEachPass(const std::vector<Tally> &Larger, std::vector<Key> &Spare, F Pass) {
    Tally Most = 0;
    for (Tally c : Larger)
      Most = std::max(Most, c);
    std::vector<Key> &WithExactly = Spare; // items with c larger offsets before
    WithExactly.assign(std::size_t(Most) + 1, 0);
    for (Tally c : Larger)
      ++WithExactly[c];
    std::size_t Remaining = Larger.size();
    for (std::size_t c = 0; c < WithExactly.size(); ++c) {
      Remaining -= static_cast<std::size_t>(WithExactly[c]); // more than c larger before
      Pass(static_cast<unsigned>(Remaining));
      if (Remaining == 0)
        break;
    }
  }

  // Sorts the offsets, each given by its place, and calls
  // Sorted(PlaceAt, ForEachPass): the place at each position in sorted
  // order, and a walk over the exchange counts of the passes.
  template <class OffsetAt, class Then>
  static void Run(std::size_t n, OffsetAt Offset, Then Sorted) {
    std::vector<Key> Keys, Spare;
    Keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
      Keys.push_back(Make(Offset(i), i));
    std::vector<Tally> Larger;
    SortAndCount(Keys, Larger, Spare);
    Sorted([&](std::size_t i) { return PlaceOf(Keys[i]); },
           [&](auto Pass) { ForEachPass(Larger, Spare, Pass); });
  }
};

// Sorts n offsets (Offset(i) for place i) and calls Sorted(PlaceAt, ForEachPass).
template <class OffsetAt, class Then>
void SortOffsets(std::size_t n, OffsetAt Offset, Then Sorted) {
  if (n <= 0x10000)
    SortKeys<std::uint32_t, 16, std::uint16_t>::Run(n, Offset, Sorted);
  else
    SortKeys<std::uint64_t, 32, std::uint32_t>::Run(n, Offset, Sorted);
}

} // namespace

std::vector<unsigned> ExchangeSortPasses(const std::vector<word> &Offsets) {
  std::vector<unsigned> Passes;
  SortOffsets(
      Offsets.size(), [&](std::size_t i) { return Offsets[i]; },
      [&](auto, auto ForEachPass) {
        ForEachPass([&](unsigned Count) { Passes.push_back(Count); });
      });
  return Passes;
}

void List::SortFollowingToOffset() {
  std::fputs("Sorting (number of swaps is displayed for each iteration) :\n", stderr);

  struct Contents {
    char *Label;
    tItemType Type;
    word Offset;
    word PointTo;
  };
  std::vector<Contents> Items;
  Items.reserve(NbItems); // exact up to 65,535 items; beyond it the vector grows
  for (sListItem *p = First; p; p = p->Next)
    Items.push_back({p->Label, p->Type, p->Offset, p->PointTo});

  SortOffsets(
      Items.size(), [&](std::size_t i) { return Items[i].Offset; },
      [&](auto PlaceAt, auto ForEachPass) {
        // Every pass count is known before anything moves. Standard error
        // is not buffered, so the lines are gathered and written in blocks:
        // the same bytes as one write per pass, without a system call for
        // each of thousands.
        char Block[4096];
        char *Out = Block;
        char *const Room = Block + sizeof Block - 16; // a line is at most 15 characters
        ForEachPass([&](unsigned Exchanges) {
          if (Out > Room) {
            std::fwrite(Block, 1, static_cast<std::size_t>(Out - Block), stderr);
            Out = Block;
          }
          *Out++ = '\r'; // "\r%u   "
          Out = std::to_chars(Out, Out + 12, Exchanges).ptr;
          for (int k = 0; k < 3; ++k)
            *Out++ = ' ';
        });
        std::fwrite(Block, 1, static_cast<std::size_t>(Out - Block), stderr);

        // The chain stays as it is; only the contents move between its items.
        std::size_t i = 0;
        for (sListItem *p = First; p; p = p->Next, ++i) {
          const Contents &c = Items[PlaceAt(i)];
          p->Type = c.Type;
          p->Offset = c.Offset;
          p->Label = c.Label;
          p->PointTo = c.PointTo;
        }
      });
  if (Indexed)
    BuildIndex();
  std::fputs("\rEnd of sort.\n", stderr);
}

sListItem *List::Search(word pOffset) {
  if (!Indexed) {
    // An empty list needs no index yet (the stop points are often none).
    if (!First)
      return nullptr;
    BuildIndex();
  }
  return Index[IndexSlot(pOffset)];
}

sListItem *List::GetNext(sListItem *Current, word pType) {
  sListItem *p = Current ? Current->Next : First;
  if (pType != TypeAny)
    while (p && p->Type != pType)
      p = p->Next;
  return p;
}

void List::Merge(List &TheList) {
  if (&TheList == this)
    return;
  // The items themselves move over, in order, with their texts: the same
  // contents as copies would hold, without an allocation and a release for
  // every item and text of the listing.
  while (sListItem *p = TheList.First) {
    TheList.First = p->Next;
    Append(p);
  }
  TheList.Last = nullptr;
  TheList.NbItems = 0;
  std::vector<sListItem *>().swap(TheList.Index);
  TheList.IndexUsed = 0;
  TheList.Indexed = false;
}

word List::card() { return NbItems; }

int List::Rm(sListItem *WhichOne) {
  if (!First)
    return 0;
  sListItem *Item = WhichOne ? WhichOne : First;
  if (Item->Owner != Id)
    return 0;
  if (Indexed)
    IndexRemove(Item);
  sListItem *Before = ItemAt(Item->Prev);
  if (Before)
    Before->Next = Item->Next;
  else
    First = Item->Next;
  if (Item->Next)
    Item->Next->Prev = Item->Prev;
  else
    Last = Before;
  --NbItems;
  Item->Owner = 0;
  ReleaseText(Item->Label);
  ReleaseItem(Item);
  return 1;
}

void List::Free() {
  // Every item goes, as Rm would release it, without the chain and the index
  // being kept up to date on the way.
  for (sListItem *p = First; p;) {
    sListItem *Following = p->Next;
    p->Owner = 0;
    ReleaseText(p->Label);
    ReleaseItem(p);
    p = Following;
  }
  First = Last = nullptr;
  NbItems = 0;
  std::vector<sListItem *>().swap(Index);
  IndexUsed = 0;
  Indexed = false;
}

namespace {

// The printer's output, gathered in blocks of 512 bytes and passed to
// stdout with one call per block. stdio writes a stream out only when its
// buffer (never smaller than 512 bytes) is full, so pieces of this size
// reach the file as the same bytes at the same points as printf's pieces
// did. Text and Hex4 write what printf gives for "%s" (a null text reads
// "(null)") and for "%04X" of a 16-bit value.
class Output {
public:
  ~Output() { Flush(); }
  template <std::size_t N> Output &operator<<(const char (&Literal)[N]) {
    Put(Literal, N - 1);
    return *this;
  }
  Output &Text(const char *s) {
    if (!s)
      s = "(null)";
    Put(s, std::strlen(s));
    return *this;
  }
  Output &Hex4(word Value) {
    char Four[4];
    PutHex(Four, Value, 4);
    Put(Four, 4);
    return *this;
  }
  // "%04X" of Value and the character After, in one piece.
  Output &Hex4(word Value, char After) {
    char Five[5];
    *PutHex(Five, Value, 4) = After;
    Put(Five, 5);
    return *this;
  }
  void Put(const char *s, std::size_t n) {
    if (sizeof Block - Used >= n) {
      std::memcpy(Block + Used, s, n);
      Used += n;
      return;
    }
    while (n) {
      if (Used == sizeof Block)
        Flush();
      const std::size_t Part = std::min(n, sizeof Block - Used);
      std::memcpy(Block + Used, s, Part);
      Used += Part;
      s += Part;
      n -= Part;
    }
  }
  void Flush() {
    if (Used)
      std::fwrite(Block, 1, Used, stdout);
    Used = 0;
  }

private:
  char Block[512];
  std::size_t Used = 0;
};

} // namespace

void List::Print(const char *str) {
  Output Out;
  if (!str)
    str = "(null)";
  const std::size_t PrefixLength = std::strlen(str);
  for (sListItem *p = First; p; p = p->Next) {
    if (p->Type == TypeAny || p->Type > TypeBSS)
      continue; // no line, not even the prefix
    if (PrefixLength)
      Out.Put(str, PrefixLength);
    switch (p->Type) {
    case TypeLabel: {
      const std::size_t Length = std::strlen(p->Label);
      Out.Put(p->Label, Length);
      Out << ":\t";
      for (std::size_t Limit : {8, 16, 24, 32})
        if (Limit > Length)
          Out << "\t";
      (Out << "; Offset : $").Hex4(p->Offset) << "\n";
      break;
    }
    case TypeDisas:
    case TypeData: {
      const std::size_t Length = std::strlen(p->Label);
      Out << "\t";
      Out.Put(p->Label, Length);
      Out << "\t";
      // The tab follows the mnemonic or directive, a few characters in.
      std::size_t Tab = 0;
      while (Tab < Length && p->Label[Tab] != '\t')
        ++Tab;
      const std::size_t Operands = Tab < Length ? Length - Tab - 1 : 0;
      if (Operands < 8)
        Out << "\t";
      if (Operands < 16)
        Out << "\t";
      (Out << "; Offset : $").Hex4(p->Offset);
      if (p->Type == TypeData) {
        Out << "\n";
        break;
      }
      Out << " : ";
      for (unsigned i = 0; i < p->PointTo / 2u; ++i) {
        std::size_t At = std::size_t(p->Offset) + 2 * i;
        word Value = 0;
        WordAt(Buffer, At, Value);
        Out.Hex4(Value, ' ');
      }
      Out << "\n";
      break;
    }
    case TypeTexte:
      Out.Text(p->Label) << "\n";
      break;
    case TypeROM_CALL:
    case TypeRAM_CALL:
    case TypeImported:
    case TypeBSS:
      (Out << "Imported item : ").Text(p->Label) << " at offset $";
      Out.Hex4(p->Offset) << ", points to $";
      Out.Hex4(p->PointTo) << "\n";
      break;
    case TypeReloc:
      (Out << "Reloc item at : $").Hex4(p->Offset) << " that points to : $";
      Out.Hex4(p->PointTo) << " = label : ";
      Out.Text(p->Label) << "\n";
      break;
    case TypeEntryPoint:
      (Out << "Entry point at offset : $").Hex4(p->Offset) << ", label : ";
      Out.Text(p->Label) << "\n";
      break;
    default:
      break;
    }
  }
}
