// Every opcode word, wherever it stands: at the very end of an image with no
// room for extension words, near the end with part of them, and amid random
// bytes. Decoding must stay inside the image (the sanitizer build checks the
// reads), record a line only for an instruction that fits, and mark exactly
// the bytes of that line.
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "m68k_support.h"

namespace m68k {
namespace {

// Empties the lists that grow with every call, keeping their look-up cheap.
void ForgetCalls() {
  ListDisas.Free();
  ListEntryPoints.Free();
}

TEST(Robustness, EveryOpcodeAtTheEndOfATinyImage) {
  // Tiny: the opcode is the last word. Roomy: the same opcode followed by
  // zero words, enough for the longest instruction.
  std::vector<byte> Tiny(4, 0), Roomy(12, 0);
  ImageStore TinyStore, RoomyStore;
  auto Use = [](ImageStore &S, const std::vector<byte> &Bytes) {
    S.File = Bytes;
    S.Flags.assign(Bytes.size(), FlagProgram);
    S.Header.File = S.File.data();
    S.Header.Flags = S.Flags.data();
    S.Header.Size = static_cast<word>(Bytes.size());
    Buffer = &S.Header;
  };
  Install({});
  Use(TinyStore, Tiny);
  Use(RoomyStore, Roomy);

  int Fitting = 0;
  for (unsigned w = 0; w <= 0xFFFF; ++w) {
    for (ImageStore *S : {&TinyStore, &RoomyStore}) {
      S->File[2] = static_cast<byte>(w >> 8);
      S->File[3] = static_cast<byte>(w);
      std::fill(S->Flags.begin(), S->Flags.end(), FlagProgram);
    }
    ForgetCalls();
    Buffer = &TinyStore.Header;
    byte *TinyNext = Disasm(TinyStore.File.data() + 2);
    const bool TinyRecorded = ListDisas.card() == 1;
    const std::string TinyText = TinyRecorded ? ListDisas.First->Label : "";
    const word TinyLength = TinyRecorded ? ListDisas.First->PointTo : 0;
    const std::size_t TinyEntries = ListEntryPoints.card();

    ForgetCalls();
    Buffer = &RoomyStore.Header;
    byte *RoomyNext = Disasm(RoomyStore.File.data() + 2);
    ASSERT_EQ(ListDisas.card(), 1) << std::hex << w; // with room, every word is a line
    const word RoomyLength = ListDisas.First->PointTo;
    ASSERT_GE(RoomyLength, 2) << std::hex << w;
    ASSERT_LE(RoomyLength, 10) << std::hex << w;

    if (RoomyLength == 2) {
      // No extension word: the tiny image gives the very same line and flow.
      ++Fitting;
      ASSERT_TRUE(TinyRecorded) << std::hex << w;
      ASSERT_EQ(TinyText, ListDisas.First->Label) << std::hex << w;
      ASSERT_EQ(TinyLength, 2) << std::hex << w;
      ASSERT_EQ(TinyNext != nullptr, RoomyNext != nullptr) << std::hex << w;
      if (TinyNext) {
        ASSERT_EQ(TinyNext, TinyStore.File.data() + 4) << std::hex << w;
      }
      ASSERT_EQ(TinyEntries, ListEntryPoints.card()) << std::hex << w;
      ASSERT_EQ(TinyStore.Flags[2], FlagProgram | FlagCode);
      ASSERT_EQ(TinyStore.Flags[3], FlagProgram | FlagCode);
    } else {
      // It needs words that are not there: nothing at all.
      ASSERT_FALSE(TinyRecorded) << std::hex << w << " " << TinyText;
      ASSERT_EQ(TinyNext, nullptr) << std::hex << w;
      ASSERT_EQ(TinyEntries, 0u) << std::hex << w;
      ASSERT_EQ(TinyStore.Flags[2], FlagProgram) << std::hex << w;
      ASSERT_EQ(TinyStore.Flags[3], FlagProgram) << std::hex << w;
    }
    ASSERT_EQ(TinyStore.Flags[0], FlagProgram);
    ASSERT_EQ(TinyStore.Flags[1], FlagProgram);
  }
  // Most words are complete on their own (registers, quick values, branches
  // with an 8-bit displacement, illegal words).
  EXPECT_GT(Fitting, 0x8000);
  Buffer = nullptr;
  FreeLists();
}

TEST(Robustness, EveryOpcodeAmidRandomBytesAndNearTheEnd) {
  std::mt19937 Random(20240607);
  std::vector<byte> Bytes(0x6000);
  for (byte &b : Bytes)
    b = static_cast<byte>(Random());
  Install(Bytes);
  const std::size_t Size = Buffer->Size;
  // Stored references all over, marked as words so that none ends the run.
  const tItemType Types[] = {TypeROM_CALL, TypeRAM_CALL, TypeImported, TypeReloc, TypeBSS};
  for (std::size_t i = 0; i < Size; i += 37)
    Import(Types[i % 5], static_cast<word>(i), "sym", static_cast<word>(0x8000 | i));

  for (unsigned w = 0; w <= 0xFFFF; ++w) {
    if ((w & 0x3FFF) == 0)
      ListLabels.Free(); // random targets label much of the address space
    // Amid random bytes, at any alignment; then with 0 to 8 bytes after it.
    const std::size_t Places[] = {2 + Random() % (Size - 16), Size - 2 - (w % 9)};
    for (std::size_t At : Places) {
      Buffer->File[At] = static_cast<byte>(w >> 8);
      Buffer->File[At + 1] = static_cast<byte>(w);
      for (std::size_t i = At; i < std::min(Size, At + 10); ++i)
        Buffer->Flags[i] = FlagProgram;
      ForgetCalls();
      byte *Next = Disasm(Buffer->File + At);
      if (ListDisas.card() == 0) {
        // Only an instruction cut off by the end goes unrecorded.
        ASSERT_EQ(Next, nullptr);
        ASSERT_GT(At, Size - 10) << std::hex << w;
        for (std::size_t i = At; i < Size; ++i)
          ASSERT_EQ(Buffer->Flags[i], FlagProgram);
        continue;
      }
      const sListItem *Line = ListDisas.First;
      ASSERT_EQ(Line->Offset, At);
      ASSERT_NE(std::strchr(Line->Label, '\t'), nullptr) << Line->Label;
      const std::size_t Length = Line->PointTo;
      ASSERT_TRUE(Length >= 2 && Length <= 10 && Length % 2 == 0) << std::hex << w;
      ASSERT_LE(At + Length, Size);
      ASSERT_TRUE(Next == nullptr || Next == Buffer->File + At + Length) << std::hex << w;
      for (std::size_t i = At; i < std::min(Size, At + 10); ++i)
        ASSERT_EQ(Buffer->Flags[i] & FlagCode, i < At + Length ? FlagCode : 0) << std::hex << w;
    }
  }
  Buffer = nullptr;
  FreeLists();
}

} // namespace
} // namespace m68k
