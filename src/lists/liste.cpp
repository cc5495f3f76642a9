#include "lists/liste.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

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
  // Every pass count is known before anything moves. Standard error is not
  // buffered, so the lines are gathered and written at once: the same bytes
  // as one write per pass, without a system call for each of thousands.
  std::string Progress;
  for (unsigned Count : ExchangeSortPasses(Offsets)) {
    char Digits[16];
    const auto End = std::to_chars(Digits, Digits + sizeof Digits, Count).ptr;
    Progress += '\r';
    Progress.append(Digits, End);
    Progress += "   ";
  }
  std::fwrite(Progress.data(), 1, Progress.size(), stderr);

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
  if (&TheList == this)
    return;
  // The items themselves move over, in order, with their texts: the same
  // contents as copies would hold, without an allocation and a release for
  // every item and text of the listing.
  while (sListItem *p = TheList.First) {
    TheList.First = p->Next;
    p->Next = nullptr;
    p->Prev = Last;
    p->Owner = Id;
    if (Last)
      Last->Next = p;
    else
      First = p;
    Last = p;
    ++NbItems;
    if (Indexed)
      IndexAppend(p);
  }
  TheList.Last = nullptr;
  TheList.NbItems = 0;
  std::vector<sListItem *>().swap(TheList.Index);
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

namespace {

// One output line, built in place and written with one call: the bytes that
// printf would give for "%s" (a null text reads "(null)") and for "%04X" of a
// 16-bit value, without formatting each piece through stdio.
class LineText {
public:
  LineText() { Text.reserve(256); }
  LineText &operator<<(const char *s) {
    Text.append(s ? s : "(null)");
    return *this;
  }
  LineText &Hex4(word Value) {
    static const char Digits[] = "0123456789ABCDEF";
    const char Four[4] = {Digits[Value >> 12], Digits[(Value >> 8) & 15], Digits[(Value >> 4) & 15],
                          Digits[Value & 15]};
    Text.append(Four, 4);
    return *this;
  }
  void Write() {
    std::fwrite(Text.data(), 1, Text.size(), stdout);
    Text.clear();
  }

private:
  std::string Text;
};

} // namespace

void List::Print(const char *str) {
  LineText Line;
  for (sListItem *p = First; p; p = p->Next) {
    switch (p->Type) {
    case TypeLabel: {
      Line << str << p->Label << ":\t";
      std::size_t Length = std::strlen(p->Label);
      for (std::size_t Limit : {8, 16, 24, 32})
        if (Limit > Length)
          Line << "\t";
      Line << "; Offset : $";
      Line.Hex4(p->Offset) << "\n";
      break;
    }
    case TypeDisas:
    case TypeData: {
      Line << str << "\t" << p->Label << "\t";
      const char *Tab = std::strchr(p->Label, '\t');
      std::size_t Operands = Tab ? std::strlen(Tab + 1) : 0;
      if (Operands < 8)
        Line << "\t";
      if (Operands < 16)
        Line << "\t";
      Line << "; Offset : $";
      Line.Hex4(p->Offset);
      if (p->Type == TypeData) {
        Line << "\n";
        break;
      }
      Line << " : ";
      for (unsigned i = 0; i < p->PointTo / 2u; ++i) {
        std::size_t At = std::size_t(p->Offset) + 2 * i;
        word Value = 0;
        WordAt(Buffer, At, Value);
        Line.Hex4(Value) << " ";
      }
      Line << "\n";
      break;
    }
    case TypeTexte:
      Line << str << p->Label << "\n";
      break;
    case TypeROM_CALL:
    case TypeRAM_CALL:
    case TypeImported:
    case TypeBSS:
      Line << str << "Imported item : " << p->Label << " at offset $";
      Line.Hex4(p->Offset) << ", points to $";
      Line.Hex4(p->PointTo) << "\n";
      break;
    case TypeReloc:
      Line << str << "Reloc item at : $";
      Line.Hex4(p->Offset) << " that points to : $";
      Line.Hex4(p->PointTo) << " = label : " << p->Label << "\n";
      break;
    case TypeEntryPoint:
      Line << str << "Entry point at offset : $";
      Line.Hex4(p->Offset) << ", label : " << p->Label << "\n";
      break;
    default:
      break;
    }
    Line.Write();
  }
}
