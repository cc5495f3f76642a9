// The GNU as source of the program: a view of the model that a user can
// change and assemble back into the program (doorstep-gas --build turns it
// into a calculator file).
//
// The source keeps what the DoorsOS format computes from offsets as
// expressions of labels, so that it follows an edit:
//   - the header's words are labels (_comment, _main, _exit, the start
//     block) and the two displacements of the DB92 block are label
//     differences;
//   - every table of references is built by GNU as from "ds_" lines that
//     stand after each stored reference in the code ("ds_rom_call 02A" after
//     "jsr (_ROM_CALL_02A).l"): each line adds the reference's offset to its
//     table entry, in a subsection of .text of its own, and GNU as puts the
//     subsections in the order of their numbers, so that the tables come out
//     in front of the code, in the order that the file has them;
//   - relocated and BSS references are label expressions, which the linker
//     fills in (the program and the BSS area both start at address 0);
//   - a line at an even offset that needs it (an instruction, a word or a
//     longword) is aligned when bytes come before it.
// Unchanged, the source gives back the program data byte for byte.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/output.h"
#include "base/text.h"
#include "lists/pool.h"
#include "doorsos/doorsos.h"
#include "driver/doorstep.h"
#include "m68k/decode.h"
#include "m68k/gas.h"
#include "run/model.h"

namespace {

// The subsections of .text, in the order of the program data (the macros
// below name them by number):
//   1          the header words up to the library count
//   2          the number of libraries
//   3          their name slots
//   1000000    library k's function count at (k+1) * 1000000, its entries
//              after it, two subsections each (the number and the
//              references, then the end word)
//   600000000  the ROM-call table's head, its entries from 600000002
//   700000000  the RAM-call table's head, its entries from 700000002
//   800000000  the relocations, then their end word
//   810000000  the BSS table: its size, its references, its end word
//   820000000  the export table: its count, its offsets
constexpr long SubGap = 890000000;     // bytes between the tables and the start block
constexpr long SubBody = 900000000;    // the start block and the program

// The calculator file's header fields: records of a section that the build
// reads back (a key ended by 0, a length byte, the value).
const char FileMacros[] = R"(| The calculator file's header fields, for doorstep-gas --build.
	.macro	ds_file key, text
	.pushsection .doorstep.file,"",@progbits
	.asciz	"\key"
	.byte	9f-8f
8:	.ascii	"\text"
9:
	.popsection
	.endm
	.macro	ds_file_byte key, value
	.pushsection .doorstep.file,"",@progbits
	.asciz	"\key"
	.byte	1,\value
	.popsection
	.endm

)";

// The macros of the tables. Each entry of a table has two subsections: its
// number word and its references, then its end word 0, written when the
// entry is first named, so that the end comes after every reference that
// later lines add. The counts are written last (ds_tables), or are label
// differences in a section that the linker script discards.
const char Macros[] = R"(| ---- How the DoorsOS tables are built (keep these lines as they are)
	.set	__ds_nlib,0
	.set	__ds_nrom,0
	.set	__ds_nram,0
	.set	__ds_romword,0
	.set	__ds_ramword,0


	.macro	ds_site sub, site
	__ds_s\@ = \site
	.pushsection .text, \sub
	.word	__ds_s\@
	.popsection
	.endm
	.macro	ds_entry sub, number
	.pushsection .text, \sub
	.word	\number
	.popsection
	.pushsection .text, \sub+1
	.word	0
	.popsection
	.endm

| ds_library NAME[,"SLOT"]: the next library that functions are imported from.
	.macro	ds_library name, slot
	.set	__ds_lib_\name,__ds_nlib
	.set	__ds_libn_\name,0
	.set	__ds_nlib,__ds_nlib+1
	.pushsection .text, 3
9:	.ifb	\slot
	.ascii	"\name"
	.else
	.ascii	"\slot"
	.endif
	.fill	10-(.-9b),1,0
	.popsection
	.pushsection .doorstep.count, 2*__ds_lib_\name
__ds_libc_\name:
	.popsection
	.pushsection .doorstep.count, 2*__ds_lib_\name+1
__ds_libe_\name:
	.popsection
	.pushsection .text, 1000000+__ds_lib_\name*1000000
	.word	__ds_libe_\name-__ds_libc_\name-1
	.popsection
	.endm

| ds_import LIBRARY,NNNN[,SITE]: a reference to function NNNN (4 hex digits)
| of a library, stored at SITE (by default the last 4 bytes before it).
	.macro	ds_import lib, num, site=.-4
	ds_import_entry \lib,\num
	ds_site 1000002+__ds_lib_\lib*1000000+2*__ds_imp_\lib\()_\num, \site
	.endm
	.macro	ds_import_entry lib, num
	.ifndef	__ds_imp_\lib\()_\num
	.set	__ds_imp_\lib\()_\num,__ds_libn_\lib
	.set	__ds_libn_\lib,__ds_libn_\lib+1
	ds_entry 1000002+__ds_lib_\lib*1000000+2*__ds_imp_\lib\()_\num, 0x\num
	.pushsection .doorstep.count, 2*__ds_lib_\lib
	.byte	0
	.popsection
	.endif
	.endm

| ds_rom_call NNN[,SITE]: a reference to ROM call NNN (the hex digits of its
| name _ROM_CALL_NNN, which is 0 unless set).
	.macro	ds_rom_call num, site=.-4
	ds_rom_entry \num
	ds_site 600000002+2*__ds_rom_\num, \site
	.endm
	.macro	ds_rom_entry num
	.ifndef	__ds_rom_\num
	.set	__ds_rom_\num,__ds_nrom
	.set	__ds_nrom,__ds_nrom+1
	ds_entry 600000002+2*__ds_rom_\num, 0x\num
	.endif
	.ifndef	_ROM_CALL_\num
	.set	_ROM_CALL_\num,0
	.endif
	.endm

| ds_ram_call 0xWORD[,SITE]: a reference to a RAM call; WORD is the table's
| number word: bits 0-13 the call, bit 15 set for references stored as words
| (their SITE is then .-2).
	.macro	ds_ram_call word, site=.-4
	ds_ram_entry \word
	ds_site 700000002+2*__ds_ram_\word, \site
	.endm
	.macro	ds_ram_entry word
	.ifndef	__ds_ram_\word
	.set	__ds_ram_\word,__ds_nram
	.set	__ds_nram,__ds_nram+1
	ds_entry 700000002+2*__ds_ram_\word, \word
	.endif
	.endm

| ds_reloc [SITE]: a longword that holds a program address (a label).
	.macro	ds_reloc site=.-4
	ds_site 800000000, \site
	.endm
	.macro	ds_relocations
	.pushsection .text, 800000001
	.word	0
	.popsection
	.endm

| ds_bss [SITE]: a longword that holds an address in the BSS area.
	.macro	ds_bss site=.-4
	ds_site 810000001, \site
	.endm
	.macro	ds_bss_table size
	.pushsection .text, 810000000
	.long	\size
	.popsection
	.pushsection .text, 810000002
	.word	0
	.popsection
	.endm

| ds_export LABEL: the next function that a library exports.
	.macro	ds_exports
	.pushsection .doorstep.count, 1000000
__ds_exportc:
	.popsection
	.pushsection .doorstep.count, 1000001
__ds_exporte:
	.popsection
	.pushsection .text, 820000000
	.word	__ds_exporte-__ds_exportc
	.popsection
	.endm
	.macro	ds_export label
	.pushsection .text, 820000001
	.word	"\label"
	.popsection
	.pushsection .doorstep.count, 1000000
	.byte	0
	.popsection
	.endm

| The counts of the tables, once every reference is known: keep it last.
	.macro	ds_tables
	.pushsection .text, 2
	.word	__ds_nlib
	.popsection
	.pushsection .text, 600000000
	.if	__ds_romword + __ds_nrom
	.word	__ds_romword + (__ds_romword == 0)
	.word	__ds_nrom-1
	.else
	.word	0
	.endif
	.popsection
	.pushsection .text, 700000000
	.if	__ds_ramword + __ds_nram
	.word	__ds_ramword + (__ds_ramword == 0)
	.word	__ds_nram-1
	.else
	.word	0
	.endif
	.popsection
	.endm
)";

// A file whose tables do not have the form that the macros build: the same
// lines, which then build nothing; its header and tables are written as
// they stand.
const char FrozenMacros[] = R"(| ---- The header and the tables of this file are written as they stand (their
| layout is not the one that the ds_ lines build): the ds_ lines build nothing.
	.macro	ds_import lib, num, site
	.endm
	.macro	ds_rom_call num, site
	.endm
	.macro	ds_ram_call word, site
	.endm
	.macro	ds_reloc site
	.endm
	.macro	ds_bss site
	.endm
	.macro	ds_tables
	.endm
)";

// ----------------------------------------------------------------- output

// The source is written through one buffer, handed to standard output in
// large pieces.
struct sSource {
  // Room that nothing clears first: every byte of it is written before it
  // is handed on.
  std::unique_ptr<char[]> Buffer{new char[1 << 17]};
  std::size_t Size = 1 << 17;
  std::size_t Used = 0;

  void Flush() {
    Out.Put(Buffer.get(), Used);
    Used = 0;
  }
  void Spill() {
    if (Used >= (1 << 16))
      Flush();
  }
  void Grow(std::size_t n) {
    const std::size_t NewSize = 2 * (Used + n);
    std::unique_ptr<char[]> Larger(new char[NewSize]);
    std::memcpy(Larger.get(), Buffer.get(), Used);
    Buffer = std::move(Larger);
    Size = NewSize;
  }
  // Room for n more bytes, to be written at once.
  [[gnu::always_inline]] char *Room(std::size_t n) {
    if (n > Size - Used)
      Grow(n);
    char *To = Buffer.get() + Used;
    Used += n;
    return To;
  }
  [[gnu::always_inline]] void Append(const char *Text, std::size_t n) {
    std::memcpy(Room(n), Text, n);
  }
  sSource &operator<<(std::string_view t) {
    Append(t.data(), t.size());
    return *this;
  }
  // A text whose length is known here: a few moves, no call.
  template <std::size_t N> [[gnu::always_inline]] sSource &operator<<(const char (&Literal)[N]) {
    std::memcpy(Room(N - 1), Literal, N - 1);
    return *this;
  }
  [[gnu::always_inline]] sSource &operator<<(char c) {
    *Room(1) = c;
    return *this;
  }
  // "%d" up to 9, "0x%X" past it; negative values with a minus sign.
  sSource &Number(long v) {
    char Room[24];
    TextWriter w(Room);
    if (v < 0) {
      w.Char('-');
      v = -v;
    }
    if (v <= 9)
      w.Dec(v);
    else
      (w << "0x").Hex(static_cast<unsigned long>(v));
    Append(Room, w.Length());
    return *this;
  }
  sSource &Dec(long v) {
    char Room[24];
    TextWriter w(Room);
    w.Dec(v);
    Append(Room, w.Length());
    return *this;
  }
  sSource &Hex(unsigned long v, int Digits) {
    char Room[24];
    TextWriter w(Room);
    w.Hex(v, Digits);
    Append(Room, w.Length());
    return *this;
  }
  // "| $XXXX" after the statement.
  sSource &At(word Offset) {
    char *To = Room(9);
    std::memcpy(To, "\t\t| $", 5);
    std::memcpy(To + 5, HexPairs.Of[Offset >> 8], 2);
    std::memcpy(To + 7, HexPairs.Of[Offset & 0xFF], 2);
    return *this;
  }
};

// A string of bytes for GNU as: printable characters as they are, the quote
// and the backslash escaped, the others in octal.
template <typename tOut> void PutQuoted(tOut &s, const byte *Bytes, std::size_t n) {
  s << '"';
  std::size_t i = 0;
  while (i < n) {
    std::size_t Plain = i;
    while (Plain < n && Bytes[Plain] >= 0x20 && Bytes[Plain] < 0x7F && Bytes[Plain] != '"' &&
           Bytes[Plain] != '\\')
      ++Plain;
    s << std::string_view(reinterpret_cast<const char *>(Bytes + i), Plain - i);
    if (Plain == n)
      break;
    const byte c = Bytes[Plain];
    if (c == '"' || c == '\\') {
      s << '\\' << static_cast<char>(c);
    } else {
      const char Octal[4] = {'\\', static_cast<char>('0' + (c >> 6)),
                             static_cast<char>('0' + ((c >> 3) & 7)),
                             static_cast<char>('0' + (c & 7))};
      s << std::string_view(Octal, 4);
    }
    i = Plain + 1;
  }
  s << '"';
}

// ------------------------------------------------------------------ names

// Register names of GNU as for the m68k family: a symbol spelt like one must
// be quoted, since the "%" before a register is optional.
const char *const Registers[] = {
    "sp",    "fp",    "pc",    "zpc",    "sr",     "ccr",   "usp",   "isp",   "msp",  "ssp",
    "vbr",   "sfc",   "dfc",   "cacr",   "caar",   "tc",    "srp",   "crp",   "urp",  "psr",
    "pcsr",  "val",   "scc",   "ac",     "bad",    "bac",   "fpcr",  "fpsr",  "fpiar", "fpc",
    "fps",   "fpi",   "acc",   "macsr",  "mask",   "itt0",  "itt1",  "dtt0",  "dtt1", "mmusr",
    "tt0",   "tt1",   "acc0",  "acc1",   "acc2",   "acc3",  "accext01", "accext23", "rombar",
    "rambar", "mbar", "cac",   "mbb",    "asid",   "pcr",   "narg"};

bool IsRegisterName(const char *Name, std::size_t n) {
  if (n < 2 || n > 8)
    return false;
  // Every register name starts with one of these letters.
  const char First = (Name[0] >= 'A' && Name[0] <= 'Z') ? static_cast<char>(Name[0] - 'A' + 'a')
                                                          : Name[0];
  if (!std::strchr("abcdfimnprstuvz", First))
    return false;
  char Low[9];
  for (std::size_t i = 0; i < n; ++i)
    Low[i] = (Name[i] >= 'A' && Name[i] <= 'Z') ? static_cast<char>(Name[i] - 'A' + 'a') : Name[i];
  Low[n] = '\0';
  // d0-d7, a0-a7, fp0-fp7, za0-za7, zd0-zd7, bad0-bad7, bac0-bac7
  const char Last = Low[n - 1];
  if (Last >= '0' && Last <= '7') {
    const std::string_view Head(Low, n - 1);
    if (Head == "d" || Head == "a" || Head == "fp" || Head == "za" || Head == "zd" ||
        Head == "bad" || Head == "bac")
      return true;
  }
  for (const char *r : Registers)
    if (r[0] == Low[0] && std::strcmp(r, Low) == 0)
      return true;
  return false;
}

// The characters of a plain symbol: 1 may start one, 2 may follow.
struct sSymbolChars {
  byte Of[256];
};
constexpr sSymbolChars MakeSymbolChars() {
  sSymbolChars t{};
  for (int c = 0; c < 256; ++c) {
    const bool Letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
    t.Of[c] = Letter ? 3 : ((c >= '0' && c <= '9') || c == '$') ? 2 : 0;
  }
  return t;
}
constexpr sSymbolChars SymbolChars = MakeSymbolChars();

bool IsPlainSymbol(const char *Name, std::size_t n) {
  if (n == 0 || !(SymbolChars.Of[static_cast<byte>(Name[0])] & 1))
    return false;
  bool Underscore = Name[0] == '_';
  for (std::size_t i = 1; i < n; ++i) {
    if (!SymbolChars.Of[static_cast<byte>(Name[i])])
      return false;
    Underscore = Underscore || Name[i] == '_';
  }
  // No register name has an underscore.
  return Underscore || !IsRegisterName(Name, n);
}

// A std::string that takes the source's operators.
struct sText {
  std::string &Text;
  sText &operator<<(std::string_view t) {
    Text.append(t);
    return *this;
  }
  sText &operator<<(char c) {
    Text.push_back(c);
    return *this;
  }
};

// A name as GNU as reads it: plain, or quoted.
template <typename tOut> void PutName(tOut &s, std::string_view Name) {
  if (IsPlainSymbol(Name.data(), Name.size()))
    s << Name;
  else
    PutQuoted(s, reinterpret_cast<const byte *>(Name.data()), Name.size());
}
// The same, appended to a string.
void SpellInto(std::string &To, std::string_view Name) {
  sText t{To};
  PutName(t, Name);
}

// ---------------------------------------------------------------- the view

// A stored reference, one of a table's: the site, the table and the entry.
struct sOccurrence {
  word Site;
  tTable Table;
  std::uint32_t Entry;
};

struct sView {
  long NbInstructions = 0, NbWords = 0; // instruction lines, and those written as words
  std::string Scratch[2], Expression;    // texts of one line, used again
  // Targets of PC-relative operands that reach round 64 KB: a symbol each,
  // set at the end to its label and the 64 KB.
  std::vector<std::string> RoundTargets;
  const tBuffer *Image = nullptr;
  const sDoorsTables *T = nullptr;
  std::size_t Size = 0;
  bool Editable = false;
  std::size_t BodyFrom = 0; // where the walk starts: the start block, or 0
  std::size_t HeaderEnd = 0;

  // The lines (the first at each offset), the labels by offset, the
  // references by site and the line that shows each.
  // The tables by offset come from the pools (TakeZeroed).
  std::uint32_t *LabelFirst = nullptr; // index into Labels, by offset (NbOffsets + 1)
  std::vector<const sListItem *> Labels;
  std::vector<byte> Defines; // by index into Labels: the label that defines its name
  std::vector<byte> Plain;   // ... and whether that name needs no quotes
  // Index into Sites, by site (NbOffsets + 1). Every reference is a word of
  // the tables, so there are fewer than 32,768 of them.
  std::uint16_t *SiteFirst = nullptr;
  std::vector<sOccurrence> Sites;
  byte *Shown = nullptr;                 // by site: a line shows it by name (NbOffsets)
  byte *Event = nullptr;                 // by offset: something starts there (NbOffsets + 1)
  // The offset at which each name is defined (its first label).
  // Names spelt like the generated ones ("L%03X") by their number, the
  // others by their text.
  std::vector<std::int32_t> DefinedNumber;
  std::unordered_map<std::string_view, word> Defined;
  // Extra labels of the header: _comment, _main, _exit where the lists have
  // none of that name.
  std::vector<std::pair<word, std::string_view>> Extra;
  // The value of each absolute symbol of a call (its first reference's).
  // By table (imports, ROM calls, RAM calls), by entry: the entry whose
  // name is the same and comes first, and the value of that name's symbol.
  std::vector<std::uint32_t> Canonical[3];
  mutable std::vector<std::string> Spelling[3]; // by entry: its name as GNU as reads it, once made
  std::vector<long> Value[3];
  std::vector<byte> HasValue[3];
  std::vector<std::string> LibraryAlias;
  // The DB92 pieces by offset: 1 the block, 2 a label entry, 3 a variable
  // entry, 4 an end word; their index in their table.
  struct sDb92Piece {
    word Offset;
    byte Kind;
    std::uint32_t Index;
  };
  std::vector<sDb92Piece> Db92; // by offset
  // The BSS offset of each BSS name, and whether the area's size is a label.
  bool BssSizeIsLabel = false;
  // Entries whose references are not in the order of the program: their
  // sites are written as numbers with the entry (they then stay where they
  // are when the program changes). By table, by entry.
  std::vector<byte> Frozen[5];
};

bool IsFrozen(const sView &v, const sOccurrence &o) {
  const std::vector<byte> &f = v.Frozen[o.Table];
  return (o.Table == TableReloc || o.Table == TableBss) ? !f.empty() && f[0]
                                                         : o.Entry < f.size() && f[o.Entry];
}

constexpr byte EventLine = 1, EventLabel = 2, EventSite = 4, EventDb92 = 8;

longword Stored(const sView &v, std::size_t Site, int Width) {
  longword x = 0;
  for (int i = 0; i < Width; ++i)
    x = (x << 8) | (Site + std::size_t(i) < v.Size ? v.Image->File[Site + std::size_t(i)] : 0);
  return x;
}

int SiteWidth(const sView &v, const sOccurrence &o) {
  return o.Table == TableRamCall && (v.T->RamCalls[o.Entry].Number & 0x8000) ? 2 : 4;
}

// The number of a name spelt as doorstep makes new label names, "L" and the
// number in at least three upper-case hexadecimal digits; -1 for any other.
long GeneratedNumber(std::string_view Name) {
  if (Name.size() < 4 || Name.size() > 7 || Name[0] != 'L' || (Name.size() > 4 && Name[1] == '0'))
    return -1;
  long n = 0;
  for (std::size_t i = 1; i < Name.size(); ++i) {
    const char c = Name[i];
    if (c >= '0' && c <= '9')
      n = n * 16 + (c - '0');
    else if (c >= 'A' && c <= 'F')
      n = n * 16 + (c - 'A' + 10);
    else
      return -1;
  }
  return n;
}

// Defines Name at Offset unless it is defined already; true when it was not.
bool Define(sView &v, std::string_view Name, word Offset) {
  const long n = GeneratedNumber(Name);
  if (n < 0)
    return v.Defined.emplace(Name, Offset).second;
  if (std::size_t(n) >= v.DefinedNumber.size())
    v.DefinedNumber.resize(std::size_t(n) + 1024, -1);
  if (v.DefinedNumber[std::size_t(n)] >= 0)
    return false;
  v.DefinedNumber[std::size_t(n)] = Offset;
  return true;
}

bool IsDefinedAt(const sView &v, std::string_view Name, word Offset) {
  const long n = GeneratedNumber(Name);
  if (n >= 0)
    return std::size_t(n) < v.DefinedNumber.size() && v.DefinedNumber[std::size_t(n)] == Offset;
  const auto i = v.Defined.find(Name);
  return i != v.Defined.end() && i->second == Offset;
}

// A label's name, and whether GNU as reads it without quotes.
struct sLabel {
  std::string_view Name;
  bool Plain;
  bool empty() const { return Name.empty(); }
};

// The first label at Offset that the source defines there, or none.
sLabel LabelHere(const sView &v, word Offset) {
  for (std::uint32_t i = v.LabelFirst[Offset]; i < v.LabelFirst[Offset + 1u]; ++i) {
    const sListItem *l = v.Labels[i];
    if (v.Defines[i])
      return {std::string_view(l->Label, l->Length), v.Plain[i] != 0};
  }
  for (const auto &[Offset2, Name] : v.Extra)
    if (Offset2 == Offset)
      return {Name, true};
  return {{}, true};
}

template <typename tOut> void PutLabelName(tOut &s, const sLabel &l) {
  if (l.Plain)
    s << l.Name;
  else
    PutQuoted(s, reinterpret_cast<const byte *>(l.Name.data()), l.Name.size());
}

// Calls Put with each label that the source defines at Offset, in order: the
// lists' labels, then the header's own.
template <typename tPut> void ForEachLabelAt(const sView &v, std::size_t Offset, tPut Put) {
  for (std::uint32_t i = v.LabelFirst[Offset]; i < v.LabelFirst[Offset + 1]; ++i)
    if (v.Defines[i])
      Put(sLabel{std::string_view(v.Labels[i]->Label, v.Labels[i]->Length), v.Plain[i] != 0});
  for (const auto &[At, Name] : v.Extra)
    if (At == Offset)
      Put(sLabel{Name, true});
}

// The name of a call: "LIBRARY@%04X", "_ROM_CALL_%03X", "_RAM_CALL_%03X".
std::string_view CallName(const sView &v, tTable Table, std::uint32_t Entry, char (&Room)[32]) {
  TextWriter w(Room);
  const sDoorsTables &t = *v.T;
  if (Table == TableImport) {
    const sCall &c = t.Imports[Entry];
    const sLibrary &l = t.Libraries[c.Library];
    PutFunctionName(w, reinterpret_cast<const char *>(v.Image->File + l.Slot), l.NameLength,
                    c.Number);
  } else {
    PutCallName(w, Table == TableRamCall,
                (Table == TableRamCall ? t.RamCalls : t.RomCalls)[Entry].Number);
  }
  return {Room, w.Length()};
}

// The expression that gives a reference's stored value: its name, with the
// difference when the file stores another value; false when there is none.
bool ReferenceExpression(const sView &v, const sOccurrence &o, std::string &Expression) {
  Expression.clear();
  const int Width = SiteWidth(v, o);
  const longword Want = Stored(v, o.Site, Width);
  long Value = 0;
  switch (o.Table) {
  case TableImport:
  case TableRomCall:
  case TableRamCall: {
    const std::uint32_t c = v.Canonical[o.Table][o.Entry];
    if (!v.HasValue[o.Table][c])
      return false;
    std::string &Spelt = v.Spelling[o.Table][o.Entry];
    if (Spelt.empty()) {
      char Room[32];
      // ROM and RAM calls are plain names, a library function's has an "@".
      const std::string_view n = CallName(v, o.Table, o.Entry, Room);
      if (o.Table == TableImport)
        SpellInto(Spelt, n);
      else
        Spelt.assign(n);
    }
    Expression.append(Spelt);
    Value = v.Value[o.Table][c];
    break;
  }
  case TableReloc: {
    const word Target = v.T->Relocations[o.Entry].Entry;
    const sLabel l = LabelHere(v, Target);
    if (l.empty())
      return false;
    sText t{Expression};
    PutLabelName(t, l);
    Value = Target;
    break;
  }
  case TableBss: {
    char Room[16];
    TextWriter w(Room);
    PutBssName(w, v.T->Bss[o.Entry].Entry);
    Expression.append(Room, w.Length());
    Value = v.T->Bss[o.Entry].Entry;
    break;
  }
  }
  long Diff;
  if (Width == 2)
    Diff = static_cast<std::int16_t>(Want) - Value;
  else
    Diff = static_cast<std::int32_t>(Want - static_cast<longword>(Value));
  if (Diff != 0) {
    char Room[24];
    TextWriter w(Room);
    if (Diff > 0)
      w.Char('+');
    w.Dec(Diff);
    Expression.append(Room, w.Length());
  }
  return true;
}

// The ds_ line of a reference, with its site: "." and less what follows it.
// How a ds_ line names its site: where the source is less Back bytes, the
// offset as a number, or the site's own label (__ds_site_XXXX).
enum tSiteForm { SiteBack, SiteNumber, SiteLabel };

void PutSiteLabel(sSource &s, word Site) {
  s << "__ds_site_";
  s.Hex(Site, 4);
}

void PutSiteLine(sSource &s, const sView &v, const sOccurrence &o, long Back, tSiteForm Form) {
  const bool Number = Form != SiteBack;
  s << '\t';
  switch (o.Table) {
  case TableImport: {
    const sCall &c = v.T->Imports[o.Entry];
    s << "ds_import\t" << v.LibraryAlias[c.Library] << ',';
    s.Hex(c.Number, 4);
    break;
  }
  case TableRomCall:
    s << "ds_rom_call\t";
    s.Hex(v.T->RomCalls[o.Entry].Number, 3);
    break;
  case TableRamCall:
    s << "ds_ram_call\t0x";
    s.Hex(v.T->RamCalls[o.Entry].Number, 4);
    break;
  case TableReloc:
    s << "ds_reloc";
    break;
  case TableBss:
    s << "ds_bss";
    break;
  }
  const bool Default = !Number && Back == SiteWidth(v, o) && SiteWidth(v, o) == 4;
  if (Default)
    return void(s << '\n');
  if (o.Table == TableImport || o.Table == TableRomCall || o.Table == TableRamCall)
    s << ',';
  else
    s << '\t';
  if (Form == SiteLabel) {
    PutSiteLabel(s, o.Site);
  } else if (Number) {
    s.Number(o.Site);
  } else if (Back == 0) {
    s << '.';
  } else {
    s << ".-";
    s.Dec(Back);
  }
  s << '\n';
}

// ------------------------------------------------------------ the analysis

void Gather(sView &v) {
  v.Image = Buffer;
  v.T = &Model.Tables;
  v.Size = Buffer->Size;
  const sDoorsTables &t = *v.T;

  v.Event = static_cast<byte *>(TakeZeroed(NbOffsets + 1));
  for (const sListItem *p = ListDisas.First; p; p = p->Next)
    if (p->Type == TypeDisas || p->Type == TypeData)
      v.Event[p->Offset] |= EventLine;

  // Labels by offset, in list order (a counting sort).
  v.LabelFirst = static_cast<std::uint32_t *>(TakeZeroed((NbOffsets + 1) * sizeof(std::uint32_t)));
  std::size_t NbLabels = 0;
  for (const sListItem *p = ListLabels.First; p; p = p->Next)
    if (p->Type == TypeLabel) {
      ++v.LabelFirst[p->Offset + 1u];
      ++NbLabels;
    }
  for (std::size_t o = 0; o < NbOffsets; ++o)
    v.LabelFirst[o + 1] += v.LabelFirst[o];
  v.Labels.assign(NbLabels, nullptr);
  // Each offset's first index moves on as its labels are placed, and is then
  // put back from the one before.
  for (const sListItem *p = ListLabels.First; p; p = p->Next)
    if (p->Type == TypeLabel)
      v.Labels[v.LabelFirst[p->Offset]++] = p;
  for (std::size_t o = NbOffsets; o > 0; --o)
    v.LabelFirst[o] = v.LabelFirst[o - 1];
  v.LabelFirst[0] = 0;
  // Each name is defined where it comes first, by offset.
  v.DefinedNumber.assign(NbLabels + 1024, -1);
  v.Defines.assign(NbLabels, 0);
  for (std::size_t i = 0; i < NbLabels; ++i) { // in the order of their offsets
    const sListItem *l = v.Labels[i];
    if (l->Label && l->Length)
      v.Defines[i] = Define(v, std::string_view(l->Label, l->Length), l->Offset);
  }
  v.Plain.assign(NbLabels, 0);
  for (std::size_t i = 0; i < NbLabels; ++i)
    if (v.Defines[i]) {
      const std::string_view Name(v.Labels[i]->Label, v.Labels[i]->Length);
      // A name that doorstep made ("L%03X") needs no look.
      v.Plain[i] = GeneratedNumber(Name) >= 0 || IsPlainSymbol(Name.data(), Name.size());
    }
  // The labels that the header names are always there.
  auto Header = [&v](word Offset, std::string_view Name) {
    if (Define(v, Name, Offset))
      v.Extra.push_back({Offset, Name});
  };
  if (t.Library)
    Header(0, "_library");
  if (t.CommentOffset)
    Header(t.CommentOffset, "_comment");
  if (t.MainOffset)
    Header(t.MainOffset, "_main");
  if (t.ExitOffset)
    Header(t.ExitOffset, "_exit");
  if (t.Calculators & 1)
    Header(0, "_ti92plus");
  if (t.Calculators & 2)
    Header(0, "_ti89");
  for (const sListItem *l : v.Labels)
    v.Event[l->Offset] |= EventLabel;
  for (const auto &e : v.Extra)
    v.Event[e.first] |= EventLabel;

  // The references, by site, in table order.
  std::vector<sOccurrence> All;
  auto Calls = [&](const std::vector<sCall> &Entries, tTable Table) {
    for (std::size_t e = 0; e < Entries.size(); ++e)
      for (std::uint32_t k = 0; k < Entries[e].NbSites; ++k)
        All.push_back({t.Sites[Entries[e].FirstSite + k], Table, static_cast<std::uint32_t>(e)});
  };
  Calls(t.Imports, TableImport);
  Calls(t.RomCalls, TableRomCall);
  Calls(t.RamCalls, TableRamCall);
  for (std::size_t e = 0; e < t.Relocations.size(); ++e)
    All.push_back({t.Relocations[e].Site, TableReloc, static_cast<std::uint32_t>(e)});
  for (std::size_t e = 0; e < t.Bss.size(); ++e)
    All.push_back({t.Bss[e].Site, TableBss, static_cast<std::uint32_t>(e)});
  v.SiteFirst = static_cast<std::uint16_t *>(TakeZeroed((NbOffsets + 1) * sizeof(std::uint16_t)));
  for (const sOccurrence &o : All)
    ++v.SiteFirst[o.Site + 1u];
  for (std::size_t o = 0; o < NbOffsets; ++o)
    v.SiteFirst[o + 1] += v.SiteFirst[o];
  v.Sites.resize(All.size());
  for (const sOccurrence &o : All)
    v.Sites[v.SiteFirst[o.Site]++] = o;
  for (std::size_t o = NbOffsets; o > 0; --o)
    v.SiteFirst[o] = v.SiteFirst[o - 1];
  v.SiteFirst[0] = 0;
  v.Shown = static_cast<byte *>(TakeZeroed(NbOffsets));
  for (const sShownReference &r : Model.Shown)
    v.Shown[r.Site] = 1;

  // The calls' symbols: one for each name, its value the one that the file
  // stores at the first reference to it.
  const std::vector<sCall> *Calls3[3] = {&t.Imports, &t.RomCalls, &t.RamCalls};
  std::vector<std::uint32_t> LibraryCanonical(t.Libraries.size());
  for (std::size_t k = 0; k < t.Libraries.size(); ++k) {
    LibraryCanonical[k] = static_cast<std::uint32_t>(k);
    const sLibrary &a = t.Libraries[k];
    for (std::size_t j = 0; j < k; ++j) {
      const sLibrary &b = t.Libraries[j];
      if (a.NameLength == b.NameLength &&
          std::memcmp(v.Image->File + a.Slot, v.Image->File + b.Slot, a.NameLength) == 0) {
        LibraryCanonical[k] = LibraryCanonical[j];
        break;
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    const std::vector<sCall> &Entries = *Calls3[k];
    const tTable Table = static_cast<tTable>(k);
    std::vector<std::uint32_t> &Canonical = v.Canonical[k];
    Canonical.resize(Entries.size());
    // Entries sorted by the number that makes their name (for an import,
    // with its library's, libraries of the same name counting as one), the
    // first of each name in table order first.
    std::vector<std::uint64_t> Keys(Entries.size());
    for (std::uint32_t e = 0; e < Keys.size(); ++e) {
      std::uint64_t Key = Entries[e].Number;
      if (Table == TableImport)
        Key = std::uint64_t(LibraryCanonical[Entries[e].Library]) << 16 | Key;
      else if (Table == TableRamCall)
        Key &= 0x3FFF;
      Keys[e] = Key << 32 | e;
    }
    std::sort(Keys.begin(), Keys.end());
    for (std::size_t i = 0; i < Keys.size(); ++i) {
      const auto e = static_cast<std::uint32_t>(Keys[i]);
      Canonical[e] = i && (Keys[i] >> 32) == (Keys[i - 1] >> 32)
                         ? Canonical[static_cast<std::uint32_t>(Keys[i - 1])]
                         : e;
    }
    v.Spelling[k].resize(Entries.size());
    v.Value[k].assign(Entries.size(), 0);
    v.HasValue[k].assign(Entries.size(), 0);
    for (std::size_t e = 0; e < Entries.size(); ++e) {
      const std::uint32_t c = Canonical[e];
      if (!Entries[e].NbSites || v.HasValue[k][c])
        continue;
      const word Site = t.Sites[Entries[e].FirstSite];
      const bool Word = Table == TableRamCall && (Entries[e].Number & 0x8000);
      const longword x = Stored(v, Site, Word ? 2 : 4);
      v.Value[k][c] = Word ? static_cast<std::int16_t>(x) : static_cast<std::int32_t>(x);
      v.HasValue[k][c] = 1;
    }
  }

  // The DB92 pieces, by offset (the last one given at an offset counts).
  if (t.Db92) {
    auto Add = [&v](std::size_t Offset, byte Kind, std::size_t Index) {
      v.Db92.push_back({static_cast<word>(Offset), Kind, static_cast<std::uint32_t>(Index)});
    };
    Add(t.Db92Block, 1, 0);
    for (std::size_t i = 0; i < t.Db92Labels.size(); ++i)
      Add(t.Db92Labels[i].Entry, 2, i);
    for (std::size_t i = 0; i < t.Db92Variables.size(); ++i)
      Add(t.Db92Variables[i].Entry, 3, i);
    if (t.Db92LabelTable.From || t.Db92LabelTable.To)
      Add(t.Db92LabelTable.To & 0xFFFF, 4, 0);
    if (t.Db92VariableTable.From || t.Db92VariableTable.To)
      Add(t.Db92VariableTable.To & 0xFFFF, 4, 0);
    std::stable_sort(v.Db92.begin(), v.Db92.end(),
                     [](const sView::sDb92Piece &a, const sView::sDb92Piece &b) {
                       return a.Offset < b.Offset;
                     });
    for (const sView::sDb92Piece &p : v.Db92)
      v.Event[p.Offset] |= EventDb92;
  }
}

// The first line at Offset, in list order (the listing's, after its sort).
const sListItem *LineAt(word Offset) {
  const sListItem *First = ListDisas.Search(Offset);
  for (const sListItem *p = First; p;) {
    if (p->Type == TypeDisas || p->Type == TypeData)
      return p;
    p = p->NextSame;
    if (p == First)
      break;
  }
  return nullptr;
}

// The DB92 piece at Offset: its kind (0 for none) and its index.
sView::sDb92Piece Db92At(const sView &v, std::size_t Offset) {
  auto i = std::upper_bound(v.Db92.begin(), v.Db92.end(), Offset,
                            [](std::size_t o, const sView::sDb92Piece &p) { return o < p.Offset; });
  if (i == v.Db92.begin() || (i - 1)->Offset != Offset)
    return {static_cast<word>(Offset), 0, 0};
  return *(i - 1);
}

// Whether the tables have the layout that the ds_ lines build: the tables
// from offset 28 on, the start block after them, every library a name the
// macros can use, no entry twice in a table, and every table's references in
// the order of the program (those that no line can carry first).
bool CanBuildTables(sView &v) {
  const sDoorsTables &t = *v.T;
  if (!t.Read || t.StartBlock.To <= t.StartBlock.From || t.StartBlock.From < t.TablesEnd ||
      t.StartBlock.To > v.Size || t.Trailer.From < t.StartBlock.To)
    return false;
  v.BodyFrom = t.StartBlock.From;
  v.HeaderEnd = t.StartBlock.To;
  // Library aliases: the name when it is plain and its slot holds nothing
  // after it.
  for (std::size_t k = 0; k < t.Libraries.size(); ++k) {
    const sLibrary &l = t.Libraries[k];
    const char *Name = reinterpret_cast<const char *>(v.Image->File + l.Slot);
    bool Plain = l.NameLength > 0;
    for (std::size_t i = 0; i < l.NameLength; ++i) {
      const char c = Name[i];
      Plain = Plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_');
    }
    for (std::size_t i = l.NameLength; i < 10; ++i)
      Plain = Plain && Name[i] == 0;
    std::string Alias = Plain ? std::string(Name, l.NameLength) : "lib" + std::to_string(k);
    for (const std::string &a : v.LibraryAlias)
      if (a == Alias)
        return false;
    v.LibraryAlias.push_back(Alias);
  }
  // No entry twice.
  {
    std::vector<std::uint32_t> Seen;
    for (const sCall &c : t.Imports)
      Seen.push_back(std::uint32_t(c.Library) << 16 | c.Number);
    std::sort(Seen.begin(), Seen.end());
    if (std::adjacent_find(Seen.begin(), Seen.end()) != Seen.end())
      return false;
    for (const std::vector<sCall> *Table : {&t.RomCalls, &t.RamCalls}) {
      std::vector<word> Numbers;
      for (const sCall &c : *Table)
        Numbers.push_back(c.Number);
      std::sort(Numbers.begin(), Numbers.end());
      if (std::adjacent_find(Numbers.begin(), Numbers.end()) != Numbers.end())
        return false;
    }
  }
  // The references of one entry: those outside the program's body (written
  // in the declarations) first, then in the order of their offsets.
  auto Ordered = [&](auto SiteOf, std::size_t n) {
    bool Inside = false;
    long Last = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t s = SiteOf(i);
      const bool In = s >= v.BodyFrom && s < v.Size;
      if (!In) {
        if (Inside)
          return false;
        continue;
      }
      Inside = true;
      if (static_cast<long>(s) < Last)
        return false;
      Last = static_cast<long>(s);
    }
    return true;
  };
  const std::vector<sCall> *Calls[3] = {&t.Imports, &t.RomCalls, &t.RamCalls};
  for (int k = 0; k < 3; ++k)
    for (const sCall &c : *Calls[k])
      v.Frozen[k].push_back(
          !Ordered([&](std::size_t i) { return t.Sites[c.FirstSite + i]; }, c.NbSites));
  v.Frozen[TableReloc].push_back(
      !Ordered([&](std::size_t i) { return t.Relocations[i].Site; }, t.Relocations.size()));
  v.Frozen[TableBss].push_back(
      !Ordered([&](std::size_t i) { return t.Bss[i].Site; }, t.Bss.size()));
  return true;
}

// --------------------------------------------------------------- writing

// The labels defined at Offset, as real labels.
void PutLabelsAt(sSource &s, const sView &v, word Offset) {
  ForEachLabelAt(v, Offset, [&](const sLabel &l) {
    PutLabelName(s, l);
    s << ":\n";
  });
}

// The labels defined inside [From, To), which ends where the source now is:
// set from the end.
void PutInnerLabels(sSource &s, const sView &v, std::size_t From, std::size_t To) {
  for (std::size_t o = From + 1; o < To && o < NbOffsets; ++o) {
    if (!(v.Event[o] & EventLabel))
      continue;
    ForEachLabelAt(v, o, [&](const sLabel &Name) {
      s << "\t.set\t";
      PutLabelName(s, Name);
      s << ",.-";
      s.Dec(static_cast<long>(To - o));
      s << "\t\t| inside the line before\n";
    });
  }
}

// The ds_ lines of the references stored in [From, To), which ends where the
// source now is.
// A reference of an entry that names its sites in its declaration gets a
// label there instead.
void PutSitesIn(sSource &s, const sView &v, std::size_t From, std::size_t To) {
  for (std::size_t o = From; (o < To || o == From) && o < NbOffsets; ++o)
    if (v.Event[o] & EventSite) {
      bool Labelled = false;
      for (std::uint32_t i = v.SiteFirst[o]; i < v.SiteFirst[o + 1]; ++i) {
        if (!IsFrozen(v, v.Sites[i])) {
          PutSiteLine(s, v, v.Sites[i], static_cast<long>(To - o), SiteBack);
        } else if (!Labelled) {
          Labelled = true;
          s << "\t.set\t";
          PutSiteLabel(s, static_cast<word>(o));
          s << ",.-";
          s.Dec(static_cast<long>(To - o));
          s << '\n';
        }
      }
    }
}

// File bytes, as .byte rows.
void PutBytes(sSource &s, const sView &v, std::size_t From, std::size_t To) {
  s << "\t.byte\t";
  for (std::size_t i = From; i < To; ++i) {
    if (i > From)
      s << ',';
    s.Number(v.Image->File[i]);
  }
  s.At(static_cast<word>(From)) << '\n';
}

// The words of a line as they stand, with why: the listing's text in the
// comment.
void PutWords(sSource &s, sView &v, const sListItem *p, std::size_t End, const char *Why,
              bool Instruction = true) {
  if (p->Type == TypeDisas && Instruction)
    ++v.NbWords;
  const std::size_t From = p->Offset;
  if (From % 2 == 0 && (End - From) % 2 == 0) {
    s << "\t.word\t";
    for (std::size_t i = From; i < End; i += 2) {
      if (i > From)
        s << ',';
      s << "0x";
      s.Hex(ToWord(v.Image->File + i), 4);
    }
  } else {
    s << "\t.byte\t";
    for (std::size_t i = From; i < End; ++i) {
      if (i > From)
        s << ',';
      s.Number(v.Image->File[i]);
    }
  }
  s.At(static_cast<word>(From)) << ": ";
  const std::string_view Text(p->Label ? p->Label : "", p->Label ? p->Length : 0);
  for (char c : Text)
    s << (c == '\t' || c == '\n' ? ' ' : c);
  s << " -- " << Why << '\n';
}

// One instruction line; false when its words run past the data.
void PutInstruction(sSource &s, sView &v, const sListItem *p, std::size_t End,
                    std::vector<char> &Room) {
  const word Offset = p->Offset;
  sInstruction I;
  bool Decoded;
  if (p->Label && p->Before == sizeof(sKeptInstruction)) {
    // What the trace step kept of the decoding, just before the text.
    sKeptInstruction Kept;
    std::memcpy(&Kept, p->Label - sizeof Kept, sizeof Kept);
    RestoreKept(Kept, v.Image, Offset, I);
    Decoded = true;
  } else {
    Decoded = DecodeInstruction(v.Image, Offset, I);
  }
  // A word that no instruction of the 68000 starts with (the listing's
  // "Illegal") is a word of data: it counts as no instruction line.
  if (!Decoded || I.Row < 0 || I.Overrun || std::size_t(Offset) + I.Length != End)
    return PutWords(s, v, p, End, "not an instruction of the 68000", false);
  ++v.NbInstructions;
  // The names of the operands: the stored reference that the line shows in
  // an operand's words, or the label at a branch's or PC-relative target.
  std::string (&Texts)[2] = v.Scratch;
  Texts[0].clear();
  Texts[1].clear();
  sOperandName Names[2];
  for (int i = 0; i < I.NbOperands; ++i) {
    const sOperand &o = I.Operands[i];
    if (o.Lookup && o.Inside && o.NbWords && v.Shown[o.At] &&
        v.SiteFirst[o.At] < v.SiteFirst[o.At + 1u]) {
      if (!ReferenceExpression(v, v.Sites[v.SiteFirst[o.At]], Texts[i]))
        return PutWords(s, v, p, End, "a reference without a name");
      Names[i].Reference = true;
    } else if (o.Mode == ModeBranch || o.Mode == ModePCDisp) {
      const long Base = o.Mode == ModeBranch ? Offset + 2L : static_cast<long>(o.At);
      const long Reach = Base + static_cast<std::int32_t>(o.Value);
      const sLabel l = LabelHere(v, o.Target);
      if (l.empty())
        return PutWords(s, v, p, End, "no label at the target");
      sText t{Texts[i]};
      PutLabelName(t, l);
      // A displacement that reaches before the program's start or past
      // 64 KB names its target less or more 64 KB; GNU as reads an addend
      // of that size in a (pc) operand as a 32-bit displacement, which the
      // 68000 lacks, so that one is a symbol of its own.
      if (Reach != o.Target) {
        Texts[i] += Reach < o.Target ? "-65536" : "+65536";
        if (o.Mode == ModePCDisp) {
          v.RoundTargets.push_back(Texts[i]);
          Texts[i] = "__ds_pc" + std::to_string(v.RoundTargets.size() - 1);
        }
      }
    } else {
      continue;
    }
    Names[i].Text = Texts[i].data();
    Names[i].Length = Texts[i].size();
  }
  const std::size_t Need = 256 + 3 * (Texts[0].size() + Texts[1].size());
  if (Room.size() < Need)
    Room.resize(Need);
  TextWriter w(Room.data(), Room.data() + Room.size());
  if (const char *Why = FormatGasLine(I, v.Image, Names, w))
    return PutWords(s, v, p, End, Why);
  s << '\t' << std::string_view(Room.data(), w.Length());
  s.At(Offset) << '\n';
}

// One data line of the listing.
void PutData(sSource &s, sView &v, const sListItem *p, std::size_t End) {
  const word Offset = p->Offset;
  const std::string_view Text(p->Label ? p->Label : "", p->Label ? p->Length : 0);
  const byte *Bytes = v.Image->File + Offset;
  const std::size_t n = End - Offset;
  if (Text.size() > 5 && Text.substr(0, 6) == "dc.b\t\"") {
    if (n && Bytes[n - 1] == 0) {
      s << "\t.asciz\t";
      PutQuoted(s, Bytes, n - 1);
    } else {
      s << "\t.ascii\t";
      PutQuoted(s, Bytes, n);
    }
    s.At(Offset) << '\n';
    return;
  }
  if ((n == 2 || n == 4) && v.Shown[Offset] &&
      v.SiteFirst[Offset] < v.SiteFirst[Offset + 1u]) {
    const sOccurrence &o = v.Sites[v.SiteFirst[Offset]];
    if (SiteWidth(v, o) == static_cast<int>(n)) {
      std::string &e = v.Expression;
      if (ReferenceExpression(v, o, e)) {
        s << (n == 2 ? "\t.word\t" : "\t.long\t") << e;
        s.At(Offset) << '\n';
        return;
      }
    }
  }
  if (n == 1) {
    s << "\t.byte\t";
    s.Number(Bytes[0]);
    s.At(Offset) << '\n';
    return;
  }
  PutWords(s, v, p, End, "data");
}

// A DB92 piece at Offset; gives its length, 0 when it is written as bytes.
std::size_t PutDb92(sSource &s, const sView &v, word Offset) {
  const sDoorsTables &t = *v.T;
  const sView::sDb92Piece Piece = Db92At(v, Offset);
  const byte Kind = Piece.Kind;
  // The displacement at At to a table that the source labels, when it
  // reaches the table without going round 64 KB.
  auto Table = [&](const sRange &r, const char *Label, std::size_t At) {
    const long Reach = static_cast<long>(At) + static_cast<std::int16_t>(ToWord(v.Image->File + At));
    if (r.From >= v.BodyFrom && r.From < v.Size && !(v.Event[r.From] & EventLine) &&
        Reach == static_cast<long>(r.From))
      return std::string(Label) + "-.";
    return std::string();
  };
  if (Kind == 1) {
    if (!InImage(v.Image, Offset, 8))
      return 0;
    const std::string Vars = Table(t.Db92VariableTable, "__ds_dbv", Offset);
    const std::string Labs = Table(t.Db92LabelTable, "__ds_dbl", Offset + 2u);
    s << "\t.word\t";
    if (Vars.empty())
      s.Number(ToWord(v.Image->File + Offset));
    else
      s << Vars;
    s << "\t\t| DB92 block: the variable table, the label table, \"dinf\"\n\t.word\t";
    if (Labs.empty())
      s.Number(ToWord(v.Image->File + Offset + 2));
    else
      s << Labs;
    s << "\n\t.ascii\t\"dinf\"\n";
    return 8;
  }
  if (Kind == 4) {
    if (!InImage(v.Image, Offset, 2))
      return 0;
    s << "\t.word\t0\t\t| DB92 table end\n";
    return 2;
  }
  const bool Variable = Kind == 3;
  const sDb92Entry &e = Variable ? t.Db92Variables[Piece.Index] : t.Db92Labels[Piece.Index];
  const std::size_t Field = Variable ? 5 : 4;
  if (e.Length < Field || !InImage(v.Image, Offset, e.Length))
    return 0;
  for (std::size_t o = Offset + 1u; o < std::size_t(Offset) + e.Length; ++o)
    if (v.Event[o] & (EventLine | EventSite | EventDb92))
      return 0;
  const std::string_view Name(reinterpret_cast<const char *>(v.Image->File + e.NameAt),
                              e.NameLength);
  s << "\t.word\t";
  const long Reach = long(Offset) + static_cast<std::int16_t>(ToWord(v.Image->File + Offset));
  if (IsDefinedAt(v, Name, e.Target) && Reach == long(e.Target)) {
    PutName(s, Name);
    s << "-.";
  } else {
    s.Number(static_cast<std::int16_t>(ToWord(v.Image->File + Offset)));
  }
  s << (Variable ? "\t\t| dbv_add " : "\t\t| dbl_add ") << Name << "\n\t.word\t9f-.\n";
  if (Variable) {
    s << "\t.byte\t";
    s.Number(v.Image->File[Offset + 4u]);
    s << '\n';
  }
  s << "\t.ascii\t";
  PutQuoted(s, v.Image->File + Offset + Field, e.Length - Field);
  s << "\n9:\n";
  return e.Length;
}

// The program from v.BodyFrom to its end, with every line, label and
// reference at its place.
void PutBody(sSource &s, sView &v) {
  const sDoorsTables &t = *v.T;
  std::vector<char> Room;
  bool MaybeOdd = false; // byte-sized content since the last alignment
  auto Align = [&](std::size_t Offset) {
    if (MaybeOdd && Offset % 2 == 0)
      s << "\t.even\n";
    if (Offset % 2 == 0)
      MaybeOdd = false;
  };
  // The labels of the DB92 tables, for the block's displacements.
  auto TableLabel = [&](std::size_t Offset) {
    if (t.Db92 && t.Db92VariableTable.From == Offset && Offset)
      s << "__ds_dbv:\n";
    if (t.Db92 && t.Db92LabelTable.From == Offset && Offset)
      s << "__ds_dbl:\n";
  };
  std::size_t Pos = v.BodyFrom;
  while (Pos < v.Size) {
    s.Spill();
    const word Offset = static_cast<word>(Pos);
    const bool InHeader = Pos < v.HeaderEnd;
    const sListItem *p = InHeader || !(v.Event[Pos] & EventLine) ? nullptr : LineAt(Offset);
    // What comes here: words (an instruction, a word or longword, the DB92
    // block) are aligned, before their labels.
    const bool Bytes =
        p ? p->Type != TypeDisas &&
                (p->PointTo == 1 ||
                 (p->Label && p->Length > 5 && std::memcmp(p->Label, "dc.b\t\"", 6) == 0))
          : !((v.Event[Pos] & EventDb92) && !InHeader && Db92At(v, Pos).Kind == 1) &&
                !(v.Event[Pos] & EventSite);
    if (!Bytes)
      Align(Pos);
    if (v.Event[Pos] & EventLabel)
      PutLabelsAt(s, v, Offset);
    TableLabel(Pos);
    // A line, unless a DB92 piece is there and no line.
    if (p) {
      const std::size_t End = std::min<std::size_t>(Pos + p->PointTo, v.Size);
      const bool Code = p->Type == TypeDisas;
      if (Code)
        PutInstruction(s, v, p, End, Room);
      else
        PutData(s, v, p, End);
      if (Bytes)
        MaybeOdd = true;
      // What starts inside the line: references, labels, and lines that
      // are not written (their bytes are).
      byte Inside = v.Event[Pos] & EventSite;
      for (std::size_t o = Pos + 1; o < End; ++o)
        Inside |= v.Event[o];
      if (Inside & EventSite)
        PutSitesIn(s, v, Pos, End);
      if (Inside & EventLabel)
        PutInnerLabels(s, v, Pos, End);
      if (Inside & EventLine)
        for (std::size_t o = Pos + 1; o < End; ++o)
          if (v.Event[o] & EventLine) {
            s << "| $";
            s.Hex(o, 4) << ": a line inside the line before, not written\n";
          }
      Pos = End;
      continue;
    }
    if ((v.Event[Pos] & EventDb92) && !InHeader) {
      const std::size_t n = PutDb92(s, v, Offset);
      if (n) {
        if (Db92At(v, Pos).Kind != 1)
          MaybeOdd = true;
        PutInnerLabels(s, v, Pos, Pos + n);
        Pos += n;
        continue;
      }
    }
    // A reference that no line shows: its value as an expression when its
    // bytes are free, else its place.
    if (v.Event[Pos] & EventSite) {
      const sOccurrence &o = v.Sites[v.SiteFirst[Pos]];
      const std::size_t Width = std::size_t(SiteWidth(v, o));
      bool Free = Pos + Width <= v.Size && (!InHeader || Pos + Width <= v.HeaderEnd);
      for (std::size_t i = Pos + 1; Free && i < Pos + Width; ++i)
        Free = !(v.Event[i] & (EventLine | EventLabel | EventSite | EventDb92));
      std::string &e = v.Expression;
      if (Free && ReferenceExpression(v, o, e)) {
        s << (Width == 2 ? "\t.word\t" : "\t.long\t") << e;
        s.At(Offset) << '\n';
        PutSitesIn(s, v, Pos, Pos + Width);
        Pos += Width;
        continue;
      }
      PutSitesIn(s, v, Pos, Pos);
    }
    // Bytes up to the next thing that starts, in rows of at most 16.
    std::size_t To = Pos + 1;
    while (To < v.Size && To < Pos + 16 && !v.Event[To] && To != v.HeaderEnd &&
           !(t.Db92 && (To == t.Db92LabelTable.From || To == t.Db92VariableTable.From)))
      ++To;
    PutBytes(s, v, Pos, To);
    MaybeOdd = true;
    Pos = To;
  }
  s << "__ds_end:\n";
}

void PutFileFields(sSource &s) {
  const byte *h = LoadedFileHeader();
  auto Text = [&](const char *Key, std::size_t At, std::size_t n) {
    while (n && h[At + n - 1] == 0)
      --n;
    s << "\tds_file\t" << Key << ',';
    PutQuoted(s, h + At, n);
    s << '\n';
  };
  s << "\n| The calculator file around the program: doorstep-gas --build writes these\n"
       "| fields, and the length, the file size and the checksum afresh.\n";
  Text("signature", 0, 8);
  Text("folder", 10, 8);
  Text("comment", 18, 40);
  Text("name", 64, 8);
  s << "\tds_file_byte\ttype,";
  s.Number(h[72]);
  s << "\n\tds_file_byte\tattribute,";
  s.Number(h[73]);
  s << '\n';
}

// The absolute symbols of the calls, defined before their use.
void PutValues(sSource &s, const sView &v) {
  bool Any = false;
  for (int k = 0; k < 3; ++k)
    for (std::size_t e = 0; e < v.HasValue[k].size(); ++e) {
      if (!v.HasValue[k][e])
        continue;
      if (!Any)
        s << "\n| Library functions, ROM calls and RAM calls: the value that the file stores\n"
             "| at their references (the kernel puts the addresses there when it runs).\n";
      Any = true;
      char Room[32];
      s << "\t.set\t";
      PutName(s, CallName(v, static_cast<tTable>(k), static_cast<std::uint32_t>(e), Room));
      s << ',';
      s.Number(v.Value[k][e]);
      s << '\n';
    }
}

// The entries of the tables in the file's order, and the parts of the
// tables that no reference line writes.
void PutDeclarations(sSource &s, const sView &v) {
  const sDoorsTables &t = *v.T;
  s << "\n| The tables' entries, in the file's order. A reference that a line below\n"
       "| adds to an entry not named here makes a new entry, after these.\n";
  // An entry's references outside the program's body come first; those of
  // an entry that holds them out of order all come at the end.
  auto Outside = [&](word Site) { return Site < v.BodyFrom || Site >= v.Size; };
  for (std::size_t k = 0; k < t.Libraries.size(); ++k) {
    s << "\tds_library\t" << v.LibraryAlias[k];
    if (v.LibraryAlias[k].size() != t.Libraries[k].NameLength) {
      s << ',';
      PutQuoted(s, v.Image->File + t.Libraries[k].Slot, 10);
    }
    s << '\n';
    for (std::size_t e = 0; e < t.Imports.size(); ++e) {
      const sCall &c = t.Imports[e];
      if (c.Library != k)
        continue;
      s << "\tds_import_entry\t" << v.LibraryAlias[k] << ',';
      s.Hex(c.Number, 4) << '\n';
      for (std::uint32_t i = 0; i < c.NbSites; ++i)
        if (!v.Frozen[TableImport][e] && Outside(t.Sites[c.FirstSite + i]))
          PutSiteLine(s, v, {t.Sites[c.FirstSite + i], TableImport, std::uint32_t(e)}, 0,
                      SiteNumber);
    }
  }
  auto Calls = [&](const std::vector<sCall> &Calls, tTable Table, word Presence) {
    const bool Ram = Table == TableRamCall;
    s << (Ram ? "\t.set\t__ds_ramword," : "\t.set\t__ds_romword,");
    s.Number(Presence);
    s << (Presence ? "\n" : "\t\t| the table is left out\n");
    for (std::size_t e = 0; e < Calls.size(); ++e) {
      const sCall &c = Calls[e];
      if (Ram) {
        s << "\tds_ram_entry\t0x";
        s.Hex(c.Number, 4) << '\n';
      } else {
        s << "\tds_rom_entry\t";
        s.Hex(c.Number, 3) << '\n';
      }
      for (std::uint32_t i = 0; i < c.NbSites; ++i)
        if (!v.Frozen[Table][e] && Outside(t.Sites[c.FirstSite + i]))
          PutSiteLine(s, v, {t.Sites[c.FirstSite + i], Table, std::uint32_t(e)}, 0, SiteNumber);
    }
  };
  Calls(t.RomCalls, TableRomCall, t.RomCallWord);
  Calls(t.RamCalls, TableRamCall, t.RamCallWord);
  s << "\tds_relocations\n";
  for (std::size_t e = 0; e < t.Relocations.size(); ++e)
    if (!v.Frozen[TableReloc][0] && Outside(t.Relocations[e].Site))
      PutSiteLine(s, v, {t.Relocations[e].Site, TableReloc, std::uint32_t(e)}, 0, SiteNumber);
  if (t.BssTable) {
    s << "\tds_bss_table\t";
    if (v.BssSizeIsLabel)
      s << "__ds_bss_end";
    else
      s.Number(static_cast<long>(t.BssSize));
    s << '\n';
    for (std::size_t e = 0; e < t.Bss.size(); ++e)
      if (!v.Frozen[TableBss][0] && Outside(t.Bss[e].Site))
        PutSiteLine(s, v, {t.Bss[e].Site, TableBss, std::uint32_t(e)}, 0, SiteNumber);
  }
  if (t.ExportTable) {
    s << "\tds_exports\n";
    for (const sExport &e : t.Exports) {
      const sLabel l = LabelHere(v, e.Offset);
      s << "\tds_export\t";
      if (!l.empty() && e.Offset >= v.BodyFrom && e.Offset < v.Size)
        PutLabelName(s, l);
      else
        s.Number(e.Offset);
      s << '\n';
    }
  }
}

// The references of the entries that the file holds out of the program's
// order, in the file's order, each named by the label set at its place (a
// reference whose line is gone is left out).
void PutOutOfOrderSites(sSource &s, const sView &v) {
  const sDoorsTables &t = *v.T;
  bool Any = false;
  auto Put = [&](word Site, tTable Table, std::size_t Entry) {
    if (!Any)
      s << "| The references that the file does not hold in the order of the program,\n"
           "| in its order, named by the labels of their places.\n";
    Any = true;
    const sOccurrence o{Site, Table, static_cast<std::uint32_t>(Entry)};
    if (Site < v.BodyFrom || Site >= v.Size)
      return PutSiteLine(s, v, o, 0, SiteNumber);
    s << "\t.ifdef\t";
    PutSiteLabel(s, Site);
    s << '\n';
    PutSiteLine(s, v, o, 0, SiteLabel);
    s << "\t.endif\n";
  };
  const std::vector<sCall> *Calls[3] = {&t.Imports, &t.RomCalls, &t.RamCalls};
  for (int k = 0; k < 3; ++k)
    for (std::size_t e = 0; e < Calls[k]->size(); ++e)
      if (v.Frozen[k][e])
        for (std::uint32_t i = 0; i < (*Calls[k])[e].NbSites; ++i)
          Put(t.Sites[(*Calls[k])[e].FirstSite + i], static_cast<tTable>(k), e);
  if (v.Frozen[TableReloc][0])
    for (std::size_t e = 0; e < t.Relocations.size(); ++e)
      Put(t.Relocations[e].Site, TableReloc, e);
  if (v.Frozen[TableBss][0])
    for (std::size_t e = 0; e < t.Bss.size(); ++e)
      Put(t.Bss[e].Site, TableBss, e);
}

// The header's words, at offset 0.
void PutHeader(sSource &s, const sView &v) {
  const sDoorsTables &t = *v.T;
  const byte *f = v.Image->File;
  s << "\n| ---- The DoorsOS header\n\t.text\t1\n__ds_image:\n";
  PutLabelsAt(s, v, 0);
  s << "\t.word\t0x";
  s.Hex(ToWord(f), 4) << "\t\t| bra.w to the start block\n";
  s << "\t.word\t__ds_start-.\n\t.ascii\t" << (t.Library ? "\"68kL\"" : "\"68kP\"") << "\n\t.word\t";
  s.Number(ToWord(f + 8));
  auto Offset = [&](word o, std::string_view Name) {
    s << "\n\t.word\t";
    if (o && IsDefinedAt(v, Name, o) && o >= v.BodyFrom && o < v.Size)
      s << Name;
    else
      s.Number(o);
  };
  Offset(t.CommentOffset, "_comment");
  Offset(t.MainOffset, "_main");
  Offset(t.ExitOffset, "_exit");
  s << "\n\t.word\t";
  s.Number(t.Calculators) << "\t\t| 1: TI-92 Plus, 2: TI-89\n\t.word\t";
  s.Number(ToWord(f + 18)) << "\n\t.word\t";
  s.Number(ToWord(f + 20)) << "\t\t| a BSS table\n\t.word\t";
  s.Number(ToWord(f + 22)) << "\t\t| an export table\n\t.word\t";
  s.Number(ToWord(f + 24)) << '\n';
  // Bytes between the tables and the start block.
  if (t.TablesEnd < v.BodyFrom) {
    s << "\t.text\t" << std::to_string(SubGap) << '\n';
    for (std::size_t o = t.TablesEnd; o < v.BodyFrom; o += 16)
      PutBytes(s, v, o, std::min(o + 16, v.BodyFrom));
  }
}

// The labels that no place in the source can carry: inside the header, or
// past the end of the program.
void PutSetLabels(sSource &s, const sView &v) {
  auto Put = [&](const sLabel &Name, std::size_t o) {
    s << "\t.set\t";
    PutLabelName(s, Name);
    if (o >= v.Size) {
      s << ",__ds_end+";
      s.Dec(static_cast<long>(o - v.Size));
      s << "\t\t| past the end of the program\n";
    } else {
      s << ",__ds_image+";
      s.Number(static_cast<long>(o));
      s << "\t\t| inside the header\n";
    }
  };
  // The body's labels, in [BodyFrom, Size), stand at their places.
  for (std::size_t o = 1; o < NbOffsets; ++o) {
    if (o >= v.BodyFrom && o < v.Size)
      o = v.Size;
    if (o >= NbOffsets)
      break;
    if (v.Event[o] & EventLabel)
      ForEachLabelAt(v, o, [&](const sLabel &Name) { Put(Name, o); });
  }
}

void PutBssArea(sSource &s, sView &v) {
  const sDoorsTables &t = *v.T;
  if (!t.BssTable)
    return;
  std::vector<word> Used;
  for (const sReference &r : t.Bss)
    Used.push_back(r.Entry);
  std::sort(Used.begin(), Used.end());
  Used.erase(std::unique(Used.begin(), Used.end()), Used.end());
  s << "\n| ---- The BSS area, which the kernel allocates when the program starts\n\t.bss\n";
  longword At = 0;
  char Room[16];
  for (const word o : Used) {
    if (o > At) {
      s << "\t.skip\t";
      s.Dec(static_cast<long>(o - At)) << '\n';
    }
    TextWriter w(Room);
    PutBssName(w, static_cast<word>(o));
    s << std::string_view(Room, w.Length()) << ":\n";
    At = static_cast<longword>(o);
  }
  if (v.BssSizeIsLabel) {
    if (t.BssSize > At) {
      s << "\t.skip\t";
      s.Dec(static_cast<long>(t.BssSize - At)) << '\n';
    }
    s << "__ds_bss_end:\n";
  }
}

} // namespace

void PrintSource() {
  sView v;
  Gather(v);
  const sDoorsTables &t = *v.T;
  v.Editable = CanBuildTables(v);
  if (!v.Editable) {
    v.BodyFrom = 0;
    v.HeaderEnd = t.StartBlock.To <= v.Size ? t.StartBlock.To : v.Size;
    v.LibraryAlias.assign(t.Libraries.size(), "lib");
  }
  for (const sOccurrence &o : v.Sites)
    v.Event[o.Site] |= EventSite;
  // The BSS area's size is its end label when the area reaches it.
  {
    longword Last = 0;
    for (const sReference &r : t.Bss)
      Last = r.Entry > Last ? r.Entry : Last;
    v.BssSizeIsLabel = t.BssSize >= Last && t.BssSize <= 0x1000000;
  }

  sSource s;
  s << "| The DoorsOS " << (t.Library ? "library " : "program ") << std::string_view(Buffer->Name)
    << ", as a source for GNU as (m68k-linux-gnu-as -m68000), written by\n"
       "| doorstep " DOORSTEP_VERSION ". Build the calculator file back with\n"
       "|     doorstep-gas --build SOURCE -o FILE\n"
       "| The header's words and the DoorsOS tables are computed from labels and from\n"
       "| the ds_ lines that follow each stored reference: a ROM call, a RAM call, a\n"
       "| library function, a relocated address or a BSS address added elsewhere needs\n"
       "| its own ds_ line after it, as those below have.\n"
       "\n\t.opt\tnoquick\t\t\t| add.w #1 stays addi, move.l #1 stays move.l\n\n";
  s << FileMacros << (v.Editable ? std::string_view(Macros) : std::string_view(FrozenMacros));
  PutFileFields(s);
  PutValues(s, v);
  if (v.Editable) {
    PutDeclarations(s, v);
    PutHeader(s, v);
    s << "\n| ---- The program\n\t.text\t" << std::to_string(SubBody) << "\n__ds_start:\n";
  } else {
    s << "\n| ---- The program, from its header on\n\t.text\n__ds_image:\n";
  }
  PutBody(s, v);
  PutSetLabels(s, v);
  for (std::size_t i = 0; i < v.RoundTargets.size(); ++i)
    s << "\t.set\t__ds_pc" << std::to_string(i) << ',' << v.RoundTargets[i]
      << "\t\t| a (pc) target round 64 KB\n";
  if (v.Editable)
    PutOutOfOrderSites(s, v);
  s << "\tds_tables\n\n| The instruction lines of the listing, and those written as their words\n"
       "\t.set\t__ds_instructions,";
  s.Dec(v.NbInstructions) << "\n\t.set\t__ds_words,";
  s.Dec(v.NbWords) << '\n';
  PutBssArea(s, v);
  s.Flush();
}
