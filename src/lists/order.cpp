#include "lists/order.h"

#include <algorithm>
#include <cstdint>

#include "lists/pool.h"

namespace {

// More room for the tallies: twice as much, or more; the old ones stay in
// the pools.
void GrowTallies(sPassCount &Count, std::size_t Larger) {
  const std::size_t Room = std::max(Larger + 2, 2 * Count.Room);
  std::uint32_t *Counters = TakeCounters(Room);
  std::copy(Count.WithExactly, Count.WithExactly + Count.Room, Counters);
  Count.WithExactly = Counters;
  Count.Room = Room;
}

// The work of CountOffset, inline in the walk that counts a whole chain.
inline void TallyOffset(sPassCount &Count, word Offset) {
  const std::size_t Node = std::size_t(Offset) + 1;
  if (Offset < Count.Highest) { // else nothing larger came before
    std::size_t NotLarger = 0;
    for (std::size_t k = Node; k; k &= k - 1)
      NotLarger += Count.Tree[k];
    const std::size_t Larger = Count.Seen - NotLarger;
    if (Larger + 1 >= Count.Room)
      GrowTallies(Count, Larger);
    ++Count.WithExactly[Larger];
    Count.Most = std::max(Count.Most, Larger);
  } else {
    Count.Highest = Offset;
  }
  for (std::size_t k = Node; k <= NbOffsets; k += k & (~k + 1))
    ++Count.Tree[k];
  ++Count.Seen;
}

// One distribution: the chain from First, in order, goes into 256 buckets by
// the byte of the offset that Shift gives; the buckets are then joined. With
// Count, the offsets are counted on the way, in the chain's order. With
// Relink, each item's Prev is set too, so that the chain needs no other walk.
sListItem *Distribute(sListItem *First, int Shift, sListItem *&Last, sPassCount *Count,
                      bool Relink) {
  sListItem *Heads[256] = {};
  sListItem *Tails[256] = {};
  // The counters are a copy for the walk, which the compiler can keep in
  // registers, and go back at its end.
  sPassCount Counted = Count ? *Count : sPassCount{};
  for (sListItem *p = First; p; p = p->Next) {
    const unsigned b = (p->Offset >> Shift) & 0xFF;
    if (Count)
      TallyOffset(Counted, p->Offset);
    if (Tails[b])
      Tails[b]->Next = p;
    else
      Heads[b] = p;
    if (Relink)
      p->Prev = Tails[b]; // the first of a bucket gets its own below
    Tails[b] = p;
  }
  sListItem *Head = nullptr;
  Last = nullptr;
  for (unsigned b = 0; b < 256; ++b) {
    if (!Heads[b])
      continue;
    if (Last)
      Last->Next = Heads[b];
    else
      Head = Heads[b];
    if (Relink)
      Heads[b]->Prev = Last;
    Last = Tails[b];
  }
  if (Last)
    Last->Next = nullptr;
  if (Count)
    *Count = Counted;
  return Head;
}

} // namespace

sListItem *OrderByOffset(sListItem *First, sListItem *&Last, sPassCount *Count) {
  // By the low byte, then by the high byte: each distribution keeps the order
  // of the items of one bucket, so items of equal offsets keep theirs.
  return Distribute(Distribute(First, 0, Last, Count, false), 8, Last, nullptr, true);
}

void StartPassCount(sPassCount &Count) {
  // Larger offsets before an item: the items so far less those at or below
  // its offset, counted by a Fenwick tree over the offsets (node k covers the
  // offsets k - (k & -k) to k - 1). Its counters come zero-filled from the
  // pools; a small program's updates touch few of their pages.
  Count.Tree = TakeCounters(NbOffsets + 1);
  Count.Seen = 0;
  Count.Highest = 0;
  Count.Room = 1024;
  Count.WithExactly = TakeCounters(Count.Room);
  Count.Most = 0;
}

void CountOffset(sPassCount &Count, word Offset) { TallyOffset(Count, Offset); }

std::size_t FinishPassCount(sPassCount &Count) {
  // Pass k swaps the items with at least k larger offsets before them, which
  // the counters become, summed from the largest down (the one past Most
  // stays 0); the passes stop after the first that swaps none.
  for (std::size_t c = Count.Most; c >= 1; --c)
    Count.WithExactly[c] += Count.WithExactly[c + 1];
  return Count.Most + 1;
}

std::vector<std::size_t> ExchangeSortPasses(const std::vector<word> &Offsets) {
  sPassCount Count;
  StartPassCount(Count);
  for (word o : Offsets)
    CountOffset(Count, o);
  std::vector<std::size_t> Counts(FinishPassCount(Count));
  for (std::size_t k = 0; k < Counts.size(); ++k)
    Counts[k] = SwapsOfPass(Count, k);
  return Counts;
}
