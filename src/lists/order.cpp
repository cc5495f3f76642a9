#include "lists/order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "lists/pool.h"

namespace {

// Room for the tallies of a chain of NbItems items, which have fewer than
// NbItems larger offsets before them; the old tallies stay in the pools.
void MakeRoomForTallies(sPassCount &Count, std::size_t NbItems) {
  const std::size_t Room = NbItems + 2;
  if (Room <= Count.Room)
    return;
  std::uint32_t *Counters = TakeCounters(Room);
  std::copy(Count.WithExactly, Count.WithExactly + Count.Room, Counters);
  Count.WithExactly = Counters;
  Count.Room = Room;
}

// One more item with Larger larger offsets before it (fewer than the items
// that the room was made for).
inline void Tally(sPassCount &Count, std::size_t Larger) {
  if (!Larger)
    return;
  ++Count.WithExactly[Larger];
  Count.Most = std::max(Count.Most, Larger);
}

// [n][j]: One for the j below n, 0 for the others. Adding row n of the
// table of ones to sixteen counters counts one more in the first n of them;
// row n of the table of all-ones bytes, masked to a count, that many more.
struct sBelow {
  std::uint8_t Of[16][16];
};
constexpr sBelow MakeBelow(std::uint8_t One) {
  sBelow t{};
  for (unsigned n = 0; n < 16; ++n)
    for (unsigned j = 0; j < 16; ++j)
      t.Of[n][j] = j < n ? One : 0;
  return t;
}
constexpr sBelow OnesBelow = MakeBelow(1);
constexpr sBelow MasksBelow = MakeBelow(0xFF);

// The values 0 to 255 of a walk, counted as they come, so that counting one
// gives at once how many of those before it are larger: for each sixteen
// values, how many counted lie in the sixteens above it, and for each value,
// how many counted lie above it in its own sixteen. Counting a value adds 1
// to the sixteens below its own and to the values below it in its own: two
// additions of sixteen counters, which the compiler makes a wide one each.
// The counters are bytes, so that sixteen of them make one wide addition:
// after 255 values, when one could be full, they are folded into 32-bit ones
// and start again from 0 (a walk of more than 255 items does).
struct sByteCounts {
  std::uint8_t Higher16[16];
  std::uint8_t HigherIn[256];
  std::uint32_t SinceFold = 0; // values counted since the counters were last 0
  bool Folded = true;          // the 32-bit counters may hold something
  std::uint32_t Folded16[16];
  std::uint32_t FoldedIn[256];

  void Clear() {
    std::fill(Higher16, Higher16 + 16, 0);
    std::fill(HigherIn, HigherIn + 256, 0);
    SinceFold = 0;
    if (Folded) {
      std::fill(Folded16, Folded16 + 16, 0);
      std::fill(FoldedIn, FoldedIn + 256, 0);
    }
    Folded = false;
  }

  [[gnu::noinline]] void Fold() {
    for (unsigned j = 0; j < 16; ++j)
      Folded16[j] += Higher16[j];
    for (unsigned j = 0; j < 256; ++j)
      FoldedIn[j] += HigherIn[j];
    std::fill(Higher16, Higher16 + 16, 0);
    std::fill(HigherIn, HigherIn + 256, 0);
    SinceFold = 0;
    Folded = true;
  }

  // How many values counted so far are larger than v.
  std::size_t Above(unsigned v) const {
    const unsigned Sixteen = v >> 4;
    std::size_t n = std::size_t(Higher16[Sixteen]) + HigherIn[v];
    if (Folded)
      n += std::size_t(Folded16[Sixteen]) + FoldedIn[v];
    return n;
  }

  // Counts v Times times (1 to 255).
  void Add(unsigned v, unsigned Times) {
    AddRows(MasksBelow, v, Times, static_cast<std::uint8_t>(Times));
  }

  // Counts v; gives how many values counted before it are larger.
  std::size_t Count(unsigned v) {
    const std::size_t n = Above(v);
    AddRows(OnesBelow, v, 1, 0xFF);
    return n;
  }

  // Counts v Times times: the rows of Rows below v's sixteen and below v in
  // it, masked with n, added to the counters (the ones with a mask of all
  // ones, as the single count takes them, or the all-ones rows masked to
  // Times).
  void AddRows(const sBelow &Rows, unsigned v, unsigned Times, std::uint8_t n) {
    if (SinceFold + Times > 0xFF)
      Fold();
    SinceFold += Times;
    AddBelow(Higher16, Rows.Of[v >> 4], n);
    AddBelow(HigherIn + (v & 0xF0), Rows.Of[v & 15], n);
  }

  // Sixteen counters plus a row of a table, masked with n: one wide
  // addition, on copies that the compiler knows to be apart from each other.
  static void AddBelow(std::uint8_t *Counters, const std::uint8_t *Row, std::uint8_t n) {
    std::uint8_t c[16];
    std::uint8_t m[16];
    std::memcpy(c, Counters, 16);
    std::memcpy(m, Row, 16);
    for (unsigned j = 0; j < 16; ++j)
      c[j] = static_cast<std::uint8_t>(c[j] + (m[j] & n));
    std::memcpy(Counters, c, 16);
  }
};

// The chain from First, in order, by the high byte of the offset: it goes into
// 256 buckets, each keeping the chain's order, which are then joined (Prev is
// left as it was). Each item's Larger is set to the offsets of a larger high
// byte before it; NbItems to the number of items.
//
// The chain comes mostly in runs of one high byte (the lines of a stretch of
// code, or of data, one after another): the items of a run have the same
// larger offsets of other high bytes before them, are counted together, and
// already follow one another in their bucket.
sListItem *ByHighByte(sListItem *First, std::size_t &NbItems) {
  sListItem *Heads[256] = {};
  sListItem *Tails[256] = {};
  sByteCounts Highs;
  Highs.Clear();
  NbItems = 0;
  for (sListItem *p = First; p;) {
    const unsigned b = p->Offset >> 8;
    const auto Larger = static_cast<std::uint32_t>(Highs.Above(b));
    if (Tails[b])
      Tails[b]->Next = p;
    else
      Heads[b] = p;
    unsigned Times = 0;
    sListItem *RunLast;
    do {
      p->Larger = Larger;
      ++Times;
      RunLast = p;
      p = p->Next;
    } while (p && (p->Offset >> 8) == b && Times < 0xFF);
    Highs.Add(b, Times);
    NbItems += Times;
    Tails[b] = RunLast;
  }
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
// empty ones. The larger offsets before each item, its Larger and those of
// its run with a larger low byte, are tallied into Count.
sListItem *ByLowByteInRuns(sListItem *First, sListItem *&Last, sPassCount &Count) {
  sListItem *Heads[256];
  sListItem *Tails[256];
  sByteCounts Lows;
  // The tallies are a copy for the walk, which the compiler can keep in
  // registers, and go back at its end.
  sPassCount Counted = Count;
  sListItem *Head = nullptr;
  Last = nullptr;
  for (sListItem *p = First; p;) {
    const unsigned High = p->Offset >> 8;
    std::uint64_t Used[4] = {}; // bit b % 64 of word b / 64: bucket b holds items
    Lows.Clear();
    do {
      sListItem *Next = p->Next;
      const unsigned b = p->Offset & 0xFF;
      Tally(Counted, p->Larger + Lows.Count(b));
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
  Count = Counted;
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
  std::size_t NbItems = 0;
  sListItem *ByHigh = ByHighByte(First, NbItems);
  MakeRoomForTallies(Count, NbItems);
  return ByLowByteInRuns(ByHigh, Last, Count);
}

void StartPassCount(sPassCount &Count) {
  Count.Room = 0; // made by the order, for as many items as it finds
  Count.WithExactly = nullptr;
  Count.Most = 0;
}

std::size_t FinishPassCount(sPassCount &Count) {
  // Pass k swaps the items with at least k larger offsets before them, which
  // the counters become, summed from the largest down (the one past Most
  // stays 0); the passes stop after the first that swaps none.
  for (std::size_t c = Count.Most; c >= 1; --c)
    Count.WithExactly[c] += Count.WithExactly[c + 1];
  return Count.Most + 1;
}

std::vector<std::size_t> ExchangeSortPasses(const std::vector<word> &Offsets) {
  // The offsets as a chain of items of their own, ordered as a list is.
  std::vector<sListItem> Items(Offsets.size());
  for (std::size_t i = 0; i < Items.size(); ++i) {
    Items[i] = sListItem{};
    Items[i].Offset = Offsets[i];
    Items[i].Next = i + 1 < Items.size() ? &Items[i + 1] : nullptr;
  }
  sPassCount Count;
  StartPassCount(Count);
  sListItem *Last = nullptr;
  OrderByOffset(Items.empty() ? nullptr : &Items[0], Last, Count);
  std::vector<std::size_t> Counts(FinishPassCount(Count));
  for (std::size_t k = 0; k < Counts.size(); ++k)
    Counts[k] = SwapsOfPass(Count, k);
  return Counts;
}
