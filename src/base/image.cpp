#include "base/image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/pages.h"

namespace {
byte FileHeader[FileHeaderSize];

// L bytes for the image: from the region when there is one, else from the
// allocator, a large program's pages then asked for at once.
byte *TakeImageBytes(std::size_t L) {
  if (void *Block = FromRegion(L)) {
    NoteAllocated(L);
    return static_cast<byte *>(Block);
  }
  auto *Block = static_cast<byte *>(Errmalloc(L));
  if (L >= LargeProgram)
    PrepareForWriting(Block, L);
  return Block;
}

void ReleaseImageBytes(byte *Block) {
  if (!InRegion(Block))
    std::free(Block);
}
} // namespace

const byte *LoadedFileHeader() { return FileHeader; }

// A calculator variable file: a 64-byte file header, the 8-byte variable name
// at 64, the rest of the entry header, the big-endian length of the program
// data at 86, then the data itself from 88 on, ending with the tag 0xF3.
tBuffer *GetFile(const char *Path) {
  auto *Image = static_cast<tBuffer *>(Errmalloc(sizeof(tBuffer)));
  Image->File = Image->Flags = nullptr;
  auto Fail = [&](std::FILE *f) -> tBuffer * {
    if (f)
      std::fclose(f);
    ReleaseImageBytes(Image->File);
    std::free(Image);
    return nullptr;
  };
  std::FILE *f = Path ? std::fopen(Path, "rb") : nullptr;
  if (!f)
    return Fail(f);

  if (std::fread(FileHeader, 1, FileHeaderSize, f) != FileHeaderSize)
    return Fail(f);
  std::memcpy(Image->Name, FileHeader + 64, 8);
  Image->Name[8] = '\0';
  word L = ToWord(FileHeader + 86);
  if (L == 0) {
    // No data at all: the allocator refuses the empty block and ends the run
    // through its failure path. The file and the record go first, so that a
    // harness that takes the exit and runs again holds nothing of this load.
    std::fclose(f);
    std::free(Image);
    Errmalloc(0);
    return nullptr; // not reached: Errmalloc(0) does not come back
  }

  // A large program's run has a region, whose large pages the data and its
  // flags share with what the run makes next.
  if (L >= LargeProgram)
    OpenRegion(L);
  Image->File = TakeImageBytes(L);
  if (std::fread(Image->File, 1, L, f) != L || Image->File[L - 1] != 0xF3)
    return Fail(f);
  Image->Flags = TakeImageBytes(L);
  std::memset(Image->Flags, FlagProgram, L);
  Image->Size = L;
  std::fclose(f);
  return Image;
}

void FreeImage(tBuffer *Image) {
  if (!Image)
    return;
  ReleaseImageBytes(Image->File);
  ReleaseImageBytes(Image->Flags);
  std::free(Image);
}
