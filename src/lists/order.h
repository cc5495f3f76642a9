// The order of a list by offset, and the progress figures of its sort.
//
// The listing's sort is, by what it shows, a neighbour-exchange sort: passes
// over the list that swap two neighbours whose offsets are out of order,
// with the count of each pass on standard error, until a pass swaps nothing.
// Its result is the stable order by offset, found here by distributing the
// items over the values of the offset's high byte, then those of each high
// byte over the values of the low byte.
// Its figures follow from the offsets too: a pass moves every item that has
// a larger offset somewhere before it one place to the left, so pass k swaps
// as many items as have at least k larger offsets before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"
#include "lists/list.h"

struct sPassCount;

// Links the chain from First in the stable order by offset (Next and Prev);
// gives its new first item and sets Last to its last. The offsets are counted
// into Count (as CountOffset does) in the chain's order first.
sListItem *OrderByOffset(sListItem *First, sListItem *&Last, sPassCount &Count);

// The counts of the passes of a neighbour-exchange sort, from the offsets in
// list order: Start, then Count for each offset, then Finish, which gives the
// number of passes; SwapsOfPass then gives each one's count (the last is 0).
// All the counters come from the pools.
struct sPassCount {
  std::uint32_t *Tree = nullptr; // a node for each of the 65,536 offsets
  std::size_t Seen = 0;
  word Highest = 0;
  std::uint32_t *WithExactly = nullptr; // [c]: items with c larger offsets before them
  std::size_t Room = 0;                 // counters in WithExactly, always more than Most + 1
  std::size_t Most = 0;                 // the largest c so far
};
void StartPassCount(sPassCount &Count);
void CountOffset(sPassCount &Count, word Offset);
std::size_t FinishPassCount(sPassCount &Count);
// Pass k (from 0) of the Finished count: the items with more than k larger
// offsets before them.
inline std::uint32_t SwapsOfPass(const sPassCount &Count, std::size_t k) {
  return Count.WithExactly[k + 1];
}

// The same for offsets at hand.
std::vector<std::size_t> ExchangeSortPasses(const std::vector<word> &Offsets);
