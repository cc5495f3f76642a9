#include "lists/order.h"

#include <algorithm>

namespace {

constexpr std::size_t NbOffsets = 0x10000;

} // namespace

void StableOrder(const word *Offsets, std::size_t n, std::uint32_t *Order) {
  // Where the first item of each offset goes: the number of smaller offsets.
  std::vector<std::uint32_t> Start(NbOffsets + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    ++Start[Offsets[i] + 1u];
  for (std::size_t o = 1; o <= NbOffsets; ++o)
    Start[o] += Start[o - 1];
  for (std::size_t i = 0; i < n; ++i)
    Order[Start[Offsets[i]]++] = static_cast<std::uint32_t>(i);
}

std::vector<std::size_t> ExchangeSortPasses(const word *Offsets, std::size_t n) {
  // Larger offsets before each item: the items so far less those at or below
  // its offset, counted by a Fenwick tree over the offsets (node k covers the
  // offsets up to k - 1 from k - (k & -k)).
  std::vector<std::uint32_t> Tree(NbOffsets + 1, 0);
  std::vector<std::size_t> WithExactly(1, 0); // [c]: items with c larger before
  word Highest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t Node = std::size_t(Offsets[i]) + 1;
    if (Offsets[i] < Highest) { // else nothing larger came before
      std::size_t NotLarger = 0;
      for (std::size_t k = Node; k; k &= k - 1)
        NotLarger += Tree[k];
      const std::size_t Larger = i - NotLarger;
      if (WithExactly.size() <= Larger)
        WithExactly.resize(Larger + 1, 0);
      ++WithExactly[Larger];
    } else {
      Highest = Offsets[i];
    }
    for (std::size_t k = Node; k <= NbOffsets; k += k & (~k + 1))
      ++Tree[k];
  }
  // Pass k swaps the items with at least k larger offsets before them; the
  // passes stop after the first that swaps none.
  std::vector<std::size_t> Passes(WithExactly.size(), 0);
  std::size_t Count = 0;
  for (std::size_t k = WithExactly.size() - 1; k >= 1; --k) {
    Count += WithExactly[k];
    Passes[k - 1] = Count;
  }
  return Passes; // the last one is 0
}
