// The records for tools: the model of the program as JSON Lines, one object
// a line (the format is in the manual page, doorstep(1)). The lines come in
// the listing's order, from the same merged and sorted list, so that
// standard error carries what the listing's run puts there.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "base/output.h"
#include "base/text.h"
#include "doorsos/doorsos.h"
#include "lists/pool.h"
#include "driver/doorstep.h"
#include "m68k/decode.h"
#include "m68k/table.h"
#include "run/model.h"

namespace {

constexpr int RecordsVersion = 1;

// The bytes that a JSON string escapes.
struct sEscapes {
  bool Of[256];
};
constexpr sEscapes MakeEscapes() {
  sEscapes e{};
  for (int c = 0; c < 256; ++c)
    e.Of[c] = c < 0x20 || c >= 0x7F || c == '"' || c == '\\';
  return e;
}
constexpr sEscapes Escapes = MakeEscapes();
constexpr const bool (&NeedsEscape)[256] = Escapes.Of;

// Each record is written in place: its size is bounded first (every text in
// it counted as if each of its bytes took the six of "\u00XX"), room for that
// is taken in the output buffer (or, for a record longer than the buffer, in
// a vector of its own), and the record is written there through a cursor.
// The bound is what keeps every write inside the room, so the writes below
// need no check of their own; a record is a few dozen short pieces, and a
// check for each would cost more than the piece.
std::vector<char> LongRecord;

class RecordRoom {
public:
  explicit RecordRoom(std::size_t Bound)
      : Long(Bound > tOutStream::Capacity), Begin(Take(Bound, Long)), At(Begin) {}
  ~RecordRoom() {
    if (Long)
      Out.Put(Begin, static_cast<std::size_t>(At - Begin));
    else
      Out.Wrote(At);
  }
  RecordRoom(const RecordRoom &) = delete;
  RecordRoom &operator=(const RecordRoom &) = delete;

private:
  static char *Take(std::size_t Count, bool Long) {
    if (!Long)
      return Out.Room(Count);
    LongRecord.resize(Count);
    return LongRecord.data();
  }
  bool Long;
  char *Begin;

public:
  char *At; // where the record goes on
};

template <std::size_t N> inline void Put(char *&At, const char (&Literal)[N]) {
  std::memcpy(At, Literal, N - 1); // a length known here: a few moves, no call
  At += N - 1;
}
inline void Put(char *&At, const char *Text, std::size_t Length) {
  CopyBytes(At, Text, Length);
  At += Length;
}
inline void Put(char *&At, char c) { *At++ = c; }
// "%ld"; 20 bytes at most. Offsets, lengths and most values have at most
// six digits and a sign, written here by pieces of three from the digit
// table (PutDecimal; the record's bound has room for the byte past them).
inline void Number(char *&At, long Value) {
  if (Value < -999999 || Value > 999999) {
    At = std::to_chars(At, At + 24, Value).ptr;
    return;
  }
  if (Value < 0)
    *At++ = '-';
  At = PutDecimal(At, static_cast<unsigned>(Value < 0 ? -Value : Value));
}

// The most that a text of n bytes takes as a JSON string.
constexpr std::size_t StringBound(std::size_t n) { return 6 * n + 2; }

// The bytes of x that need an escape (below 0x20, above 0x7E, a quote or a
// backslash), all eight tested at once: a byte below n leaves its top bit set
// in (x - n) & ~x, an equal one is a zero byte after the exclusive or. The
// borrows of the subtractions only run upwards, so the first byte flagged in
// memory order is always one that needs an escape (those after it may be
// flagged wrongly, and are tested again).
constexpr std::uint64_t EachByte = 0x0101010101010101;
constexpr std::uint64_t TopBits = 0x8080808080808080;
inline std::uint64_t EscapeMask(std::uint64_t x) {
  const std::uint64_t Quote = x ^ (EachByte * '"');
  const std::uint64_t Backslash = x ^ (EachByte * '\\');
  const std::uint64_t Delete = x ^ (EachByte * 0x7F);
  return (x | ((x - EachByte * 0x20) & ~x) | ((Quote - EachByte) & ~Quote) |
          ((Backslash - EachByte) & ~Backslash) | ((Delete - EachByte) & ~Delete)) &
         TopBits;
}
// The first byte of Eight, as it lies in memory, that EscapeMask flags in
// Mask (not 0).
inline std::size_t FirstFlagged(std::uint64_t Mask) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(Mask)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(Mask)) / 8;
}
// How many bytes of Text, from its start, need no escape: eight at a time;
// the last few, of a text of eight bytes or more, as the eight that end it
// (those before n are plain, so the first flagged there is one at n or
// after it), of a shorter one one by one.
inline std::size_t PlainRun(const char *Text, std::size_t Length) {
  std::size_t n = 0;
  for (; n + 8 <= Length; n += 8) {
    std::uint64_t Eight;
    std::memcpy(&Eight, Text + n, 8);
    if (const std::uint64_t Mask = EscapeMask(Eight))
      return n + FirstFlagged(Mask);
  }
  if (n == Length)
    return n;
  if (Length >= 8) {
    std::uint64_t Eight;
    std::memcpy(&Eight, Text + Length - 8, 8);
    const std::uint64_t Mask = EscapeMask(Eight);
    return Mask ? Length - 8 + FirstFlagged(Mask) : Length;
  }
  while (n < Length && !NeedsEscape[static_cast<unsigned char>(Text[n])])
    ++n;
  return n;
}

// Whether the n bytes (at most 16) at a and b are the same, compared as two
// overlapping pieces of the largest width that fits, as CopyBytes moves them.
inline bool SameBytes(const char *a, const char *b, std::size_t n) {
  if (n >= 8) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    std::uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

// The rest of a JSON string from the first byte that needs an escape: the
// quote, the backslash and the control characters escaped, every byte past
// 0x7E as the Latin-1 code point. Gives where the string goes on. The cursor
// goes in and out by value: were its address given to this call, which is
// not inline, every character stored through it could as well be the cursor
// itself, and the writers inline would keep it in memory.
char *EscapedRest(char *At, const char *Text, std::size_t Length) {
  std::size_t i = 0;
  while (i < Length) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    *At++ = '\\';
    if (c == '\t') {
      *At++ = 't';
    } else if (c == '\n') {
      *At++ = 'n';
    } else if (c == '"' || c == '\\') {
      *At++ = static_cast<char>(c);
    } else {
      Put(At, "u00");
      Put(At, HexPairs.Of[c], 2);
    }
    ++i;
    const std::size_t Plain = PlainRun(Text + i, Length - i);
    Put(At, Text + i, Plain);
    i += Plain;
  }
  return At;
}

// A JSON string of bytes. Most texts need no escape, or only after a plain
// head: that part is copied here, the rest written by EscapedRest.
inline void String(char *&At, const char *Text, std::size_t Length) {
  const std::size_t Plain = PlainRun(Text, Length);
  *At++ = '"';
  Put(At, Text, Plain);
  if (Plain < Length)
    At = EscapedRest(At, Text + Plain, Length - Plain);
  *At++ = '"';
}
void Bool(char *&At, bool Value) {
  if (Value)
    Put(At, "true");
  else
    Put(At, "false");
}

// A piece of a record chosen by a number (a flow, a table, a mode), kept
// with room to spare, so that it is written as one move of 32 bytes of which
// its own are kept: the record's bound has room for the rest.
struct sKey {
  char Text[31];
  std::uint8_t Length;
};
static_assert(sizeof(sKey) == 32);
template <std::size_t N> constexpr sKey Key(const char (&Literal)[N]) {
  static_assert(N - 1 <= sizeof(sKey::Text));
  sKey k{};
  for (std::size_t i = 0; i + 1 < N; ++i)
    k.Text[i] = Literal[i];
  k.Length = static_cast<std::uint8_t>(N - 1);
  return k;
}
inline void Put(char *&At, const sKey &k) {
  std::memcpy(At, &k, sizeof k);
  At += k.Length;
}

// The flow of a line, by tFlow.
constexpr sKey FlowKeys[] = {
    Key(",\"flow\":\"next\""), Key(",\"flow\":\"return\""), Key(",\"flow\":\"branch\""),
    Key(",\"flow\":\"conditional\""), Key(",\"flow\":\"call\""), Key(",\"flow\":\"jump\""),
};
// A reference's table, by tTable, up to its name.
constexpr sKey TableKeys[] = {
    Key(",\"table\":\"import\",\"name\":"), Key(",\"table\":\"romcall\",\"name\":"),
    Key(",\"table\":\"ramcall\",\"name\":"), Key(",\"table\":\"reloc\",\"name\":"),
    Key(",\"table\":\"bss\",\"name\":"),
};

// Each operand mode's object, up to its name's closing quote, by tOperandMode.
constexpr sKey ModeKeys[] = {
    Key("{\"mode\":\"none\""),
    Key("{\"mode\":\"dn\""),
    Key("{\"mode\":\"an\""),
    Key("{\"mode\":\"ind\""),
    Key("{\"mode\":\"postinc\""),
    Key("{\"mode\":\"predec\""),
    Key("{\"mode\":\"disp\""),
    Key("{\"mode\":\"index\""),
    Key("{\"mode\":\"absw\""),
    Key("{\"mode\":\"absl\""),
    Key("{\"mode\":\"pcdisp\""),
    Key("{\"mode\":\"pcindex\""),
    Key("{\"mode\":\"imm\""),
    Key("{\"mode\":\"value\""),
    Key("{\"mode\":\"branch\""),
    Key("{\"mode\":\"sr\""),
    Key("{\"mode\":\"ccr\""),
    Key("{\"mode\":\"usp\""),
    Key("{\"mode\":\"reglist\""),
};
static_assert(std::size(ModeKeys) == ModeRegList + 1);

// A name, in the image or in a room.
struct sName {
  const char *Text;
  std::size_t Length;
};
sName LibraryName(const sLibrary &l) {
  return {reinterpret_cast<const char *>(Buffer->File + l.Slot), l.NameLength};
}


// A stored reference: its table, its entry there, and the line that shows it.
struct sSite {
  tTable Table;
  std::uint32_t Entry;  // index into the table's entries
  std::int32_t ShownBy; // offset of the line, -1 when none does
};

// Every stored reference of the tables, and for each offset 1 + the index of
// the one stored there (0 for none). The offsets' table comes from the pools,
// zero-filled, where a large program's memory comes in large pages.
struct sSites {
  std::vector<sSite> Of;
  std::uint32_t *At;

  sSites() : At(TakeCounters(NbOffsets)) {
    const sDoorsTables &t = Model.Tables;
    std::size_t Most = t.Relocations.size() + t.Bss.size();
    for (const std::vector<sCall> *Calls : {&t.Imports, &t.RomCalls, &t.RamCalls})
      for (const sCall &c : *Calls)
        Most += c.NbSites;
    Of.reserve(Most);
    auto Add = [this](word Site, tTable Table, std::size_t Entry) {
      if (!At[Site]) {
        Of.push_back({Table, static_cast<std::uint32_t>(Entry), -1});
        At[Site] = static_cast<std::uint32_t>(Of.size());
      }
    };
    auto Calls = [&](const std::vector<sCall> &Entries, tTable Table) {
      for (std::size_t e = 0; e < Entries.size(); ++e)
        for (std::uint32_t k = 0; k < Entries[e].NbSites; ++k)
          Add(t.Sites[Entries[e].FirstSite + k], Table, e);
    };
    Calls(t.Imports, TableImport);
    Calls(t.RomCalls, TableRomCall);
    Calls(t.RamCalls, TableRamCall);
    for (std::size_t e = 0; e < t.Relocations.size(); ++e)
      Add(t.Relocations[e].Site, TableReloc, e);
    for (std::size_t e = 0; e < t.Bss.size(); ++e)
      Add(t.Bss[e].Site, TableBss, e);
    for (const sShownReference &r : Model.Shown)
      if (At[r.Site])
        Of[At[r.Site] - 1].ShownBy = r.Line;
  }
  // The reference stored at Site that the line at Line shows, or null.
  const sSite *ShownAt(word Site, word Line) const {
    const std::uint32_t i = At[Site];
    return i && Of[i - 1].ShownBy == Line ? &Of[i - 1] : nullptr;
  }
};

// The label that names each relocation's target: the first label at that
// offset, which the merged list also has first there. Found before the lists
// are merged, through the labels' own index.
std::vector<const sListItem *> RelocationLabels() {
  const std::vector<sReference> &Relocations = Model.Tables.Relocations;
  std::vector<const sListItem *> Labels(Relocations.size());
  for (std::size_t e = 0; e < Relocations.size(); ++e)
    Labels[e] = ListLabels.Search(Relocations[e].Entry);
  return Labels;
}

// The name that the listing gives a reference, as the reader made it; a
// relocation is named by the label at its target (RelocLabels). Written into
// Room, or the label's own text.
using tRelocLabels = std::vector<const sListItem *>;
sName ReferenceName(tTable Table, std::uint32_t Entry, const tRelocLabels &RelocLabels,
                    char (&Room)[32]) {
  const sDoorsTables &t = Model.Tables;
  TextWriter w(Room);
  switch (Table) {
  case TableImport: {
    const sCall &c = t.Imports[Entry];
    const sName Library = LibraryName(t.Libraries[c.Library]);
    PutFunctionName(w, Library.Text, Library.Length, c.Number);
    break;
  }
  case TableRomCall:
    PutCallName(w, false, t.RomCalls[Entry].Number);
    break;
  case TableRamCall:
    PutCallName(w, true, t.RamCalls[Entry].Number);
    break;
  case TableReloc:
    if (const sListItem *Label = RelocLabels[Entry])
      return {Label->Label, Label->Label ? Label->Length : 0};
    break;
  case TableBss:
    PutBssName(w, t.Bss[Entry].Entry);
    break;
  }
  return {Room, w.Length()};
}

// What the records walk needs beside the merged list.
struct sViewState {
  tRelocLabels RelocLabels;
  sSites Sites;
};


// A reference as the records give it; Name is the name the listing shows.
constexpr std::size_t RefBound(std::size_t NameLength) { return 48 + StringBound(NameLength); }
void PutRef(char *&At, word Site, const sSite &s, const sName &Name) {
  Put(At, "{\"site\":");
  Number(At, Site);
  Put(At, TableKeys[s.Table]);
  String(At, Name.Text, Name.Length);
  Put(At, '}');
}

constexpr std::size_t BytesBound(std::size_t Length) { return 2 * Length + 2; }
void PutBytes(char *&At, word Offset, std::size_t Length) {
  Put(At, '"');
  // The image's place and size as they are now: the characters stored below
  // could otherwise be them, for all the compiler knows.
  const byte *File = Buffer->File;
  const std::size_t Size = std::size_t(Buffer->Size);
  const std::size_t End = std::size_t(Offset) + Length;
  const std::size_t Inside = End <= Size ? End : Size;
  for (std::size_t i = Offset; i < Inside; ++i)
    Put(At, HexPairs.Of[File[i]], 2);
  for (std::size_t i = Inside > Offset ? Inside : Offset; i < End; ++i)
    Put(At, "00");
  Put(At, '"');
}

// The most that an operand's object takes.
constexpr std::size_t OperandBound = 200;

// An operand; ShowsRef: it shows a stored reference (the line's, at its first
// extension word), whose name then stands in place of its target.
void PutOperand(char *&At, const sOperand &o, bool ShowsRef) {
  Put(At, ModeKeys[o.Mode]);
  switch (o.Mode) {
  case ModeDn:
  case ModeAn:
  case ModeInd:
  case ModePostInc:
  case ModePreDec:
  case ModeDisp:
  case ModeIndex:
    Put(At, ",\"reg\":");
    Put(At, static_cast<char>('0' + o.Reg));
    break;
  default:
    break;
  }
  if (o.Mode == ModeIndex || o.Mode == ModePCIndex) {
    Put(At, ",\"index\":{\"reg\":\"");
    Put(At, (o.Index & 8) ? 'a' : 'd');
    Put(At, static_cast<char>('0' + (o.Index & 7)));
    Put(At, "\",\"size\":\"");
    Put(At, (o.Index & 16) ? 'l' : 'w');
    Put(At, "\"}");
  }
  switch (o.Mode) {
  case ModeDisp:
  case ModeIndex:
  case ModePCIndex:
  case ModePCDisp:
  case ModeValue:
  case ModeBranch:
    Put(At, ",\"value\":");
    Number(At, static_cast<std::int32_t>(o.Value));
    break;
  case ModeAbsW:
  case ModeAbsL:
  case ModeImm:
  case ModeRegList:
    Put(At, ",\"value\":");
    Number(At, static_cast<long>(o.Value));
    break;
  default:
    break;
  }
  if ((o.Mode == ModePCDisp || o.Mode == ModeBranch) && !ShowsRef) {
    Put(At, ",\"target\":");
    Number(At, o.Target);
  }
  if (o.NbWords) {
    Put(At, ",\"words\":[");
    Number(At, o.At);
    if (o.NbWords == 2) {
      Put(At, ',');
      Number(At, o.At + 2);
    }
    Put(At, ']');
  }
  Put(At, '}');
}

// Whether the four bytes at Text are one of the directives that the data
// pass writes ("dc.b", "dc.w", "dc.l"), which need no escape; compared as one
// word. (Another plain head is found by the search for escapes instead.)
inline bool IsDirective(const char *Text) {
  std::uint32_t Head, Byte, Word, Long;
  std::memcpy(&Head, Text, 4);
  std::memcpy(&Byte, "dc.b", 4);
  std::memcpy(&Word, "dc.w", 4);
  std::memcpy(&Long, "dc.l", 4);
  return Head == Byte || Head == Word || Head == Long;
}

// The most that a line record takes beside its texts, bytes and operands.
constexpr std::size_t LineBound = 400;

void PutLine(const sListItem *p, const std::vector<const sListItem *> &Labels, sViewState &v) {
  const word Offset = p->Offset;
  const std::size_t Length = p->PointTo;
  sInstruction I;
  const bool Code = p->Type == TypeDisas;
  bool Decoded = false;
  if (Code && p->Label && p->Before == sizeof(sKeptInstruction)) {
    // What the trace step kept of the decoding, just before the text.
    sKeptInstruction Kept;
    std::memcpy(&Kept, p->Label - sizeof Kept, sizeof Kept);
    RestoreKept(Kept, Buffer, Offset, I);
    Decoded = true;
  } else if (Code) {
    Decoded = DecodeInstruction(Buffer, Offset, I);
  }
  const bool Instruction = Decoded && I.Row >= 0;
  const std::size_t TextLength = p->Label ? p->Length : 0;

  // The references this line shows: at its operands' words, or a data
  // line's own.
  const sSite *Refs[2] = {nullptr, nullptr};
  word RefSites[2] = {0, 0};
  sName RefNames[2];
  char RefRooms[2][32];
  std::size_t NbRefs = 0;
  if (Instruction) {
    for (int i = 0; i < I.NbOperands; ++i)
      if (I.Operands[i].Lookup && I.Operands[i].Inside)
        if (const sSite *r = v.Sites.ShownAt(I.Operands[i].At, Offset)) {
          RefSites[NbRefs] = I.Operands[i].At;
          Refs[NbRefs++] = r;
        }
  } else if (!Code) {
    if (const sSite *r = v.Sites.ShownAt(Offset, Offset)) {
      RefSites[0] = Offset;
      Refs[NbRefs++] = r;
    }
  }
  for (std::size_t k = 0; k < NbRefs; ++k)
    RefNames[k] = ReferenceName(Refs[k]->Table, Refs[k]->Entry, v.RelocLabels, RefRooms[k]);

  // The reference that each operand shows.
  const sSite *OperandRefs[2] = {nullptr, nullptr};
  std::size_t Bound = LineBound + BytesBound(Length) + StringBound(TextLength);
  for (const sListItem *Label : Labels)
    Bound += 1 + StringBound(Label->Label ? Label->Length : 0);
  for (std::size_t k = 0; k < NbRefs; ++k)
    Bound += 1 + RefBound(RefNames[k].Length);
  if (Instruction) {
    for (int i = 0; i < I.NbOperands; ++i) {
      const sOperand &o = I.Operands[i];
      for (std::size_t k = 0; k < NbRefs; ++k)
        if (RefSites[k] == o.At && o.Lookup)
          OperandRefs[i] = Refs[k];
      Bound += OperandBound;
    }
  }

  RecordRoom r(Bound);
  char *At = r.At; // in a register while the record is written
  if (!Code)
    Put(At, "{\"kind\":\"line\",\"type\":\"data\",\"offset\":");
  else if (Instruction)
    Put(At, "{\"kind\":\"line\",\"type\":\"code\",\"offset\":");
  else
    Put(At, "{\"kind\":\"line\",\"type\":\"illegal\",\"offset\":");
  Number(At, Offset);
  Put(At, ",\"length\":");
  Number(At, static_cast<long>(Length));
  Put(At, ",\"bytes\":");
  PutBytes(At, Offset, Length);
  if (!Labels.empty()) {
    Put(At, ",\"labels\":[");
    for (std::size_t i = 0; i < Labels.size(); ++i) {
      if (i)
        Put(At, ',');
      String(At, Labels[i]->Label, Labels[i]->Label ? Labels[i]->Length : 0);
    }
    Put(At, ']');
  }
  // Most texts are a head that needs no escape and a tab: the mnemonic of an
  // instruction, or the directive of a data line ("dc.b", "dc.w" or "dc.l",
  // as the data pass writes them). That head is copied without a search.
  const char *Text = p->Label ? p->Label : "";
  std::size_t Head = 0;
  if (Instruction) {
    const sMnemonicText &m = MnemonicTexts[I.Row][I.Form];
    if (TextLength > m.Length && Text[m.Length] == '\t' && SameBytes(Text, m.Text, m.Length))
      Head = m.Length;
  } else if (!Code && TextLength >= 5 && Text[4] == '\t' && IsDirective(Text)) {
    Head = 4;
  }
  // What follows the head's tab needs no escape either when the formatter
  // wrote it from registers, numbers and signs alone: for an instruction none
  // of whose operands shows a name (the label of a PC-relative or branch
  // target, or a stored reference), and for the data line of one byte,
  // "dc.b\t$XX". It is copied without a search.
  bool PlainTail = false;
  if (Instruction && Head) {
    PlainTail = true;
    for (int i = 0; i < I.NbOperands; ++i)
      if (OperandRefs[i] || I.Operands[i].Mode == ModePCDisp || I.Operands[i].Mode == ModeBranch)
        PlainTail = false;
  } else if (Head == 4 && TextLength == 8 && Text[5] == '$') {
    PlainTail = !NeedsEscape[static_cast<unsigned char>(Text[6])] &&
                !NeedsEscape[static_cast<unsigned char>(Text[7])];
  }
  Put(At, ",\"text\":");
  if (PlainTail) {
    Put(At, '"');
    Put(At, Text, Head);
    Put(At, "\\t");
    Put(At, Text + Head + 1, TextLength - Head - 1);
    Put(At, '"');
  } else if (Head) {
    Put(At, '"');
    Put(At, Text, Head);
    Put(At, "\\t");
    const std::size_t Plain = PlainRun(Text + Head + 1, TextLength - Head - 1);
    Put(At, Text + Head + 1, Plain);
    if (Head + 1 + Plain < TextLength)
      At = EscapedRest(At, Text + Head + 1 + Plain, TextLength - Head - 1 - Plain);
    Put(At, '"');
  } else {
    String(At, Text, TextLength);
  }
  const bool Directive = !Code && Head == 4;

  if (Code) {
    if (Instruction) {
      // A mnemonic is letters, digits and a dot: nothing to escape.
      // Its text and length as one move of twelve bytes, of which the text
      // is kept.
      const sMnemonicText &m = MnemonicTexts[I.Row][I.Form];
      static_assert(sizeof m == 12);
      Put(At, ",\"mnemonic\":\"");
      std::memcpy(At, &m, sizeof m);
      At += m.Length;
      Put(At, '"');
      if (I.NbOperands) {
        Put(At, ",\"operands\":[");
        for (int i = 0; i < I.NbOperands; ++i) {
          if (i)
            Put(At, ',');
          PutOperand(At, I.Operands[i], OperandRefs[i] != nullptr);
        }
        Put(At, ']');
      }
    } else {
      Put(At, ",\"mnemonic\":\"dc.w\"");
    }
    // The flow, and the target the trace went on with, as the trace step
    // found them.
    Put(At, FlowKeys[Instruction ? I.Flow : FlowNext]);
    if (Instruction) {
      bool Shown[2] = {false, false};
      std::int32_t RelocTarget[2] = {-1, -1};
      for (int i = 0; i < I.NbOperands; ++i)
        if (OperandRefs[i]) {
          Shown[i] = true;
          if (OperandRefs[i]->Table == TableReloc)
            RelocTarget[i] = Model.Tables.Relocations[OperandRefs[i]->Entry].Entry;
        }
      const sFlowTarget Target = FlowTarget(I, Shown, RelocTarget);
      if (Target.Has) {
        Put(At, ",\"targets\":[");
        Number(At, Target.Target);
        Put(At, ']');
      }
      if (Target.Indirect)
        Put(At, ",\"indirect\":true");
    }
  } else {
    if (Directive) {
      Put(At, ",\"directive\":\"");
      Put(At, Text, 4);
      Put(At, '"');
    } else if (TextLength >= 4) {
      Put(At, ",\"directive\":");
      String(At, Text, 4);
    }
    if (TextLength > 5 && Text[5] == '"')
      Put(At, ",\"string\":true");
  }
  if (NbRefs) {
    Put(At, ",\"refs\":[");
    for (std::size_t i = 0; i < NbRefs; ++i) {
      if (i)
        Put(At, ',');
      PutRef(At, RefSites[i], *Refs[i], RefNames[i]);
    }
    Put(At, ']');
  }
  Put(At, "}\n");
  r.At = At;
}

void PutCalls(std::string_view Kind, const std::vector<sCall> &Calls, tTable Table,
              const tRelocLabels &RelocLabels) {
  const bool Imports = Table == TableImport;
  for (std::size_t e = 0; e < Calls.size(); ++e) {
    const sCall &c = Calls[e];
    char Room[32];
    const sName Name = ReferenceName(Table, static_cast<std::uint32_t>(e), RelocLabels, Room);
    RecordRoom r(128 + StringBound(Name.Length) + 6 * std::size_t(c.NbSites));
    char *&At = r.At;
    Put(At, "{\"kind\":\"");
    Put(At, Kind.data(), Kind.size());
    Put(At, '"');
    if (Imports) {
      Put(At, ",\"library\":");
      Number(At, c.Library);
      Put(At, ",\"function\":");
    } else {
      Put(At, ",\"number\":");
    }
    Number(At, c.Number);
    if (!Imports && Kind[1] == 'a') {
      Put(At, ",\"word\":");
      Bool(At, (c.Number & 0x8000) != 0);
    }
    Put(At, ",\"name\":");
    String(At, Name.Text, Name.Length);
    Put(At, ",\"sites\":[");
    for (std::uint32_t k = 0; k < c.NbSites; ++k) {
      if (k)
        Put(At, ',');
      Number(At, Model.Tables.Sites[c.FirstSite + k]);
    }
    Put(At, "]}\n");
  }
}

// The relocations or the BSS references: Head, the site, Key, the entry
// (target or offset into the area), the name.
void PutReferences(const sKey &Head, const sKey &Key, const std::vector<sReference> &Entries,
                   tTable Table, const tRelocLabels &RelocLabels) {
  for (std::size_t e = 0; e < Entries.size(); ++e) {
    char Room[32];
    const sName Name = ReferenceName(Table, static_cast<std::uint32_t>(e), RelocLabels, Room);
    RecordRoom r(96 + StringBound(Name.Length));
    char *At = r.At; // in a register while the record is written
    Put(At, Head);
    Number(At, Entries[e].Site);
    Put(At, Key);
    Number(At, Entries[e].Entry);
    Put(At, ",\"name\":");
    String(At, Name.Text, Name.Length);
    Put(At, "}\n");
    r.At = At;
  }
}

void PutDb92(std::string_view Kind, const std::vector<sDb92Entry> &Entries, bool Variables) {
  for (const sDb92Entry &e : Entries) {
    RecordRoom r(96 + StringBound(e.NameLength));
    char *&At = r.At;
    Put(At, "{\"kind\":\"");
    Put(At, Kind.data(), Kind.size());
    Put(At, "\",\"entry\":");
    Number(At, e.Entry);
    Put(At, ",\"length\":");
    Number(At, e.Length);
    Put(At, ",\"target\":");
    Number(At, e.Target);
    if (Variables) {
      Put(At, ",\"type\":");
      Number(At, e.Type);
    }
    Put(At, ",\"name\":");
    String(At, reinterpret_cast<const char *>(Buffer->File + e.NameAt), e.NameLength);
    Put(At, "}\n");
  }
}

// A record of two numbers: Head, the first, Key, the second, and the end.
void PutPair(std::string_view Head, long First, std::string_view Key, long Second) {
  RecordRoom r(128);
  char *&At = r.At;
  Put(At, Head.data(), Head.size());
  Number(At, First);
  Put(At, Key.data(), Key.size());
  Number(At, Second);
  Put(At, "}\n");
}

void PutTables(const tRelocLabels &RelocLabels) {
  const sDoorsTables &t = Model.Tables;
  if (!t.Read)
    return;
  {
    RecordRoom r(256);
    char *&At = r.At;
    Put(At, "{\"kind\":\"header\",\"signature\":");
    Put(At, t.Library ? "\"68kL\"" : "\"68kP\"", 6);
    Put(At, ",\"library\":");
    Bool(At, t.Library);
    Put(At, ",\"comment\":");
    Number(At, t.CommentOffset);
    Put(At, ",\"main\":");
    Number(At, t.MainOffset);
    Put(At, ",\"exit\":");
    Number(At, t.ExitOffset);
    Put(At, ",\"calculators\":");
    Number(At, t.Calculators);
    Put(At, ",\"bss_table\":");
    Bool(At, t.BssTable);
    Put(At, ",\"export_table\":");
    Bool(At, t.ExportTable);
    Put(At, ",\"libraries\":");
    Number(At, static_cast<long>(t.Libraries.size()));
    Put(At, "}\n");
  }
  for (std::size_t k = 0; k < t.Libraries.size(); ++k) {
    RecordRoom r(128);
    char *&At = r.At;
    Put(At, "{\"kind\":\"library\",\"index\":");
    Number(At, static_cast<long>(k));
    Put(At, ",\"name\":");
    const sName Name = LibraryName(t.Libraries[k]);
    String(At, Name.Text, Name.Length);
    Put(At, ",\"slot\":");
    Number(At, t.Libraries[k].Slot);
    Put(At, "}\n");
  }
  PutCalls("import", t.Imports, TableImport, RelocLabels);
  PutCalls("romcall", t.RomCalls, TableRomCall, RelocLabels);
  PutCalls("ramcall", t.RamCalls, TableRamCall, RelocLabels);
  char Room[32];
  constexpr sKey RelocHead = Key("{\"kind\":\"reloc\",\"site\":"), RelocKey = Key(",\"target\":");
  constexpr sKey BssHead = Key("{\"kind\":\"bss\",\"site\":"), BssKey = Key(",\"offset\":");
  PutReferences(RelocHead, RelocKey, t.Relocations, TableReloc,
                RelocLabels);
  PutReferences(BssHead, BssKey, t.Bss, TableBss,
                RelocLabels);
  if (t.BssTable) {
    RecordRoom r(64);
    Put(r.At, "{\"kind\":\"bss_size\",\"size\":");
    Number(r.At, static_cast<long>(t.BssSize));
    Put(r.At, "}\n");
  }
  for (const sExport &e : t.Exports) {
    TextWriter n(Room);
    PutFunctionName(n, Buffer->Name, std::strlen(Buffer->Name), e.Number);
    RecordRoom r(96 + StringBound(n.Length()));
    char *&At = r.At;
    Put(At, "{\"kind\":\"export\",\"number\":");
    Number(At, e.Number);
    Put(At, ",\"offset\":");
    Number(At, e.Offset);
    Put(At, ",\"name\":");
    String(At, Room, n.Length());
    Put(At, "}\n");
  }
  if (t.Db92) {
    RecordRoom r(160);
    Put(r.At, "{\"kind\":\"db92\",\"block\":");
    Number(r.At, t.Db92Block);
    if (t.Db92LabelTable.From) {
      Put(r.At, ",\"labels\":");
      Number(r.At, static_cast<long>(t.Db92LabelTable.From));
      Put(r.At, ",\"labels_end\":");
      Number(r.At, static_cast<long>(t.Db92LabelTable.To));
    }
    if (t.Db92VariableTable.From) {
      Put(r.At, ",\"variables\":");
      Number(r.At, static_cast<long>(t.Db92VariableTable.From));
      Put(r.At, ",\"variables_end\":");
      Number(r.At, static_cast<long>(t.Db92VariableTable.To));
    }
    Put(r.At, "}\n");
  }
  PutDb92("db92_label", t.Db92Labels, false);
  PutDb92("db92_variable", t.Db92Variables, true);
  PutPair("{\"kind\":\"start_block\",\"offset\":", static_cast<long>(t.StartBlock.From),
          ",\"end\":", static_cast<long>(t.StartBlock.To));
  PutPair("{\"kind\":\"trailer\",\"offset\":", static_cast<long>(t.Trailer.From), ",\"end\":",
          static_cast<long>(t.Trailer.To));
  // The runs of bytes that belong to the format.
  std::size_t i = 0;
  while (i < Buffer->Size) {
    if (Buffer->Flags[i] & FlagProgram) {
      ++i;
      continue;
    }
    std::size_t End = i;
    while (End < Buffer->Size && !(Buffer->Flags[End] & FlagProgram))
      ++End;
    PutPair("{\"kind\":\"hidden\",\"from\":", static_cast<long>(i), ",\"to\":",
            static_cast<long>(End));
    i = End;
  }
}

} // namespace

void PrintRecords() {
  // The sorts that the listing's run makes, in the same order, so that the
  // sort's progress on standard error is the same.
  if (DumpSymbols)
    for (List *l : {&ListLabels, &ListImported, &ListEntryPoints, &ListDisas})
      l->SortFollowingToOffset();
  const bool Leftover = ListImported.card() != 0;
  tRelocLabels RelocLabels = RelocationLabels();
  std::vector<const sListItem *> AllLabels;
  AllLabels.reserve(ListLabels.card());

  List Output;
  Output.Merge(ListFirst);
  Output.Merge(ListLabels);
  Output.Merge(ListDisas);
  Output.SortFollowingToOffset();

  sViewState v{std::move(RelocLabels), sSites()};

  {
    RecordRoom r(64);
    Put(r.At, "{\"kind\":\"format\",\"version\":");
    Number(r.At, RecordsVersion);
    Put(r.At, "}\n");
  }
  std::vector<const sListItem *> Labels; // at the offset being walked
  long NbLines = 0;
  word LabelsAt = 0;
  // The items of the sorted list lie all over the pools: a second walk runs a
  // few items ahead, so that each item, its text and what was kept of its
  // decoding before the text are on their way while the records before it
  // are written.
  constexpr int ItemsAhead = 8;
  const sListItem *Ahead = Output.First;
  for (int i = 0; i < ItemsAhead && Ahead; ++i)
    Ahead = Ahead->Next;
  for (const sListItem *p = Output.First; p; p = p->Next) {
    if (Ahead) {
      if (Ahead->Label) {
        __builtin_prefetch(Ahead->Label - Ahead->Before);
        __builtin_prefetch(Ahead->Label);
      }
      Ahead = Ahead->Next;
    }
    if (p->Type == TypeLabel) {
      if (!Labels.empty() && LabelsAt != p->Offset)
        Labels.clear();
      Labels.push_back(p);
      LabelsAt = p->Offset;
      AllLabels.push_back(p);
    } else if (p->Type == TypeDisas || p->Type == TypeData) {
      if (!Labels.empty() && LabelsAt != p->Offset)
        Labels.clear();
      PutLine(p, Labels, v);
      Labels.clear();
      ++NbLines;
    }
  }
  for (const sListItem *p : AllLabels) {
    const std::size_t n = p->Label ? p->Length : 0;
    RecordRoom r(64 + StringBound(n));
    char *At = r.At; // in a register while the record is written
    Put(At, "{\"kind\":\"label\",\"offset\":");
    Number(At, p->Offset);
    Put(At, ",\"name\":");
    String(At, p->Label, n);
    Put(At, "}\n");
    r.At = At;
  }
  PutTables(v.RelocLabels);
  {
    const std::size_t n = std::strlen(Buffer->Name);
    RecordRoom r(256 + StringBound(n));
    char *&At = r.At;
    Put(At, "{\"kind\":\"summary\",\"version\":");
    Number(At, RecordsVersion);
    Put(At, ",\"size\":");
    Number(At, static_cast<long>(Buffer->Size));
    Put(At, ",\"name\":");
    String(At, Buffer->Name, n);
    Put(At, ",\"signature\":");
    Put(At, Model.Tables.Library ? "\"68kL\"" : "\"68kP\"", 6);
    Put(At, ",\"lines\":");
    Number(At, NbLines);
    Put(At, ",\"labels\":");
    Number(At, static_cast<long>(AllLabels.size()));
    Put(At, ",\"warnings\":[");
    if (Leftover)
      Put(At, "\"There might have been at least one error.\"");
    Put(At, "]}\n");
  }
  Output.Free();
}
