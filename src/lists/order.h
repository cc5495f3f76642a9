// The order of a list by offset, and the progress figures of the sort.
//
// The listing's sort is, by what it shows, a neighbour-exchange sort: passes
// over the list that swap two neighbours whose offsets are out of order,
// with the count of each pass on standard error, until a pass swaps nothing.
// Its result is the stable order by offset, found here by counting offsets.
// Its figures follow from the offsets too: a pass moves every item that has
// a larger offset somewhere before it one place to the left, so pass k swaps
// as many items as have at least k larger offsets before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"

// Order[k] is the place in Offsets of the k-th item in the stable order by
// offset. Order holds n places.
void StableOrder(const word *Offsets, std::size_t n, std::uint32_t *Order);

// The count of every pass of a neighbour-exchange sort of Offsets, the last
// one 0.
std::vector<std::size_t> ExchangeSortPasses(const word *Offsets, std::size_t n);
inline std::vector<std::size_t> ExchangeSortPasses(const std::vector<word> &Offsets) {
  return ExchangeSortPasses(Offsets.data(), Offsets.size());
}
