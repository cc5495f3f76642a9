// The run sequence, the info file and the allocator.
#include "driver/doorstep.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "base/alloc.h"
#include "base/pages.h"
#include "base/text.h"
#include "doorsos/doorsos.h"
#include "m68k/disasm.h"

namespace {

// Allocation counters of Errmalloc.
longword TotalAllocated = 0;
int AlreadyDumped = 0;

// The failure path of the allocator: what standard error had before, the
// message, then (once) what was gathered, and the end of the run.
[[noreturn]] void OutOfMemory() {
  Err.Flush(); // what standard error had before the message, as it came
  char Line[128];
  TextWriter w(Line);
  (w << "Error allocating memory, already ").Dec(static_cast<long>(TotalAllocated));
  (w << " bytes allocated.\nAnd ").Dec(ListDisas.card()) << " Disas.\n";
  Out.Put(Line, w.Length());
  if (!AlreadyDumped) {
    AlreadyDumped = 1;
    Out << "Erreur !!!!\n";
    DumpSymboles();
  }
  ExitRun(1);
}

} // namespace

void NoteAllocated(std::size_t size) { TotalAllocated += static_cast<longword>(size); }

void *Errmalloc(std::size_t size) {
  void *Block = size ? std::malloc(size) : nullptr;
  if (!Block)
    OutOfMemory();
  NoteAllocated(size);
  return Block;
}

void *Errcalloc(std::size_t size) {
  void *Block = size ? std::calloc(1, size) : nullptr;
  if (!Block)
    OutOfMemory();
  NoteAllocated(size);
  return Block;
}

namespace {

// Clears the text console when the listing is shown on it, without writing
// to the standard streams. A listing sent to a file or a pipe leaves the
// terminal as it was.
void ClearConsole() {
  if (!isatty(STDOUT_FILENO))
    return;
  if (std::FILE *Tty = std::fopen("/dev/tty", "w")) {
    std::fputs("\033[2J\033[H", Tty);
    std::fclose(Tty);
  }
}

// "Got from .nfo : %s at $%04X\n" of a key (at most 99 characters) and an
// offset.
void EchoRecord(const char *Key, word Offset) {
  char Line[160];
  TextWriter w(Line);
  ((w << "Got from .nfo : ").Text(Key) << " at $").Hex(Offset, 4) << "\n";
  Err.Put(Line, w.Length());
}

// Takes one record of the info file: the trace's entry and stop points, the
// two options, each echoed on standard error.
void TakeRecord(const char *Key, word Offset, void *) {
  if (std::strcmp(Key, "EntryPoint") == 0)
    ListEntryPoints.Add(TypeEntryPoint, Offset, GetLabelName(Offset), 0);
  else if (std::strcmp(Key, "StopPoint") == 0)
    ListStopPoints.Add(TypeEntryPoint, Offset, GetLabelName(Offset), 0);
  else if (std::strcmp(Key, "FindStrings") == 0)
    FindStrings = 1;
  else if (std::strcmp(Key, "DumpSymbols") == 0)
    DumpSymbols = 1;
  else
    return;
  EchoRecord(Key, Offset);
}

} // namespace

void ReadInfoRecords(std::FILE *Info, void (*Take)(const char *Key, word Offset, void *Context),
                     void *Context) {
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
    Take(Key, static_cast<word>(Value), Context);
  }
}

int LoadRun(const char *VarPath, const char *InfoPath, const std::string_view *InfoText) {
  Buffer = GetFile(VarPath);
  if (!Buffer) {
    Out << "Error on file openning.\n";
    return 1;
  }
  ExpectOffsetsBelow(std::size_t(Buffer->Size));
  if (Buffer->Size >= LargeProgram)
    ExpectLongOutput();
  // The info file is open only while it is read, so that a run that ends
  // early holds no file.
  std::FILE *Info = nullptr;
  if (InfoText)
    Info = InfoText->empty() ? nullptr
                             : fmemopen(const_cast<char *>(InfoText->data()), InfoText->size(), "r");
  else if (InfoPath)
    Info = std::fopen(InfoPath, "r");
  ReadInfoRecords(Info, TakeRecord, nullptr);
  if (Info)
    std::fclose(Info);
  // The DoorsOS header: signature at 4, then the comment, main and exit
  // offsets and the calculator flags (10 to 17).
  const byte *File = Buffer->File;
  const bool Program = Buffer->Size >= 18 && std::memcmp(File + 4, "68kP", 4) == 0;
  const bool Library = Buffer->Size >= 18 && std::memcmp(File + 4, "68kL", 4) == 0;
  if (!Program && !Library) {
    Out << "Error : not a DoorsOS file.\n";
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
  return 0;
}

namespace {

enum tView { ViewListing, ViewRecords, ViewSource };

int Run(int argc, char **argv, tView View) {
  ClearConsole();
  const int Status = LoadRun(argc > 1 ? argv[1] : nullptr, argc > 2 ? argv[2] : nullptr, nullptr);
  if (Status)
    return Status;
  KeepDecodings = View != ViewListing;
  ComputeFlags();
  KeepDecodings = true;
  if (View == ViewRecords)
    PrintRecords();
  else if (View == ViewSource)
    PrintSource();
  else
    DumpSymboles();
  if (ListImported.card() != 0)
    Err << "There might have been at least one error.\n";
  return 0;
}

} // namespace

void ResetRun() {
  ResetOutput(); // the buffers leave the region before it goes
  ResetRunState();
  TotalAllocated = 0;
  AlreadyDumped = 0;
}

int RunDoorstep(int argc, char **argv) {
  // Only the exact first argument is an option, so that every other command
  // line is a run as it always was.
  if (argc > 1 && PutOptionText(argv[1]))
    return FinishOutput(0);
  // --records: the same run, written as records; the other arguments follow.
  if (argc > 1 && std::strcmp(argv[1], "--records") == 0)
    return FinishOutput(Run(argc - 1, argv + 1, ViewRecords));
  // --gas: the same run, written as a GNU as source.
  if (argc > 1 && std::strcmp(argv[1], "--gas") == 0)
    return FinishOutput(Run(argc - 1, argv + 1, ViewSource));
  if (argc > 1 && std::strcmp(argv[1], "--propose") == 0)
    return FinishOutput(RunPropose(argc - 1, argv + 1));
  return FinishOutput(Run(argc, argv, ViewListing));
}
