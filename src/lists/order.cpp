#include "lists/order.h"

#include <algorithm>
#include <bit>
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

// The chain from First, in order, by the high byte of the offset: it goes into
// 256 buckets, each keeping the chain's order, which are then joined (Prev is
// left as it was). The offsets are counted on the way, in the chain's order.
sListItem *ByHighByte(sListItem *First, sPassCount &Count) {
  sListItem *Heads[256] = {};
  sListItem *Tails[256] = {};
  // The counters are a copy for the walk, which the compiler can keep in
  // registers, and go back at its end.
  sPassCount Counted = Count;
  for (sListItem *p = First; p; p = p->Next) {
    const unsigned b = p->Offset >> 8;
    TallyOffset(Counted, p->Offset);
    if (Tails[b])
      Tails[b]->Next = p;
    else
      Heads[b] = p;
    Tails[b] = p;
  }
  Count = Counted;
  sListItem *Head = nullptr;
  sListItem *Last = nullptr;
  for (unsigned b = 0; b < 256; ++b) {
    if (!Heads[b])
      continue;
    if (Last)
      Last->Next = Heads[b];
    else
      Head = Heads[b];
    Last = Tails[b];
  }
  if (Last)
    Last->Next = nullptr;
  return Head;
}

// The chain from First, in which the items of one high byte follow one
// another, with each such run by its low byte, keeping the order of the items
// of one offset; Next and Prev are set, and Last to the last item. A bitmap of
// the low bytes that a run holds joins its buckets without a look at the
// empty ones.
sListItem *ByLowByteInRuns(sListItem *First, sListItem *&Last) {
  sListItem *Heads[256];
  sListItem *Tails[256];
  sListItem *Head = nullptr;
  Last = nullptr;
  for (sListItem *p = First; p;) {
    const unsigned High = p->Offset >> 8;
    std::uint64_t Used[4] = {}; // bit b % 64 of word b / 64: bucket b holds items
    do {
      sListItem *Next = p->Next;
      const unsigned b = p->Offset & 0xFF;
      const std::uint64_t Bit = std::uint64_t(1) << (b % 64);
      if (Used[b / 64] & Bit) {
        Tails[b]->Next = p;
        p->Prev = Tails[b];
      } else {
        Used[b / 64] |= Bit;
        Heads[b] = p; // its Prev is set when the bucket is joined
      }
      Tails[b] = p;
      p = Next;
    } while (p && (p->Offset >> 8) == High);
    for (unsigned w = 0; w < 4; ++w)
      for (std::uint64_t Bits = Used[w]; Bits; Bits &= Bits - 1) {
        const unsigned b = 64 * w + static_cast<unsigned>(std::countr_zero(Bits));
        if (Last)
          Last->Next = Heads[b];
        else
          Head = Heads[b];
        Heads[b]->Prev = Last;
        Last = Tails[b];
      }
  }
  if (Last)
    Last->Next = nullptr;
  return Head;
}

} // namespace

sListItem *OrderByOffset(sListItem *First, sListItem *&Last, sPassCount &Count) {
  // By the high byte, then each run of one high byte by its low byte: each
  // step keeps the order of the items of one bucket, so items of equal offsets
  // keep theirs. The items of a run lie at 256 neighbouring offsets and were
  // mostly made one after another, so the second step's walk stays in a small
  // part of memory at a time, as the first one's, in list order, mostly does.
  return ByLowByteInRuns(ByHighByte(First, Count), Last);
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
