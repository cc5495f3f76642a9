// The code tracer and the data pass.
#include <cstring>

#include "base/text.h"
#include "driver/doorstep.h"
#include "m68k/disasm.h"
#include "run/model.h"

namespace {

bool IsControl(byte c) { return c < 0x20 || c == 0x7F; }

// The length of the labelled text at Offset when it is a string the listing
// can give back as one quoted line: at least five characters, ended by a 0
// byte inside the image, no other label inside, and no double quote (which
// would end the quoted text early).
std::size_t StringLength(std::size_t Offset) {
  std::size_t StrSize = 0;
  for (;;) {
    std::size_t At = Offset + StrSize;
    if (At >= Buffer->Size)
      return 0;
    byte c = Buffer->File[At];
    if (IsControl(c))
      return (c == 0 && StrSize > 4) ? StrSize : 0;
    if (c == '"')
      return 0;
    if (StrSize != 0 && ListLabels.Search(static_cast<word>(At)))
      return 0;
    ++StrSize;
  }
}

// Room for a data line: a directive and a string as long as the image.
char Line[0x10000 + 16];

// A data line of Bytes bytes (its PointTo, as an instruction line's).
void AddData(std::size_t Offset, const TextWriter &w, std::size_t Bytes) {
  ListDisas.Add(TypeData, static_cast<word>(Offset), Line, w.Length(), static_cast<word>(Bytes));
}

// The line of most data bytes, "dc.b\t$XX", for each byte value, made when
// doorstep is compiled: the items of single bytes share these texts.
struct sByteLines {
  char Of[256][10];
};
constexpr sByteLines MakeByteLines() {
  sByteLines Lines{};
  for (int b = 0; b < 256; ++b) {
    const char Text[] = "dc.b\t$";
    for (int i = 0; i < 6; ++i)
      Lines.Of[b][i] = Text[i];
    Lines.Of[b][6] = HexPairs.Of[b][0];
    Lines.Of[b][7] = HexPairs.Of[b][1];
  }
  return Lines;
}
sByteLines ByteLines = MakeByteLines(); // written by no one: the items' texts are not const
constexpr std::size_t ByteLineLength = 8;
const std::uint8_t ByteLineTabs = TabsToOffsetColumn(ByteLineLength - 5); // "$XX" after "dc.b\t"

} // namespace

void ComputeFlags() {
  // Tracing: the entry points form a first-in first-out queue; Disasm appends
  // the targets it meets.
  // An entry point outside the image gives nothing, as Disasm would say at
  // once; no pointer past the image is ever formed.
  while (sListItem *Entry = ListEntryPoints.GetNext(nullptr, TypeAny)) {
    if (Entry->Offset < Buffer->Size) {
      DisasmRun(Buffer->File + Entry->Offset);
    }
    ListEntryPoints.Rm(nullptr);
  }

  // Data: every body byte that is not code.
  std::size_t i = 0;
  const byte *Flags = Buffer->Flags;
  const std::size_t End = std::size_t(Buffer->Size);
  for (;;) {
    // Most bytes of a program are code: they are passed over in one search
    // for the next flag byte that says a body byte and nothing more (a flag
    // byte holds no other bits). In a run of data the next byte is one, and
    // is taken without the search.
    if (i >= End)
      break;
    if (Flags[i] != FlagProgram) {
      const void *Body = std::memchr(Flags + i, FlagProgram, End - i);
      if (!Body)
        break;
      i = std::size_t(static_cast<const byte *>(Body) - Flags);
    }
    const word Offset = static_cast<word>(i);
    if (sListItem *Item = ListImported.Search(Offset)) {
      bool IsWord = Item->Type == TypeRAM_CALL && (Item->PointTo & 0x8000);
      std::size_t Width = IsWord ? 2 : 4;
      if (InImage(Buffer, i, Width)) {
        TextWriter w(Line);
        w.Text(IsWord ? "dc.w\t" : "dc.l\t", 5).Text(Item->Label);
        AddData(i, w, Width);
        Model.Shown.push_back({Offset, Item->Offset});
        ListImported.Rm(Item);
        i += Width;
        continue;
      }
    }
    if (FindStrings && ListLabels.Search(Offset)) {
      if (std::size_t StrSize = StringLength(i)) {
        TextWriter w(Line);
        w << "dc.b\t\"";
        (w.Text(reinterpret_cast<const char *>(Buffer->File + i), StrSize)) << "\",0";
        AddData(i, w, StrSize + 1);
        i += StrSize + 1;
        continue;
      }
    }
    ListDisas.AddShared(TypeData, Offset, ByteLines.Of[Buffer->File[i]], ByteLineLength, 1);
    ListDisas.Last->Tabs = ByteLineTabs;
    ++i;
  }
}
