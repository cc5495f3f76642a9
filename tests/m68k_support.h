// In-process helpers for the 68000 decoder tests: a program image installed
// in the global Buffer, fresh global lists, and one Disasm call seen from the
// outside (its line, its result, what it added).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/doorstep.h"
#include "m68k/disasm.h"

namespace m68k {

// The image that Buffer points at while a test runs.
struct ImageStore {
  std::vector<byte> File;
  std::vector<byte> Flags;
  tBuffer Header{};
};

inline ImageStore &Store() {
  static ImageStore S;
  return S;
}

inline void FreeLists() {
  ListLabels.Free();
  ListImported.Free();
  ListEntryPoints.Free();
  ListStopPoints.Free();
  ListDisas.Free();
  ListFirst.Free();
}

// Installs Bytes as the program image, every flag byte FlagProgram, and
// empties the global lists.
inline void Install(const std::vector<byte> &Bytes) {
  ImageStore &S = Store();
  // Fresh blocks of exactly the image's size, so that the address sanitizer
  // sees any read past the last byte.
  S.File = std::vector<byte>(Bytes.begin(), Bytes.end());
  S.Flags = std::vector<byte>(Bytes.size(), FlagProgram);
  if (Bytes.empty()) { // never a null pointer, even for an empty image
    S.File.reserve(1);
    S.Flags.reserve(1);
  }
  S.Header.File = S.File.data();
  S.Header.Flags = S.Flags.data();
  S.Header.Name[0] = '\0';
  S.Header.Size = static_cast<word>(Bytes.size());
  Buffer = &S.Header;
  FreeLists();
}

// An image of Size zero bytes with Words stored big-endian from Offset.
inline std::vector<byte> WordsAt(std::size_t Offset, std::initializer_list<word> Words,
                                 std::size_t Size = 0x400) {
  std::vector<byte> Bytes(Size, 0);
  for (word w : Words) {
    Bytes.at(Offset++) = static_cast<byte>(w >> 8);
    Bytes.at(Offset++) = static_cast<byte>(w);
  }
  return Bytes;
}

// Installs WordsAt(Offset, Words) and returns the position of the first word.
inline byte *Place(std::size_t Offset, std::initializer_list<word> Words,
                   std::size_t Size = 0x400) {
  Install(WordsAt(Offset, Words, Size));
  return Buffer->File + Offset;
}

// One Disasm call at Offset, seen from the outside.
struct Outcome {
  bool Recorded = false; // a line was added to ListDisas
  std::string Text;      // its text
  word Offset = 0;       // its offset
  word Length = 0;       // its PointTo, the length in bytes
  long Next = -1;        // offset of the result, -1 for null
};

inline Outcome DisasmAt(word Offset) {
  const word Before = ListDisas.card();
  byte *Result = Disasm(Buffer->File + Offset);
  Outcome o;
  o.Next = Result ? static_cast<long>(Result - Buffer->File) : -1;
  if (ListDisas.card() != Before) {
    o.Recorded = true;
    o.Text = ListDisas.Last->Label;
    o.Offset = ListDisas.Last->Offset;
    o.Length = ListDisas.Last->PointTo;
  }
  return o;
}

inline std::vector<word> EntryOffsets() {
  std::vector<word> Offsets;
  for (sListItem *p = ListEntryPoints.First; p; p = p->Next)
    Offsets.push_back(p->Offset);
  return Offsets;
}

// The name of the first label at Offset, or "" when there is none.
inline std::string LabelAt(word Offset) {
  sListItem *Item = ListLabels.Search(Offset);
  return Item ? Item->Label : "";
}

// Adds a stored reference as the DoorsOS reader would.
inline void Import(tItemType Type, word Offset, const char *Name, word PointTo) {
  ListImported.Add(Type, Offset, Name, PointTo);
}

// Fresh image and lists before each case.
class M68kTest : public testing::Test {
protected:
  void SetUp() override { Install(std::vector<byte>(0x400, 0)); }
};

} // namespace m68k
