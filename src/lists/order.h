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
// gives its new first item and sets Last to its last. The pass counts of the
// chain's order before are taken into Count on the way.
sListItem *OrderByOffset(sListItem *First, sListItem *&Last, sPassCount &Count);

// The counts of the passes of a neighbour-exchange sort: Start, then the
// order (OrderByOffset), then Finish, which gives the number of passes;
// SwapsOfPass then gives each one's count (the last is 0). The tallies come
// from the pools.
//
// The larger offsets before an item are those of a larger high byte, counted
// in the first walk (by the chain's order), and those of its own high byte
// and a larger low byte, counted in the second (which walks the items of one
// high byte in the chain's order): each walk counts 256 values, whose
// counters stay in the processor's nearest cache.
struct sPassCount {
  std::uint32_t *WithExactly = nullptr; // [c]: items with c larger offsets before them
  std::size_t Room = 0;                 // counters in WithExactly, more than Most + 1 once
                                        // the order has made them
  std::size_t Most = 0;                 // the largest c so far
};
void StartPassCount(sPassCount &Count);
std::size_t FinishPassCount(sPassCount &Count);
// Pass k (from 0) of the Finished count: the items with more than k larger
// offsets before them.
inline std::uint32_t SwapsOfPass(const sPassCount &Count, std::size_t k) {
  return Count.WithExactly[k + 1];
}

// The same for offsets at hand.
std::vector<std::size_t> ExchangeSortPasses(const std::vector<word> &Offsets);
