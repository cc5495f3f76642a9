// The records for tools: the model of the program as JSON Lines, one object
// a line (the format is in the manual page, doorstep(1)). The lines come in
// the listing's order, from the same merged and sorted list, so that
// standard error carries what the listing's run puts there.
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/output.h"
#include "base/text.h"
#include "driver/doorstep.h"
#include "m68k/decode.h"
#include "m68k/format.h"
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

// A JSON writer on standard output, through a buffer of its own.
class JsonWriter {
public:
  ~JsonWriter() { Flush(); }
  JsonWriter &Raw(const char *Text, std::size_t Length) {
    if (Length <= 16 && Length <= sizeof Data - Used) {
      CopyBytes(Data + Used, Text, Length);
      Used += Length;
      return *this;
    }
    if (Length > sizeof Data - Used) {
      Flush();
      if (Length > sizeof Data) {
        Out.Put(Text, Length);
        return *this;
      }
    }
    std::memcpy(Data + Used, Text, Length);
    Used += Length;
    return *this;
  }
  template <std::size_t N> JsonWriter &operator<<(const char (&Literal)[N]) {
    return Raw(Literal, N - 1);
  }
  // Room for Count bytes (at most the buffer's size) right in the buffer.
  char *Room(std::size_t Count) {
    if (Count > sizeof Data - Used)
      Flush();
    return Data + Used;
  }
  void Wrote(const TextWriter &w) { Used += w.Length(); }
  JsonWriter &Number(long Value) {
    char *At = Room(24);
    if (Value >= 0 && Value < 10000) { // offsets and small values, most often
      const long v = Value;
      const int n = v < 10 ? 1 : v < 100 ? 2 : v < 1000 ? 3 : 4;
      for (int i = n - 1; i >= 0; --i, Value /= 10)
        At[i] = static_cast<char>('0' + Value % 10);
      Used += static_cast<std::size_t>(n);
      return *this;
    }
    TextWriter w(At, At + 24);
    w.Dec(Value);
    Wrote(w);
    return *this;
  }
  // A JSON string of bytes: the quote, the backslash and the control
  // characters escaped, every byte past 0x7E as the Latin-1 code point.
  JsonWriter &String(const char *Text, std::size_t Length) {
    // Six bytes at most for each byte, and the quotes; a longer text goes in
    // pieces.
    constexpr std::size_t Piece = (sizeof(Data) - 2) / 6;
    Raw("\"", 1);
    while (Length) {
      const std::size_t n = Length < Piece ? Length : Piece;
      char *At = Room(6 * n);
      char *p = At;
      for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (!NeedsEscape[c]) {
          *p++ = static_cast<char>(c);
        } else if (c == '"' || c == '\\') {
          *p++ = '\\';
          *p++ = static_cast<char>(c);
        } else if (c == '\t') {
          *p++ = '\\';
          *p++ = 't';
        } else if (c == '\n') {
          *p++ = '\\';
          *p++ = 'n';
        } else {
          static const char Hex[] = "0123456789ABCDEF";
          std::memcpy(p, "\\u00", 4);
          p[4] = Hex[c >> 4];
          p[5] = Hex[c & 15];
          p += 6;
        }
      }
      Used += static_cast<std::size_t>(p - At);
      Text += n;
      Length -= n;
    }
    return Raw("\"", 1);
  }
  JsonWriter &String(const char *Text) { return Text ? String(Text, std::strlen(Text)) : *this << "null"; }
  JsonWriter &Bool(bool Value) { return Value ? *this << "true" : *this << "false"; }
  // "[a,b,...]" of offsets.
  template <typename T> JsonWriter &Numbers(const std::vector<T> &Values) {
    Raw("[", 1);
    for (std::size_t i = 0; i < Values.size(); ++i) {
      if (i)
        Raw(",", 1);
      Number(static_cast<long>(Values[i]));
    }
    return Raw("]", 1);
  }
  void Flush() {
    Out.Put(Data, Used);
    Used = 0;
  }

private:
  char Data[16 * 1024];
  std::size_t Used = 0;
};

const char *const FlowNames[] = {"next", "return", "branch", "conditional", "call", "jump"};
const char *const TableNames[] = {"import", "romcall", "ramcall", "reloc", "bss"};

const char *ModeName(tOperandMode Mode) {
  switch (Mode) {
  case ModeDn: return "dn";
  case ModeAn: return "an";
  case ModeInd: return "ind";
  case ModePostInc: return "postinc";
  case ModePreDec: return "predec";
  case ModeDisp: return "disp";
  case ModeIndex: return "index";
  case ModeAbsW: return "absw";
  case ModeAbsL: return "absl";
  case ModePCDisp: return "pcdisp";
  case ModePCIndex: return "pcindex";
  case ModeImm: return "imm";
  case ModeValue: return "value";
  case ModeBranch: return "branch";
  case ModeSR: return "sr";
  case ModeCCR: return "ccr";
  case ModeUSP: return "usp";
  case ModeRegList: return "reglist";
  case ModeNone: break;
  }
  return "none";
}

// The name of a library: its slot's text up to the first NUL or its 10 bytes.
struct sName {
  const char *Text;
  std::size_t Length;
};
sName LibraryName(const sLibrary &l) {
  const char *Slot = reinterpret_cast<const char *>(Buffer->File + l.Slot);
  std::size_t n = 0;
  while (n < 10 && Slot[n])
    ++n;
  return {Slot, n};
}

// The first label at Offset in the merged list, or null.
const sListItem *LabelAt(List &Output, word Offset) {
  for (const sListItem *p = Output.Search(Offset); p && p->Offset == Offset; p = p->Next)
    if (p->Type == TypeLabel)
      return p;
  return nullptr;
}

// A stored reference: its table, its entry there, and the line that shows it.
struct sSite {
  tTable Table;
  std::uint32_t Entry;  // index into the table's entries
  std::int32_t ShownBy; // offset of the line, -1 when none does
};

// Every stored reference of the tables, and for each offset the index of the
// one stored there (-1 for none).
struct sSites {
  std::vector<sSite> Of;
  std::vector<std::int32_t> At;

  sSites() : At(NbOffsets, -1) {
    const sDoorsTables &t = Model.Tables;
    auto Add = [this](word Site, tTable Table, std::size_t Entry) {
      if (At[Site] < 0) {
        At[Site] = static_cast<std::int32_t>(Of.size());
        Of.push_back({Table, static_cast<std::uint32_t>(Entry), -1});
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
      if (At[r.Site] >= 0)
        Of[std::size_t(At[r.Site])].ShownBy = r.Line;
  }
  // The reference stored at Site that the line at Line shows, or null.
  const sSite *ShownAt(word Site, word Line) const {
    const std::int32_t i = At[Site];
    return i >= 0 && Of[std::size_t(i)].ShownBy == Line ? &Of[std::size_t(i)] : nullptr;
  }
};

// The name that the listing gives a reference, as the reader made it:
// "library@%04X", "_ROM_CALL_%03X", "_RAM_CALL_%03X", the relocation's
// target's label, "BSS%04X". Written into Room, or the label's own text.
sName ReferenceName(tTable Table, std::uint32_t Entry, List &Output, char (&Room)[32]) {
  const sDoorsTables &t = Model.Tables;
  TextWriter w(Room);
  switch (Table) {
  case TableImport: {
    const sCall &c = t.Imports[Entry];
    const sName Library = LibraryName(t.Libraries[c.Library]);
    (w.Text(Library.Text, Library.Length) << "@").Hex(c.Number, 4);
    break;
  }
  case TableRomCall:
    (w << "_ROM_CALL_").Hex(t.RomCalls[Entry].Number, 3);
    break;
  case TableRamCall:
    (w << "_RAM_CALL_").Hex(t.RamCalls[Entry].Number & 0x3FFF, 3);
    break;
  case TableReloc:
    if (const sListItem *Label = LabelAt(Output, t.Relocations[Entry].Entry))
      return {Label->Label, Label->Label ? Label->Length : 0};
    break;
  case TableBss:
    (w << "BSS").Hex(t.Bss[Entry].Entry, 4);
    break;
  }
  return {Room, w.Length()};
}

// What the records walk needs beside the merged list.
struct sViewState {
  List *Output; // the merged list, searched for labels
  sSites Sites;
};

JsonWriter &PutRef(JsonWriter &j, word Site, const sSite &s, sViewState &v) {
  char Room[32];
  const sName Name = ReferenceName(s.Table, s.Entry, *v.Output, Room);
  (j << "{\"site\":").Number(Site) << ",\"table\":";
  j.String(TableNames[s.Table]) << ",\"name\":";
  return j.String(Name.Text, Name.Length) << "}";
}

void PutBytes(JsonWriter &j, word Offset, std::size_t Length) {
  j << "\"";
  std::size_t i = 0;
  while (i < Length) {
    char *At = j.Room(64);
    TextWriter w(At, At + 64);
    for (std::size_t k = 0; k < 16 && i < Length; ++k, ++i)
      w.Hex2(InImage(Buffer, std::size_t(Offset) + i, 1) ? Buffer->File[Offset + i] : 0);
    j.Wrote(w);
  }
  j << "\"";
}

char OperandText[OperandTextMax];

void PutOperand(JsonWriter &j, const sOperand &o, const sOperandName &Name, const sSite *Ref,
                sViewState &v) {
  (j << "{\"mode\":").String(ModeName(o.Mode));
  switch (o.Mode) {
  case ModeDn:
  case ModeAn:
  case ModeInd:
  case ModePostInc:
  case ModePreDec:
  case ModeDisp:
  case ModeIndex:
    (j << ",\"reg\":").Number(o.Reg);
    break;
  default:
    break;
  }
  if (o.Mode == ModeIndex || o.Mode == ModePCIndex) {
    char Reg[3] = {(o.Index & 8) ? 'a' : 'd', static_cast<char>('0' + (o.Index & 7)), 0};
    (j << ",\"index\":{\"reg\":").String(Reg, 2) << ",\"size\":";
    j.String((o.Index & 16) ? "l" : "w") << "}";
  }
  switch (o.Mode) {
  case ModeDisp:
  case ModeIndex:
  case ModePCIndex:
  case ModePCDisp:
  case ModeValue:
  case ModeBranch:
    (j << ",\"value\":").Number(static_cast<std::int32_t>(o.Value));
    break;
  case ModeAbsW:
  case ModeAbsL:
  case ModeImm:
  case ModeRegList:
    (j << ",\"value\":").Number(static_cast<long>(o.Value));
    break;
  default:
    break;
  }
  if ((o.Mode == ModePCDisp || o.Mode == ModeBranch) && !Name.Reference)
    (j << ",\"target\":").Number(o.Target);
  if (o.NbWords) {
    (j << ",\"words\":[").Number(o.At);
    if (o.NbWords == 2)
      (j << ",").Number(o.At + 2);
    j << "]";
  }
  if (Ref)
    PutRef(j << ",\"ref\":", o.At, *Ref, v);
  TextWriter w(OperandText);
  FormatListingOperand(o, Name, w);
  (j << ",\"text\":").String(OperandText, w.Length()) << "}";
}

void PutLine(JsonWriter &j, const sListItem *p, const std::vector<const sListItem *> &Labels,
             sViewState &v) {
  const word Offset = p->Offset;
  const std::size_t Length = p->PointTo;
  sInstruction I;
  const bool Code = p->Type == TypeDisas;
  const bool Decoded = Code && DecodeInstruction(Buffer, Offset, I);
  const bool Instruction = Decoded && I.Row >= 0;
  const char *Type = !Code ? "data" : Instruction ? "code" : "illegal";
  (j << "{\"kind\":\"line\",\"type\":\"").Raw(Type, std::strlen(Type)) << "\",\"offset\":";
  (j.Number(Offset) << ",\"length\":").Number(static_cast<long>(Length)) << ",\"bytes\":";
  PutBytes(j, Offset, Length);
  if (!Labels.empty()) {
    j << ",\"labels\":[";
    for (std::size_t i = 0; i < Labels.size(); ++i) {
      if (i)
        j << ",";
      j.String(Labels[i]->Label, Labels[i]->Label ? Labels[i]->Length : 0);
    }
    j << "]";
  }
  (j << ",\"text\":").String(p->Label, p->Label ? p->Length : 0);

  // The references this line shows: at its operands' words, or a data
  // line's own.
  const sSite *Refs[2] = {nullptr, nullptr};
  word RefSites[2] = {0, 0};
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

  char NameRoom[2][32];
  if (Code) {
    if (Instruction) {
      const sMnemonicText &m = MnemonicTexts[I.Row][I.Form];
      (j << ",\"mnemonic\":").String(m.Text, m.Length);
      if (I.NbOperands) {
        j << ",\"operands\":[";
        for (int i = 0; i < I.NbOperands; ++i) {
          const sOperand &o = I.Operands[i];
          sOperandName Name;
          const sSite *Ref = nullptr;
          for (std::size_t k = 0; k < NbRefs; ++k)
            if (RefSites[k] == o.At && o.Lookup) {
              Ref = Refs[k];
              const sName n = ReferenceName(Ref->Table, Ref->Entry, *v.Output, NameRoom[i]);
              Name = {n.Text, n.Length, true};
            }
          if (!Ref && (o.Mode == ModePCDisp || o.Mode == ModeBranch)) {
            if (const sListItem *Label = LabelAt(*v.Output, o.Target))
              Name = {Label->Label, Label->Label ? Label->Length : 0, false};
          }
          if (i)
            j << ",";
          PutOperand(j, o, Name, Ref, v);
        }
        j << "]";
      }
    } else {
      j << ",\"mnemonic\":\"dc.w\"";
    }
    // The flow, and the target the trace went on with, as the trace step
    // found them.
    const char *Flow = FlowNames[Instruction ? I.Flow : FlowNext];
    (j << ",\"flow\":\"").Raw(Flow, std::strlen(Flow)) << "\"";
    if (Instruction) {
      bool Shown[2] = {false, false};
      std::int32_t RelocTarget[2] = {-1, -1};
      for (int i = 0; i < I.NbOperands; ++i)
        for (std::size_t k = 0; k < NbRefs; ++k)
          if (RefSites[k] == I.Operands[i].At && I.Operands[i].Lookup) {
            Shown[i] = true;
            if (Refs[k]->Table == TableReloc)
              RelocTarget[i] = Model.Tables.Relocations[Refs[k]->Entry].Entry;
          }
      const sFlowTarget Target = FlowTarget(I, Shown, RelocTarget);
      if (Target.Has)
        (j << ",\"targets\":[").Number(Target.Target) << "]";
      if (Target.Indirect)
        j << ",\"indirect\":true";
    }
  } else {
    const char *Text = p->Label ? p->Label : "";
    const std::size_t n = p->Label ? p->Length : 0;
    if (n >= 4)
      (j << ",\"directive\":").String(Text, 4);
    if (n > 5 && Text[5] == '"')
      j << ",\"string\":true";
  }
  if (NbRefs) {
    j << ",\"refs\":[";
    for (std::size_t i = 0; i < NbRefs; ++i) {
      if (i)
        j << ",";
      PutRef(j, RefSites[i], *Refs[i], v);
    }
    j << "]";
  }
  j << "}\n";
}

void PutCalls(JsonWriter &j, const char *Kind, const std::vector<sCall> &Calls, tTable Table,
              List &Output) {
  const bool Imports = Table == TableImport;
  for (std::size_t e = 0; e < Calls.size(); ++e) {
    const sCall &c = Calls[e];
    (j << "{\"kind\":\"").Raw(Kind, std::strlen(Kind)) << "\"";
    if (Imports)
      (j << ",\"library\":").Number(c.Library) << ",\"function\":";
    else
      j << ",\"number\":";
    j.Number(c.Number);
    if (!Imports && Kind[1] == 'a')
      (j << ",\"word\":").Bool((c.Number & 0x8000) != 0);
    char Room[32];
    const sName Name = ReferenceName(Table, static_cast<std::uint32_t>(e), Output, Room);
    (j << ",\"name\":").String(Name.Text, Name.Length) << ",\"sites\":[";
    for (std::uint32_t k = 0; k < c.NbSites; ++k) {
      if (k)
        j << ",";
      j.Number(Model.Tables.Sites[c.FirstSite + k]);
    }
    j << "]}\n";
  }
}

void PutDb92(JsonWriter &j, const char *Kind, const std::vector<sDb92Entry> &Entries, bool Variables) {
  for (const sDb92Entry &e : Entries) {
    (j << "{\"kind\":\"").Raw(Kind, std::strlen(Kind)) << "\",\"entry\":";
    (j.Number(e.Entry) << ",\"target\":").Number(e.Target);
    if (Variables)
      (j << ",\"type\":").Number(e.Type);
    (j << ",\"name\":").String(reinterpret_cast<const char *>(Buffer->File + e.NameAt), e.NameLength)
        << "}\n";
  }
}

void PutTables(JsonWriter &j, List &Output) {
  const sDoorsTables &t = Model.Tables;
  if (!t.Read)
    return;
  (j << "{\"kind\":\"header\",\"signature\":").String(t.Library ? "68kL" : "68kP");
  (j << ",\"library\":").Bool(t.Library) << ",\"comment\":";
  (j.Number(t.CommentOffset) << ",\"main\":").Number(t.MainOffset) << ",\"exit\":";
  (j.Number(t.ExitOffset) << ",\"calculators\":").Number(t.Calculators) << ",\"bss_table\":";
  (j.Bool(t.BssTable) << ",\"export_table\":").Bool(t.ExportTable) << ",\"libraries\":";
  j.Number(static_cast<long>(t.Libraries.size())) << "}\n";
  for (std::size_t k = 0; k < t.Libraries.size(); ++k) {
    (j << "{\"kind\":\"library\",\"index\":").Number(static_cast<long>(k)) << ",\"name\":";
    const sName Name = LibraryName(t.Libraries[k]);
    (j.String(Name.Text, Name.Length) << ",\"slot\":").Number(t.Libraries[k].Slot) << "}\n";
  }
  PutCalls(j, "import", t.Imports, TableImport, Output);
  PutCalls(j, "romcall", t.RomCalls, TableRomCall, Output);
  PutCalls(j, "ramcall", t.RamCalls, TableRamCall, Output);
  char Room[32];
  for (std::size_t e = 0; e < t.Relocations.size(); ++e) {
    const sReference &r = t.Relocations[e];
    const sName Name = ReferenceName(TableReloc, static_cast<std::uint32_t>(e), Output, Room);
    (j << "{\"kind\":\"reloc\",\"site\":").Number(r.Site) << ",\"target\":";
    (j.Number(r.Entry) << ",\"name\":").String(Name.Text, Name.Length) << "}\n";
  }
  for (std::size_t e = 0; e < t.Bss.size(); ++e) {
    const sReference &r = t.Bss[e];
    const sName Name = ReferenceName(TableBss, static_cast<std::uint32_t>(e), Output, Room);
    (j << "{\"kind\":\"bss\",\"site\":").Number(r.Site) << ",\"offset\":";
    (j.Number(r.Entry) << ",\"name\":").String(Name.Text, Name.Length) << "}\n";
  }
  if (t.BssTable)
    (j << "{\"kind\":\"bss_size\",\"size\":").Number(static_cast<long>(t.BssSize)) << "}\n";
  for (const sExport &e : t.Exports) {
    (j << "{\"kind\":\"export\",\"number\":").Number(e.Number) << ",\"offset\":";
    TextWriter w(Room); // "%s@%04X" of the variable's name, as the reader names exports
    (w.Text(Buffer->Name) << "@").Hex(e.Number, 4);
    (j.Number(e.Offset) << ",\"name\":").String(Room, w.Length()) << "}\n";
  }
  if (t.Db92)
    (j << "{\"kind\":\"db92\",\"block\":").Number(t.Db92Block) << "}\n";
  PutDb92(j, "db92_label", t.Db92Labels, false);
  PutDb92(j, "db92_variable", t.Db92Variables, true);
  (j << "{\"kind\":\"start_block\",\"offset\":").Number(static_cast<long>(t.StartBlock.From))
      << ",\"end\":";
  j.Number(static_cast<long>(t.StartBlock.To)) << "}\n";
  (j << "{\"kind\":\"trailer\",\"offset\":").Number(static_cast<long>(t.Trailer.From)) << ",\"end\":";
  j.Number(static_cast<long>(t.Trailer.To)) << "}\n";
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
    (j << "{\"kind\":\"hidden\",\"from\":").Number(static_cast<long>(i)) << ",\"to\":";
    j.Number(static_cast<long>(End)) << "}\n";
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

  List Output;
  Output.Merge(ListFirst);
  Output.Merge(ListLabels);
  Output.Merge(ListDisas);
  Output.SortFollowingToOffset();

  sViewState v{&Output, sSites()};

  JsonWriter j;
  (j << "{\"kind\":\"format\",\"version\":").Number(RecordsVersion) << "}\n";
  std::vector<const sListItem *> Labels; // at the offset being walked
  std::vector<const sListItem *> AllLabels;
  long NbLines = 0;
  word LabelsAt = 0;
  for (const sListItem *p = Output.First; p; p = p->Next) {
    if (p->Type == TypeLabel) {
      if (!Labels.empty() && LabelsAt != p->Offset)
        Labels.clear();
      Labels.push_back(p);
      LabelsAt = p->Offset;
      AllLabels.push_back(p);
    } else if (p->Type == TypeDisas || p->Type == TypeData) {
      if (!Labels.empty() && LabelsAt != p->Offset)
        Labels.clear();
      PutLine(j, p, Labels, v);
      Labels.clear();
      ++NbLines;
    }
  }
  for (const sListItem *p : AllLabels) {
    (j << "{\"kind\":\"label\",\"offset\":").Number(p->Offset) << ",\"name\":";
    j.String(p->Label, p->Label ? p->Length : 0) << "}\n";
  }
  PutTables(j, Output);
  (j << "{\"kind\":\"summary\",\"version\":").Number(RecordsVersion) << ",\"size\":";
  (j.Number(Buffer->Size) << ",\"name\":").String(Buffer->Name) << ",\"signature\":";
  j.String(Model.Tables.Library ? "68kL" : "68kP") << ",\"lines\":";
  (j.Number(NbLines) << ",\"labels\":").Number(static_cast<long>(AllLabels.size())) << ",\"warnings\":[";
  if (Leftover)
    j.String("There might have been at least one error.");
  j << "]}\n";
  j.Flush();
  Output.Free();
}
