#include "lists/liste.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/doorstep.h"
#include "driver/io.h"

namespace {

std::uint32_t NextListId = 1;

constexpr std::size_t NbOffsets = 0x10000;

} // namespace

List::List() : First(nullptr), Last(nullptr), NbItems(0), Id(NextListId++) {}

// A list that goes out of scope while the run is cut short (a harness that
// takes the exit by unwinding) leaves nothing behind.
List::~List() { Free(); }

List::List(List &&Other) noexcept
    : First(Other.First), Last(Other.Last), NbItems(Other.NbItems),
      Index(std::move(Other.Index)), Indexed(Other.Indexed), Id(Other.Id) {
  Other.First = Other.Last = nullptr;
  Other.NbItems = 0;
  Other.Index.clear();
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
    Indexed = Other.Indexed;
    Id = Other.Id;
    Other.First = Other.Last = nullptr;
    Other.NbItems = 0;
    Other.Index.clear();
    Other.Indexed = false;
    Other.Id = NextListId++;
  }
  return *this;
}

void List::BuildIndex() {
  Index.assign(NbOffsets, nullptr);
  Indexed = true;
  for (sListItem *p = First; p; p = p->Next)
    IndexAppend(p);
}

// Links Item, the newest in list order at its offset, into the chain of its
// offset.
void List::IndexAppend(sListItem *Item) {
  Item->NextSame = nullptr;
  sListItem *&Head = Index[Item->Offset];
  if (!Head) {
    Head = Item;
    Item->PrevSame = Item;
  } else {
    sListItem *Tail = Head->PrevSame;
    Tail->NextSame = Item;
    Item->PrevSame = Tail;
    Head->PrevSame = Item;
  }
}

void List::IndexRemove(sListItem *Item) {
  sListItem *&Head = Index[Item->Offset];
  if (Head == Item) {
    Head = Item->NextSame;
    if (Head)
      Head->PrevSame = Item->PrevSame;
  } else {
    Item->PrevSame->NextSame = Item->NextSame;
    if (Item->NextSame)
      Item->NextSame->PrevSame = Item->PrevSame;
    else
      Head->PrevSame = Item->PrevSame;
  }
}

void List::Add(tItemType pType, word pOffset, const char *pLabel, word pPointTo) {
  char *Text = nullptr;
  if (pLabel) {
    std::size_t Length = std::strlen(pLabel) + 1;
    Text = static_cast<char *>(Errmalloc(Length));
    std::memcpy(Text, pLabel, Length);
  }
  auto *Item = static_cast<sListItem *>(Errmalloc(sizeof(sListItem)));
  Item->Next = nullptr;
  Item->Prev = Last;
  Item->Type = pType;
  Item->Offset = pOffset;
  Item->Label = Text;
  Item->PointTo = pPointTo;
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

std::vector<unsigned> ExchangeSortPasses(const std::vector<word> &Offsets) {
  // A pass of the exchange sort moves every item that has a strictly larger
  // offset somewhere before it one place to the left. So pass k exchanges as
  // many items as have at least k larger offsets before them in the original
  // order, and the sort stops after the first pass without an exchange.
  std::vector<unsigned> Seen(NbOffsets + 1, 0); // Fenwick tree over offsets
  std::vector<unsigned> WithAtLeast;            // WithAtLeast[c]: items with exactly c
  unsigned Before = 0;
  for (word Offset : Offsets) {
    unsigned NotLarger = 0;
    for (std::size_t i = std::size_t(Offset) + 1; i > 0; i -= i & (~i + 1))
      NotLarger += Seen[i];
    unsigned Larger = Before - NotLarger;
    if (Larger >= WithAtLeast.size())
      WithAtLeast.resize(Larger + 1, 0);
    ++WithAtLeast[Larger];
    for (std::size_t i = std::size_t(Offset) + 1; i <= NbOffsets; i += i & (~i + 1))
      ++Seen[i];
    ++Before;
  }
  std::vector<unsigned> Passes;
  unsigned Remaining = Before;
  for (std::size_t c = 0; c < WithAtLeast.size(); ++c) {
    Remaining -= WithAtLeast[c]; // items with more than c larger offsets before
    Passes.push_back(Remaining);
    if (Remaining == 0)
      break;
  }
  if (Passes.empty())
    Passes.push_back(0);
  return Passes;
}

void List::SortFollowingToOffset() {
  std::fputs("Sorting (number of swaps is displayed for each iteration) :\n", stderr);

  struct Contents {
    tItemType Type;
    word Offset;
    char *Label;
    word PointTo;
  };
  std::vector<Contents> Items;
  std::vector<word> Offsets;
  Items.reserve(NbItems);
  Offsets.reserve(NbItems);
  for (sListItem *p = First; p; p = p->Next) {
    Items.push_back({p->Type, p->Offset, p->Label, p->PointTo});
    Offsets.push_back(p->Offset);
  }
  for (unsigned Count : ExchangeSortPasses(Offsets))
    std::fprintf(stderr, "\r%u   ", Count);

  // The chain stays as it is; only the contents move between its items.
  std::stable_sort(Items.begin(), Items.end(),
                   [](const Contents &a, const Contents &b) { return a.Offset < b.Offset; });
  std::size_t i = 0;
  for (sListItem *p = First; p; p = p->Next, ++i) {
    p->Type = Items[i].Type;
    p->Offset = Items[i].Offset;
    p->Label = Items[i].Label;
    p->PointTo = Items[i].PointTo;
  }
  if (Indexed)
    BuildIndex();
  std::fputs("\rEnd of sort.\n", stderr);
}

sListItem *List::Search(word pOffset) {
  if (!Indexed)
    BuildIndex();
  return Index[pOffset];
}

sListItem *List::GetNext(sListItem *Current, word pType) {
  sListItem *p = Current ? Current->Next : First;
  if (pType != TypeAny)
    while (p && p->Type != pType)
      p = p->Next;
  return p;
}

void List::Merge(List &TheList) {
  while (TheList.First) {
    sListItem *p = TheList.First;
    Add(p->Type, p->Offset, p->Label, p->PointTo);
    TheList.Rm(nullptr);
  }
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
  if (Item->Prev)
    Item->Prev->Next = Item->Next;
  else
    First = Item->Next;
  if (Item->Next)
    Item->Next->Prev = Item->Prev;
  else
    Last = Item->Prev;
  --NbItems;
  Item->Owner = 0;
  std::free(Item->Label);
  std::free(Item);
  return 1;
}

void List::Free() {
  while (Rm(nullptr))
    ;
  std::vector<sListItem *>().swap(Index);
  Indexed = false;
}

void List::Print(const char *str) {
  for (sListItem *p = First; p; p = p->Next) {
    switch (p->Type) {
    case TypeLabel: {
      std::printf("%s%s:\t", str, p->Label);
      std::size_t Length = std::strlen(p->Label);
      for (std::size_t Limit : {8, 16, 24, 32})
        if (Limit > Length)
          std::fputs("\t", stdout);
      std::printf("; Offset : $%04X\n", p->Offset);
      break;
    }
    case TypeDisas:
    case TypeData: {
      std::printf("%s\t%s\t", str, p->Label);
      const char *Tab = std::strchr(p->Label, '\t');
      std::size_t Operands = Tab ? std::strlen(Tab + 1) : 0;
      if (Operands < 8)
        std::fputs("\t", stdout);
      if (Operands < 16)
        std::fputs("\t", stdout);
      if (p->Type == TypeData) {
        std::printf("; Offset : $%04X\n", p->Offset);
        break;
      }
      std::printf("; Offset : $%04X : ", p->Offset);
      for (unsigned i = 0; i < p->PointTo / 2u; ++i) {
        std::size_t At = std::size_t(p->Offset) + 2 * i;
        word Value = 0;
        WordAt(Buffer, At, Value);
        std::printf("%04X ", Value);
      }
      std::fputs("\n", stdout);
      break;
    }
    case TypeTexte:
      std::printf("%s%s\n", str, p->Label);
      break;
    case TypeROM_CALL:
    case TypeRAM_CALL:
    case TypeImported:
    case TypeBSS:
      std::printf("%sImported item : %s at offset $%04X, points to $%04X\n", str, p->Label,
                  p->Offset, p->PointTo);
      break;
    case TypeReloc:
      std::printf("%sReloc item at : $%04X that points to : $%04X = label : %s\n", str,
                  p->Offset, p->PointTo, p->Label);
      break;
    case TypeEntryPoint:
      std::printf("%sEntry point at offset : $%04X, label : %s\n", str, p->Offset, p->Label);
      break;
    default:
      break;
    }
  }
}
