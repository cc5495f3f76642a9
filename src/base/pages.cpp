#include "base/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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
