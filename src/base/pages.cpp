#include "base/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

// Under AddressSanitizer every block comes from the allocator, which it
// watches; a region would hide overruns between blocks from it.
#if defined(__SANITIZE_ADDRESS__)
#define DOORSTEP_REGION 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOORSTEP_REGION 0
#endif
#endif
#if !defined(DOORSTEP_REGION) && defined(__linux__) && defined(MADV_HUGEPAGE)
#define DOORSTEP_REGION 1
#endif
#if !defined(DOORSTEP_REGION)
#define DOORSTEP_REGION 0
#endif

void PrepareForWriting(void *Start, std::size_t Bytes) {
#if defined(MADV_POPULATE_WRITE)
  static const long PageSize = sysconf(_SC_PAGESIZE);
  if (PageSize <= 0)
    return;
  const auto Page = static_cast<std::uintptr_t>(PageSize);
  const auto Begin = reinterpret_cast<std::uintptr_t>(Start);
  const std::uintptr_t From = (Begin + Page - 1) & ~(Page - 1);
  const std::uintptr_t To = (Begin + Bytes) & ~(Page - 1);
  if (To > From)
    madvise(reinterpret_cast<void *>(From), To - From, MADV_POPULATE_WRITE);
#else
  (void)Start;
  (void)Bytes;
#endif
}

namespace {

void *RegionMap = nullptr; // what mmap gave, for munmap
std::size_t RegionMapBytes = 0;
char *RegionStart = nullptr;
char *RegionNext = nullptr;
char *RegionEnd = nullptr;

} // namespace

void OpenRegion(std::size_t Span) {
  if (RegionMap)
    return;
#if DOORSTEP_REGION
  constexpr std::size_t LargePage = std::size_t(2) << 20;
  const std::size_t RegionBytes = (Span * 96 + LargePage - 1) & ~(LargePage - 1);
  // One large page more than needed, so that the region can start on a
  // large-page boundary.
  const std::size_t Bytes = RegionBytes + LargePage;
  void *Map = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Map == MAP_FAILED)
    return; // everything comes from the allocator, as for a small program
  const auto Start = reinterpret_cast<std::uintptr_t>(Map);
  const std::uintptr_t Aligned = (Start + LargePage - 1) & ~std::uintptr_t(LargePage - 1);
  RegionMap = Map;
  RegionMapBytes = Bytes;
  RegionStart = RegionNext = reinterpret_cast<char *>(Aligned);
  RegionEnd = RegionNext + RegionBytes;
  madvise(RegionNext, RegionBytes, MADV_HUGEPAGE); // a hint: without it, 4 KB pages
#else
  (void)Span;
#endif
}

bool RegionIsOpen() { return RegionMap != nullptr; }

void *FromRegion(std::size_t Bytes) {
  const std::size_t Rounded = (Bytes + 15) & ~std::size_t(15);
  if (Bytes == 0 || Rounded > static_cast<std::size_t>(RegionEnd - RegionNext))
    return nullptr;
  void *Block = RegionNext; // never used before
  RegionNext += Rounded;
  return Block;
}

bool InRegion(const void *Block) {
  const auto At = reinterpret_cast<std::uintptr_t>(Block);
  return RegionMap && At >= reinterpret_cast<std::uintptr_t>(RegionStart) &&
         At < reinterpret_cast<std::uintptr_t>(RegionEnd);
}

void CloseRegion() {
#if DOORSTEP_REGION
  if (RegionMap)
    munmap(RegionMap, RegionMapBytes);
#endif
  RegionMap = nullptr;
  RegionMapBytes = 0;
  RegionStart = RegionNext = RegionEnd = nullptr;
}
