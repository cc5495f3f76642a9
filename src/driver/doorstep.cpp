#include "driver/doorstep.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doorsos/doorsos.h"
#include "m68k/disasm.h"

// Constructed in this order, before the run starts.
List ListLabels;
List ListImported;
List ListEntryPoints;
List ListStopPoints;
List ListDisas;
List ListFirst;
tBuffer *Buffer = nullptr;
int FindStrings = 0;
int DumpSymbols = 0;

void (*ExitHook)(int Status) = nullptr;

void ExitRun(int Status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (ExitHook)
    ExitHook(Status);
  std::exit(Status);
}

namespace {

// Allocation counters of Errmalloc.
longword TotalAllocated = 0;
int AlreadyDumped = 0;

// The number of the next generated label name, and the last name made.
int Num = 0;
char Tmp[16]; // names past LFFF take five characters or more

// The echo of the info file's records on standard error, gathered in blocks:
// standard error is not buffered, and an info file may hold thousands of
// records. The allocator, the one way a run can end while the file is read,
// writes out what is pending before its own message.
char Echo[4096];
std::size_t EchoLength = 0;

void FlushEcho() {
  if (EchoLength) {
    std::fwrite(Echo, 1, EchoLength, stderr);
    EchoLength = 0;
  }
}

// "Got from .nfo : %s at $%04X\n" of a key (at most 99 characters) and an
// offset, written out.
void EchoRecord(const char *Key, word Offset) {
  char Line[160];
  std::size_t n = 0;
  auto Put = [&](const char *Text, std::size_t Count) {
    std::memcpy(Line + n, Text, Count);
    n += Count;
  };
  Put("Got from .nfo : ", 16);
  Put(Key, std::min(std::strlen(Key), sizeof Line - 32));
  Put(" at $", 5);
  n = static_cast<std::size_t>(PutHex(Line + n, Offset, 4) - Line);
  Line[n++] = '\n';
  if (EchoLength + n > sizeof Echo)
    FlushEcho();
  std::memcpy(Echo + EchoLength, Line, n);
  EchoLength += n;
}

} // namespace

void *Errmalloc(std::size_t size) {
  void *Block = size ? std::malloc(size) : nullptr;
  if (Block) {
    TotalAllocated += static_cast<longword>(size);
    return Block;
  }
  FlushEcho();
  std::printf("Error allocating memory, already %ld bytes allocated.\n",
              static_cast<long>(TotalAllocated));
  std::printf("And %d Disas.\n", ListDisas.card());
  if (!AlreadyDumped) {
    AlreadyDumped = 1;
    std::printf("Erreur !!!!\n");
    DumpSymboles();
  }
  ExitRun(1);
}

const char *GetLabelName(word pOffset) {
  if (sListItem *Label = ListLabels.Search(pOffset))
    return Label->Label;
  // "L%03X" of Num, written out.
  Tmp[0] = 'L';
  *PutHex(Tmp + 1, static_cast<unsigned>(Num), 3) = '\0';
  ListLabels.Add(TypeLabel, pOffset, Tmp, 0);
  ++Num;
  return Tmp;
}

namespace {

// Code page 437 tree drawing: branch, horizontal and vertical lines.
const char DumpTitle[] = " \xC3\xC4";
const char DumpPrefix[] = " \xB3  \xC3\xC4";

void DumpSection(const char *Title, List &Section) {
  std::printf("%s%s", DumpTitle, Title);
  Section.SortFollowingToOffset();
  Section.Print(DumpPrefix);
}

} // namespace

void DumpSymboles() {
  List Output;
  if (DumpSymbols) {
    std::printf("Dump of the program symbol table\n");
    DumpSection("Labels\n", ListLabels);
    DumpSection("Imported symboles\n", ListImported);
    DumpSection("Entry points\n", ListEntryPoints);
    DumpSection("Disassembled code\n", ListDisas);
    std::printf("\n\n");
  }
  Output.Merge(ListFirst);
  Output.Merge(ListLabels);
  Output.Merge(ListDisas);
  Output.SortFollowingToOffset();
  Output.Print("");
  Output.Free();
}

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

void AddData(std::size_t Offset, const char *Line) {
  ListDisas.Add(TypeData, static_cast<word>(Offset), Line, 0);
}

} // namespace

void ComputeFlags() {
  // Tracing: the entry points form a first-in first-out queue; Disasm appends
  // the targets it meets.
  // An entry point outside the image gives nothing, as Disasm would say at
  // once; no pointer past the image is ever formed.
  while (sListItem *Entry = ListEntryPoints.GetNext(nullptr, TypeAny)) {
    if (Entry->Offset < Buffer->Size) {
      byte *Code = Buffer->File + Entry->Offset;
      do
        Code = Disasm(Code);
      while (Code);
    }
    ListEntryPoints.Rm(nullptr);
  }

  // Data: every body byte that is not code.
  std::string Line;
  std::size_t i = 0;
  while (i < Buffer->Size) {
    if ((Buffer->Flags[i] & (FlagProgram | FlagCode)) != FlagProgram) {
      ++i;
      continue;
    }
    const word Offset = static_cast<word>(i);
    if (sListItem *Item = ListImported.Search(Offset)) {
      bool IsWord = Item->Type == TypeRAM_CALL && (Item->PointTo & 0x8000);
      std::size_t Width = IsWord ? 2 : 4;
      if (InImage(Buffer, i, Width)) {
        Line = IsWord ? "dc.w\t" : "dc.l\t";
        Line += Item->Label;
        AddData(i, Line.c_str());
        ListImported.Rm(Item);
        i += Width;
        continue;
      }
    }
    if (FindStrings && ListLabels.Search(Offset)) {
      if (std::size_t StrSize = StringLength(i)) {
        Line = "dc.b\t\"";
        Line.append(reinterpret_cast<const char *>(Buffer->File + i), StrSize);
        Line += "\",0";
        AddData(i, Line.c_str());
        i += StrSize + 1;
        continue;
      }
    }
    // "dc.b\t$%02X", written out: this is the line of most data bytes.
    char Byte[] = "dc.b\t$XX";
    PutHex(Byte + 6, Buffer->File[i], 2);
    AddData(i, Byte);
    ++i;
  }
}

namespace {

// Clears the text console, when there is one, without writing to the
// standard streams: a redirected listing carries none of it.
void ClearConsole() {
  if (std::FILE *Tty = std::fopen("/dev/tty", "w")) {
    std::fputs("\033[2J\033[H", Tty);
    std::fclose(Tty);
  }
}

// Reads the info file: records "KEY =VALUE" with a hexadecimal value.
void ReadInfoFile(const char *Path) {
  std::FILE *Info = Path ? std::fopen(Path, "r") : nullptr;
  if (!Info)
    return;
  char Key[100];
  while (!std::feof(Info)) {
    // One record is "%s =%X\n". The key is read on its own first so that a
    // key word longer than the buffer can be skipped whole instead of being
    // cut into several words.
    int KeyStart = 0;
    int KeyEnd = 0;
    if (std::fscanf(Info, " %n%99s%n", &KeyStart, Key, &KeyEnd) != 1)
      break;
    // A NUL byte inside the word (a binary file) makes it no key at all,
    // not the key that the characters before the NUL spell.
    const bool HasNul = std::strlen(Key) != static_cast<std::size_t>(KeyEnd - KeyStart);
    int Next = std::getc(Info);
    bool TooLong = Next != EOF && !std::isspace(Next);
    if (Next != EOF)
      std::ungetc(Next, Info);
    if (TooLong) {
      int Ignored = std::fscanf(Info, "%*s");
      (void)Ignored;
    }
    unsigned Value = 0;
    int Converted = std::fscanf(Info, " =%X\n", &Value);
    if (TooLong || HasNul || Converted != 1)
      continue; // a record without a readable number is left out
    const word Offset = static_cast<word>(Value);
    if (std::strcmp(Key, "EntryPoint") == 0)
      ListEntryPoints.Add(TypeEntryPoint, Offset, GetLabelName(Offset), 0);
    else if (std::strcmp(Key, "StopPoint") == 0)
      ListStopPoints.Add(TypeEntryPoint, Offset, GetLabelName(Offset), 0);
    else if (std::strcmp(Key, "FindStrings") == 0)
      FindStrings = 1;
    else if (std::strcmp(Key, "DumpSymbols") == 0)
      DumpSymbols = 1;
    else
      continue;
    EchoRecord(Key, Offset);
  }
  FlushEcho();
  std::fclose(Info);
}

} // namespace

void ResetRun() {
  for (List *l : {&ListLabels, &ListImported, &ListEntryPoints, &ListStopPoints, &ListDisas,
                  &ListFirst})
    l->Free();
  if (Buffer) {
    std::free(Buffer->File);
    std::free(Buffer->Flags);
    std::free(Buffer);
    Buffer = nullptr;
  }
  FindStrings = DumpSymbols = 0;
  TotalAllocated = 0;
  AlreadyDumped = 0;
  Num = 0;
  EchoLength = 0;
  Size = 0;
  EAType = 0;
  ItemToDelete = nullptr;
  Referenced = 0;
  Overrun = false;
}

int RunDoorstep(int argc, char **argv) {
  ClearConsole();
  Buffer = GetFile(argc > 1 ? argv[1] : nullptr);
  if (!Buffer) {
    std::printf("Error on file openning.\n");
    return 1;
  }
  ReadInfoFile(argc > 2 ? argv[2] : nullptr);

  // The DoorsOS header: signature at 4, then the comment, main and exit
  // offsets and the calculator flags (10 to 17).
  const byte *File = Buffer->File;
  const bool Program = Buffer->Size >= 18 && std::memcmp(File + 4, "68kP", 4) == 0;
  const bool Library = Buffer->Size >= 18 && std::memcmp(File + 4, "68kL", 4) == 0;
  if (!Program && !Library) {
    std::printf("Error : not a DoorsOS file.\n");
    return 1;
  }
  const word CommentOffset = ToWord(File + 10);
  const word MainOffset = ToWord(File + 12);
  const word ExitOffset = ToWord(File + 14);
  const word CalcFlags = ToWord(File + 16);
  if (Library)
    ListFirst.Add(TypeTexte, 0, "\txdef _library\n_library:", 0);
  if (CommentOffset) {
    ListLabels.Add(TypeLabel, CommentOffset, "_comment", 0);
    ListFirst.Add(TypeTexte, 0, "\txdef _comment", 0);
  }
  if (MainOffset) {
    ListLabels.Add(TypeLabel, MainOffset, "_main", 0);
    ListEntryPoints.Add(TypeEntryPoint, MainOffset, "_main", 0);
    ListFirst.Add(TypeTexte, 0, "\txdef _main", 0);
  }
  if (ExitOffset) {
    ListLabels.Add(TypeLabel, ExitOffset, "_exit", 0);
    ListEntryPoints.Add(TypeEntryPoint, ExitOffset, "_exit", 0);
    ListFirst.Add(TypeTexte, 0, "\txdef _exit", 0);
  }
  if (CalcFlags & 1)
    ListFirst.Add(TypeTexte, 0, "\txdef _ti92plus\n_ti92plus:", 0);
  if (CalcFlags & 2)
    ListFirst.Add(TypeTexte, 0, "\txdef _ti89\n_ti89:", 0);
  ListFirst.Add(TypeTexte, 0, "\n", 0);

  ListImported = ReadImported(Buffer);
  ListFirst.Add(TypeTexte, 0, "\n", 0);
  ListFirst.Add(TypeTexte, 0xFFFF, "\tend", 0);

  ComputeFlags();
  DumpSymboles();
  if (ListImported.card() != 0)
    std::fprintf(stderr, "There might have been at least one error.\n");
  return 0;
}
