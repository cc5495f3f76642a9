// The DoorsOS program reader.
//
// A DoorsOS program or library starts with a bra.w to its StartBlock, the
// "68kP" or "68kL" signature and a header of offsets and flags, then the
// names of the libraries it imports from and six tables, one right after the
// other: library imports, ROM calls, RAM calls, relocations, BSS references
// and exports. The DB92 debugger block, when the program carries one, sits
// right before the main routine; a list of words ended by the tag byte closes
// the data. The reader walks all of it with one running position, turns every
// stored reference into an item named after its symbol, records labels, entry
// points and source lines, and hides the bytes of the format from the data
// listing.
//
// A file may be damaged: every read is checked against the data, and a table,
// count or block that would reach outside it stops the run with a message.
#include "doorsos/doorsos.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/output.h"
#include "base/text.h"
#include "run/model.h"
#include "run/run.h"

namespace {

// What the user is told when the file does not hold what its own header and
// tables say.
const char TablesPastEnd[] = "Error : DoorsOS tables run past the end of the file.\n";
const char ReferenceOutside[] = "Error : DoorsOS tables name a reference outside the file.\n";
const char StartBlockPastEnd[] = "Error : DoorsOS start block runs past the end of the file.\n";
const char Db92PastEnd[] = "Error : DB92 symbolic information runs past the end of the file.\n";
const char Db92BadEntry[] = "Error : DB92 symbolic information holds an entry too short for its header.\n";
const char NoTrailer[] = "Error : DoorsOS trailer table has no start word.\n";

// Header fields, as offsets from the start of the data.
constexpr std::size_t BranchDisplacementAt = 2; // extension word of the bra.w
constexpr std::size_t SignatureAt = 4;
constexpr std::size_t CommentOffsetAt = 10;
constexpr std::size_t MainOffsetAt = 12;
constexpr std::size_t ExitOffsetAt = 14;
constexpr std::size_t CalculatorsAt = 16;
constexpr std::size_t BssTableFlagAt = 20;
constexpr std::size_t ExportTableFlagAt = 22;
constexpr std::size_t LibraryCountAt = 26;
constexpr std::size_t LibraryNamesAt = 28;
constexpr std::size_t LibrarySlotSize = 10;

[[noreturn]] void Damaged(const char *Message) {
  Out.Put(Message, std::strlen(Message));
  ExitRun(1);
}

// The word at Offset; a damaged file when it is not inside the data.
word WordIn(const tBuffer *Image, std::size_t Offset, const char *Message) {
  word Value = 0;
  if (!WordAt(Image, Offset, Value))
    Damaged(Message);
  return Value;
}

// The word at the running position, which then steps over it.
word NextWord(const tBuffer *Image, std::size_t &Pos) {
  word Value = WordIn(Image, Pos, TablesPastEnd);
  Pos += 2;
  return Value;
}

// A list of reference offsets (nonzero words) up to its word 0, which is
// stepped over too, appended to the model's list of sites. Gives where it
// starts there; the list's end is the list's size.
std::uint32_t ReadRefs(const tBuffer *Image, std::size_t &Pos) {
  std::vector<word> &Sites = Model.Tables.Sites;
  const auto First = static_cast<std::uint32_t>(Sites.size());
  for (word w = NextWord(Image, Pos); w != 0; w = NextWord(Image, Pos))
    Sites.push_back(w);
  return First;
}

// The low word of the longword stored at Ref: the offset it points to.
word PointedOffset(const tBuffer *Image, word Ref) {
  return WordIn(Image, std::size_t(Ref) + 2, ReferenceOutside);
}

void Hide(tBuffer *Image, std::size_t From, std::size_t To) {
  std::fill(Image->Flags + From, Image->Flags + To, byte(0));
}

// The text of a field up to its first NUL or its end.
struct sField {
  const char *Text;
  std::size_t Length;
};

sField FieldText(const byte *Field, std::size_t Length) {
  const byte *End = std::find(Field, Field + Length, byte(0));
  return {reinterpret_cast<const char *>(Field), std::size_t(End - Field)};
}

// Room for a line that holds one name of any length a 16-bit word allows.
char Line[0x10000 + 64];

bool IsLibrary(const tBuffer *Image) {
  return InImage(Image, SignatureAt, 4) && std::memcmp(Image->File + SignatureAt, "68kL", 4) == 0;
}

// One DB92 table: entries of a displacement d to the labelled offset, a
// length word n and the name, until a word 0 in the place of d. A variable
// entry has one byte (its type on the calculator) before the name; the
// listing always declares it as a byte variable.
void ReadDb92Table(tBuffer *Image, std::size_t Start, bool Variables) {
  // n counts itself, the type byte of a variable and the name.
  const word HeaderSize = Variables ? 3 : 2;
  std::size_t E = Start;
  bool First = true;
  for (word d = WordIn(Image, E, Db92PastEnd); d != 0; d = WordIn(Image, E, Db92PastEnd)) {
    const word n = WordIn(Image, E + 2, Db92PastEnd);
    if (n < HeaderSize)
      Damaged(Db92BadEntry);
    if (!InImage(Image, E + 4, n - 2u))
      Damaged(Db92PastEnd);
    const sField Name = FieldText(Image->File + E + 2 + HeaderSize, n - HeaderSize);

    // d is signed; the labelled offset wraps like every program offset.
    const word Labelled = static_cast<word>(E + d);
    (Variables ? Model.Tables.Db92Variables : Model.Tables.Db92Labels)
        .push_back({static_cast<word>(E), static_cast<word>(n + 2u), Labelled,
                    Variables ? Image->File[E + 4] : byte(0),
                    static_cast<word>(reinterpret_cast<const byte *>(Name.Text) - Image->File),
                    static_cast<word>(Name.Length)});
    if (sListItem *Old = ListLabels.Search(Labelled))
      ListLabels.Rm(Old);
    ListLabels.Add(TypeLabel, Labelled, Name.Text, Name.Length, 0);

    const word Here = static_cast<word>(E);
    if (First) {
      ListFirst.Add(TypeTexte, Here, Variables ? "\tdbv_begin" : "\tdbl_begin", 0);
      First = false;
    }
    TextWriter w(Line);
    if (Variables)
      (w << "\t dbv_add ").Text(Name.Text, Name.Length) << ",dbv_BYTE";
    else
      (w << "\t dbl_add ").Text(Name.Text, Name.Length);
    ListFirst.Add(TypeTexte, Here, Line, w.Length(), 0);
    E += std::size_t(n) + 2;
  }
  ListFirst.Add(TypeTexte, static_cast<word>(E), Variables ? "\tdbv_end" : "\tdbl_end", 0);
  (Variables ? Model.Tables.Db92VariableTable : Model.Tables.Db92LabelTable) = {Start, E};
  Hide(Image, Start, E + 2);
}

// The DB92 debugger block right before the main routine: two displacements
// to the label and variable tables, then the mark "dinf". Without the mark
// the program carries no debugger names.
void ReadDb92(tBuffer *Image) {
  const word MainOffset = WordIn(Image, MainOffsetAt, TablesPastEnd);
  if (MainOffset < 8 || !InImage(Image, MainOffset - 4u, 4) ||
      std::memcmp(Image->File + MainOffset - 4, "dinf", 4) != 0)
    return;
  const std::size_t DinfBlock = MainOffset - 8u;
  const word VarsDisplacement = ToWord(Image->File + DinfBlock);
  const word LabsDisplacement = ToWord(Image->File + DinfBlock + 2);
  const word dbVars = static_cast<word>(DinfBlock + VarsDisplacement);
  const word dbLabs = static_cast<word>(DinfBlock + 2 + LabsDisplacement);

  Err << "Reading DB92 symbolic information.\n";
  Model.Tables.Db92 = true;
  Model.Tables.Db92Block = static_cast<word>(DinfBlock);
  ListFirst.Add(TypeTexte, MainOffset, "\tdb92_symbols", 0);
  ListFirst.Add(TypeTexte, 0, "\tinclude\tsymb.inc", 0);
  Hide(Image, DinfBlock, MainOffset);
  // A table whose offset comes out as 0 is absent.
  if (dbLabs != 0)
    ReadDb92Table(Image, dbLabs, false);
  if (dbVars != 0)
    ReadDb92Table(Image, dbVars, true);
}

// Functions imported from other DoorsOS libraries: for each library, the
// number of functions minus one, then for each function its number in the
// library and the references to it.
void ReadImports(const tBuffer *Image, std::size_t &Pos, List &Ret) {
  const word LibraryCount = WordIn(Image, LibraryCountAt, TablesPastEnd);
  if (!InImage(Image, LibraryNamesAt, LibrarySlotSize * LibraryCount))
    Damaged(TablesPastEnd);
  Pos = LibraryNamesAt + LibrarySlotSize * LibraryCount;
  for (unsigned k = 0; k < LibraryCount; ++k) {
    // A slot holds a name of up to 8 characters and its NUL; a slot filled to
    // its end gives all of its 10 characters.
    const sField LibraryName =
        FieldText(Image->File + LibraryNamesAt + LibrarySlotSize * k, LibrarySlotSize);
    Model.Tables.Libraries.push_back({static_cast<word>(LibraryNamesAt + LibrarySlotSize * k),
                                      static_cast<word>(LibraryName.Length)});
    const word NbFuncs = static_cast<word>(NextWord(Image, Pos) + 1);
    for (unsigned f = 0; f < NbFuncs; ++f) {
      const word FuncNum = NextWord(Image, Pos);
      TextWriter Label(Line);
      PutFunctionName(Label, LibraryName.Text, LibraryName.Length, FuncNum);
      const std::uint32_t First = ReadRefs(Image, Pos);
      const auto Count = static_cast<std::uint32_t>(Model.Tables.Sites.size() - First);
      for (std::uint32_t i = 0; i < Count; ++i)
        Ret.Add(TypeImported, Model.Tables.Sites[First + i], Line, Label.Length(), FuncNum);
      Model.Tables.Imports.push_back({static_cast<word>(k), FuncNum, First, Count});
    }
  }
}

// ROM calls (entries into the calculator's operating system) and RAM calls
// (addresses DoorsOS fills in for the running calculator) share one form: a
// presence word, the number of calls minus one, then each call's number and
// its references. In a RAM-call number, bits 0 to 13 are the call, bit 15
// marks references stored as words instead of longwords.
void ReadCallTable(const tBuffer *Image, std::size_t &Pos, tItemType Type, List &Ret) {
  const word Presence = NextWord(Image, Pos);
  (Type == TypeRAM_CALL ? Model.Tables.RamCallWord : Model.Tables.RomCallWord) = Presence;
  if (Presence == 0)
    return;
  const word NbCalls = static_cast<word>(NextWord(Image, Pos) + 1);
  for (unsigned c = 0; c < NbCalls; ++c) {
    const word N = NextWord(Image, Pos);
    TextWriter Label(Line);
    PutCallName(Label, Type == TypeRAM_CALL, N);
    const std::uint32_t First = ReadRefs(Image, Pos);
    const auto Count = static_cast<std::uint32_t>(Model.Tables.Sites.size() - First);
    for (std::uint32_t i = 0; i < Count; ++i)
      Ret.Add(Type, Model.Tables.Sites[First + i], Line, Label.Length(), N);
    (Type == TypeRAM_CALL ? Model.Tables.RamCalls : Model.Tables.RomCalls)
        .push_back({0, N, First, Count});
  }
}

// Relocations: longwords that hold a program offset, which the kernel turns
// into an address when the program is loaded. Every target gets a label.
void ReadRelocations(const tBuffer *Image, std::size_t &Pos, List &Ret) {
  std::vector<word> &Sites = Model.Tables.Sites;
  const std::uint32_t First = ReadRefs(Image, Pos);
  Model.Tables.Relocations.reserve(Sites.size() - First);
  for (std::uint32_t i = First; i < Sites.size(); ++i) {
    const word w = Sites[i];
    const word Target = PointedOffset(Image, w);
    const sLabelName Name = LabelName(Target);
    Ret.Add(TypeReloc, w, Name.Text, Name.Length, Target);
    Model.Tables.Relocations.push_back({w, Target});
  }
  Sites.resize(First); // the table holds them
}

// The BSS area: BssSize bytes that the kernel allocates when the program
// starts, and the longwords that hold offsets into it. The area is written
// back at the end of the listing as ds.b lines, one label per offset used.
void ReadBss(const tBuffer *Image, std::size_t &Pos, List &Ret) {
  const longword High = NextWord(Image, Pos);
  const longword BssSize = (High << 16) | NextWord(Image, Pos);
  std::vector<word> &Sites = Model.Tables.Sites;
  const std::uint32_t First = ReadRefs(Image, Pos);
  Model.Tables.Bss.reserve(Sites.size() - First);
  for (std::uint32_t i = First; i < Sites.size(); ++i) {
    const word w = Sites[i];
    const word Bss = PointedOffset(Image, w);
    TextWriter Label(Line);
    PutBssName(Label, Bss);
    Ret.Add(TypeBSS, w, Line, Label.Length(), Bss);
    Model.Tables.Bss.push_back({w, Bss});
  }
  Sites.resize(First); // the table holds them
  Model.Tables.BssSize = BssSize;
  ListFirst.Add(TypeTexte, 0xFFFF, "\tBSS", 0);

  List TmpList; // the distinct BSS offsets, sorted
  for (sListItem *Item = Ret.GetNext(nullptr, TypeBSS); Item; Item = Ret.GetNext(Item, TypeBSS))
    if (!TmpList.Search(Item->PointTo))
      TmpList.Add(TypeBSS, Item->PointTo, Item->Label, Item->PointTo);
  TmpList.SortFollowingToOffset();

  auto Space = [](longword Bytes) { // "\tds.b\t%lu"
    TextWriter w(Line);
    (w << "\tds.b\t").Dec(static_cast<long>(Bytes));
    ListFirst.Add(TypeTexte, 0xFFFF, Line, w.Length(), 0);
  };
  for (sListItem *Item = TmpList.First; Item; Item = Item->Next) {
    const longword o = Item->Offset;
    if (Item == TmpList.First)
      Space(o);
    ListFirst.Add(TypeTexte, 0xFFFF, Item->Label, 0);
    // A BssSize below the last offset used leaves no room after it.
    const longword Size = Item->Next ? Item->Next->Offset - o : (BssSize > o ? BssSize - o : 0);
    Space(Size);
  }
  TmpList.Free();
}

// Exports of a library: the offsets of its functions, numbered from 0. They
// are named like the imports of a program that uses the library under its
// variable name.
void ReadExports(const tBuffer *Image, std::size_t &Pos) {
  const word Count = NextWord(Image, Pos);
  for (unsigned k = 0; k < Count; ++k) {
    const word o = NextWord(Image, Pos);
    TextWriter w(Line); // "\txdef\t" and the name: the label from Line + 6 on
    PutFunctionName(w << "\txdef\t", Image->Name, std::strlen(Image->Name), static_cast<word>(k));
    const char *Label = Line + 6;
    ListLabels.Add(TypeLabel, o, Label, w.Length() - 6, 0);
    ListEntryPoints.Add(TypeEntryPoint, o, Label, w.Length() - 6, static_cast<word>(k));
    Model.Tables.Exports.push_back({static_cast<word>(k), o});
    ListFirst.Add(TypeTexte, 0, Line, w.Length(), 0);
  }
}

// The StartBlock, at the target of the leading bra.w, belongs to the format:
// 16 bytes in a program (and 4 more when a jmp follows them, unless the
// tables end there), 40 bytes and a word list ended by 0 in a library.
// Everything before its end is hidden, normally the header and all tables.
void HideLeadingRegion(tBuffer *Image, std::size_t TablesEnd) {
  const word BranchDisplacement = WordIn(Image, BranchDisplacementAt, StartBlockPastEnd);
  const std::size_t P = static_cast<word>(2 + BranchDisplacement);
  std::size_t HeaderEnd;
  if (IsLibrary(Image)) {
    if (!InImage(Image, P, 40))
      Damaged(StartBlockPastEnd);
    std::size_t q = P + 40;
    while (WordIn(Image, q, StartBlockPastEnd) != 0)
      q += 2;
    HeaderEnd = q + 2;
  } else {
    if (!InImage(Image, P, 16))
      Damaged(StartBlockPastEnd);
    std::size_t q = P + 16;
    if (q != TablesEnd && q < Image->Size && Image->File[q] == 0x4E) {
      if (!InImage(Image, q, 4))
        Damaged(StartBlockPastEnd);
      q += 4;
    }
    HeaderEnd = q;
  }
  Model.Tables.StartBlock = {P, HeaderEnd};
  Hide(Image, 0, HeaderEnd);
}

// The TrailerTable: a word 0, nonzero words, then the tag byte that ends the
// data. It is found from the tag back, in steps of one word.
void HideTrailer(tBuffer *Image) {
  std::size_t i = Image->Size - 1u;
  Hide(Image, i, i + 1);
  for (;;) {
    if (i < 2)
      Damaged(NoTrailer);
    i -= 2;
    const word Value = ToWord(Image->File + i);
    Hide(Image, i, i + 2);
    if (Value == 0) {
      Model.Tables.Trailer = {i, std::size_t(Image->Size)};
      return;
    }
  }
}

} // namespace

void PutFunctionName(TextWriter &w, const char *Library, std::size_t Length, word Number) {
  (w.Text(Library, Length) << "@").Hex(Number, 4);
}

void PutCallName(TextWriter &w, bool Ram, word Number) {
  if (Ram)
    (w << "_RAM_CALL_").Hex(Number & 0x3FFF, 3);
  else
    (w << "_ROM_CALL_").Hex(Number, 3);
}

void PutBssName(TextWriter &w, word Offset) { (w << "BSS").Hex(Offset, 4); }

List ReadImported(tBuffer *Image) {
  List Ret;
  sDoorsTables &Tables = Model.Tables;
  Tables.Read = true;
  Tables.Library = IsLibrary(Image);
  // The header words that the run has read already (0 where the data is
  // too short to hold them: the reader then stops at its first table).
  WordAt(Image, CommentOffsetAt, Tables.CommentOffset);
  WordAt(Image, MainOffsetAt, Tables.MainOffset);
  WordAt(Image, ExitOffsetAt, Tables.ExitOffset);
  WordAt(Image, CalculatorsAt, Tables.Calculators);
  ReadDb92(Image);

  std::size_t Pos = 0;
  ReadImports(Image, Pos, Ret);
  ReadCallTable(Image, Pos, TypeROM_CALL, Ret);
  ReadCallTable(Image, Pos, TypeRAM_CALL, Ret);
  ReadRelocations(Image, Pos, Ret);
  Tables.BssTable = WordIn(Image, BssTableFlagAt, TablesPastEnd) != 0;
  if (Tables.BssTable)
    ReadBss(Image, Pos, Ret);
  Tables.ExportTable = WordIn(Image, ExportTableFlagAt, TablesPastEnd) != 0;
  if (Tables.ExportTable)
    ReadExports(Image, Pos);
  const std::size_t TablesEnd = Pos;
  Tables.TablesEnd = TablesEnd;

  HideLeadingRegion(Image, TablesEnd);
  HideTrailer(Image);
  // At most every reference is shown by some line.
  Model.Shown.reserve(Ret.card());
  return Ret;
}
