// The proposal of an info file: "doorstep --propose VARFILE [INFOFILE]".
//
// doorstep lists as code only what it traces from the entry points it knows.
// The proposer looks for the program's own evidence of code that the trace
// misses (stored pointers, DB92 names, switch tables, the bytes between two
// routines) and of calls that never return (whose next bytes the trace takes
// for code), and tries each candidate record in a trial: a whole new trace
// of the program in this process, with the records as they stand and the
// candidate. A candidate is kept when its trial lists new code that is clean
// (no illegal word, no byte that was not data before, every path ending,
// no new warning) or, for a stop point, when no code of an entry point is
// lost. Rounds of entry points and stop points go on until a round keeps
// nothing, so that proposing again from the proposal adds nothing.
//
// A trial comes back from the stops that end an ordinary run (a damaged
// table, a longword reference read as a word, memory running out): TrialExit
// (base/output.h) throws to the trial, which reads the message from the
// output buffers, and ResetRun makes the process ready for the next trial.
// During a trial both streams write nowhere; the proposal and its reasons are
// kept aside and written at the end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cerrno>

#include "driver/doorstep.h"
#include "m68k/decode.h"
#include "m68k/table.h"
#include "run/model.h"
#include "run/run.h"

namespace {

constexpr std::size_t Span = 0x10000; // every program offset

struct sTrialStop {
  int Status;
};
[[noreturn]] void StopTrial(int Status) { throw sTrialStop{Status}; }

// How the flow leaves a listed line.
enum class tWay : std::uint8_t { Next, Ret, Jump, Call, Cond };

// Values of an address register as the register analysis finds them.
constexpr std::int32_t Unknown = -1;
constexpr std::int32_t Loop = -2;

// Bits of a listing's offsets.
constexpr std::uint8_t BitCode = 1;    // a byte of a listed instruction (or illegal word)
constexpr std::uint8_t BitData = 2;    // a byte of a data line
constexpr std::uint8_t BitLabel = 4;   // a label stands here
constexpr std::uint8_t BitStart = 8;   // an instruction line starts here
constexpr std::uint8_t BitIllegal = 16; // ... and it is an illegal word
constexpr std::uint8_t BitStop = 32;   // a stop point of the trial
constexpr std::uint8_t BitGoesOn = 64; // the trace goes on after the line that starts here

// How the code uses an address that one of its instructions names: jumped
// to through a register or an index (code), read or written through it
// (data), or kept, pushed or passed on (taken). By: the first instruction of
// each use.
constexpr std::uint8_t UseCode = 1, UseData = 2, UseTaken = 4;
struct sUse {
  std::uint8_t Bits = 0;
  word By[3] = {0, 0, 0};
  std::uint8_t ByKind[3] = {0, 0, 0}; // 0 lea, 1 pea, 2 other
};

// What one trial lists.
struct sListing {
  int Status = 1;
  bool RamError = false;    // stopped on a longword reference read as a word
  std::int32_t FatalAt = -1; // ... in the instruction at this offset, when found
  bool Leftover = false;    // the warning of a reference shown nowhere
  std::string Message;      // the run's own message when it stopped
  std::vector<std::uint8_t> Bits;
  std::vector<std::uint8_t> Len;
  std::vector<tWay> Way;
  std::vector<std::int32_t> Target; // the offset the flow goes to, or -1
  std::vector<std::uint8_t> IndReg; // jmp/jsr (aN), aN below a7: N; else 0xFF
  std::vector<word> Order;          // the instruction lines' offsets, ascending
  std::set<word> Cuts;              // stop points of the trial that are not proposed
  // Where routines start: the header's and the exports' entry points, DB92
  // names, relocation targets and the targets of calls; made when first asked.
  std::vector<bool> Routine;
  // How the code uses the addresses it names (see AddressUses); made when
  // first asked.
  bool UsesMade = false;
  std::map<word, struct sUse> Uses;
  // The register analysis, made when first asked.
  bool Analysed = false;
  std::vector<std::int32_t> IndexOf;
  std::unordered_map<word, std::vector<std::pair<word, tWay>>> Sources;
  std::unordered_map<word, std::int32_t> Loaded;

  bool Ok() const { return Status == 0 && !RamError; }
  bool Code(std::size_t o) const { return o < Span && (Bits[o] & BitStart); }
  bool CodeByte(std::size_t o) const { return o < Span && (Bits[o] & BitCode); }
  bool Data(std::size_t o) const { return o < Span && (Bits[o] & BitData); }
};
using tListing = std::shared_ptr<sListing>;

// The program as its tables tell where code may be.
struct sProgram {
  std::vector<byte> Data;
  tBuffer Image{};
  word Main = 0, Exit = 0;
  std::map<word, word> Relocs; // site -> target
  std::set<word> RelocTargets;
  std::vector<word> Exports;
  std::map<word, std::string> Db92; // labelled offset -> name
  std::vector<bool> RefSite;        // a stored reference of the tables starts here
};

struct sRecord {
  bool Stop;
  word Offset;
  std::string Reason;
};

struct sProposer {
  const char *VarPath = nullptr;
  std::string Given;
  std::vector<sRecord> Added;
  sProgram Prog;
  bool HaveProgram = false;
  std::map<std::string, tListing> Cache;
};

sProposer P;

std::string Hex(unsigned v, int Digits = 0) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*X", Digits, v);
  return b;
}

std::string RecordText(bool Stop, word Offset) {
  return std::string(Stop ? "StopPoint =" : "EntryPoint =") + Hex(Offset) + "\n";
}

// --------------------------------------------------------------- the trials

// Whether the instruction at o, traced now, stops the run on a longword
// reference read as a word.
bool Trips(word o) {
  sInstruction I;
  if (!DecodeInstruction(Buffer, o, I))
    return false;
  auto Bad = [](const sOperand &op) {
    if (!op.Inside || !op.Lookup || !op.WordLookup)
      return false;
    const sListItem *Item = ListImported.Search(op.At);
    return Item && !(Item->PointTo & 0x8000);
  };
  for (int t = 0; t < I.NbTrials; ++t)
    if (Bad(I.Trials[t].Operand))
      return true;
  if (I.Row >= 0)
    for (int i = 0; i < I.NbOperands; ++i)
      if (Bad(I.Operands[i]))
        return true;
  return false;
}

// Where a trace that stopped on a word-sized reference stood: the
// instruction after the last line, when the flow went on to it, or the entry
// point being traced.
std::int32_t FatalOffset() {
  if (const sListItem *Last = ListDisas.Last; Last && Last->Type == TypeDisas) {
    const std::size_t Next = std::size_t(Last->Offset) + Last->PointTo;
    sInstruction I;
    if (Next < Buffer->Size && !(Buffer->Flags[Next] & FlagCode) &&
        !ListStopPoints.Search(static_cast<word>(Next)) &&
        DecodeInstruction(Buffer, Last->Offset, I) &&
        (I.Row < 0 || I.Flow == FlowNext || I.Flow == FlowConditional || I.Flow == FlowCall) &&
        Trips(static_cast<word>(Next)))
      return static_cast<std::int32_t>(Next);
  }
  if (const sListItem *Entry = ListEntryPoints.First;
      Entry && Entry->Offset < Buffer->Size && Trips(Entry->Offset))
    return Entry->Offset;
  return -1;
}

// The program's bytes and tables, from the first trial that read them.
void TakeProgram() {
  sProgram &g = P.Prog;
  g.Data.assign(Buffer->File, Buffer->File + Buffer->Size);
  g.Image.File = g.Data.data();
  g.Image.Flags = nullptr;
  std::memcpy(g.Image.Name, Buffer->Name, sizeof g.Image.Name);
  g.Image.Size = Buffer->Size;
  const sDoorsTables &t = Model.Tables;
  g.Main = t.MainOffset;
  g.Exit = t.ExitOffset;
  if (!t.Read && Buffer->Size >= 16) {
    g.Main = ToWord(Buffer->File + 12);
    g.Exit = ToWord(Buffer->File + 14);
  }
  g.RefSite.assign(Span, false);
  for (word Site : t.Sites)
    g.RefSite[Site] = true;
  for (const sReference &r : t.Bss)
    g.RefSite[r.Site] = true;
  for (const sReference &r : t.Relocations) {
    g.Relocs[r.Site] = r.Entry;
    g.RelocTargets.insert(r.Entry);
    g.RefSite[r.Site] = true;
  }
  for (const sExport &e : t.Exports)
    g.Exports.push_back(e.Offset);
  for (const sDb92Entry &e : t.Db92Labels)
    g.Db92[e.Target] = std::string(reinterpret_cast<const char *>(Buffer->File) + e.NameAt,
                                   e.NameLength);
  P.HaveProgram = true;
}

// The lines of the trace just made.
// A listing of no line, as a run that stopped gives.
void Clear(sListing &L) {
  L.Bits.assign(Span, 0);
  L.Len.assign(Span, 0);
  L.Way.assign(Span, tWay::Next);
  L.Target.assign(Span, -1);
  L.IndReg.assign(Span, 0xFF);
}

void Extract(sListing &L) {
  std::unordered_set<std::uint32_t> Shown;
  for (const sShownReference &s : Model.Shown)
    Shown.insert(std::uint32_t(s.Line) << 16 | s.Site);
  for (const sListItem *Item = ListDisas.First; Item; Item = Item->Next) {
    const word o = Item->Offset;
    const std::size_t End = std::min<std::size_t>(std::size_t(o) + Item->PointTo, Span);
    if (Item->Type == TypeData) {
      for (std::size_t b = o; b < End; ++b)
        L.Bits[b] |= BitData;
      continue;
    }
    if (Item->Type != TypeDisas)
      continue;
    L.Len[o] = static_cast<std::uint8_t>(Item->PointTo);
    L.Bits[o] |= BitStart;
    for (std::size_t b = o; b < End; ++b)
      L.Bits[b] |= BitCode;
    sInstruction I;
    if (!DecodeInstruction(Buffer, o, I) || I.Row < 0) {
      L.Bits[o] |= BitIllegal | BitGoesOn;
      continue;
    }
    if (I.Flow == FlowNext || I.Flow == FlowConditional || I.Flow == FlowCall)
      L.Bits[o] |= BitGoesOn;
    if (I.Opcode == 0x4E75 || I.Opcode == 0x4E73 || I.Opcode == 0x4E77) {
      L.Way[o] = tWay::Ret;
      continue;
    }
    switch (I.Flow) {
    case FlowBranch:
    case FlowJump:
      L.Way[o] = tWay::Jump;
      break;
    case FlowCall:
      L.Way[o] = tWay::Call;
      break;
    case FlowConditional:
      L.Way[o] = tWay::Cond;
      break;
    default:
      continue;
    }
    bool IsShown[2] = {false, false};
    std::int32_t RelocTarget[2] = {-1, -1};
    for (int i = 0; i < I.NbOperands; ++i) {
      const sOperand &op = I.Operands[i];
      if (op.Inside && op.Lookup && Shown.count(std::uint32_t(o) << 16 | op.At)) {
        IsShown[i] = true;
        if (auto r = P.Prog.Relocs.find(op.At); r != P.Prog.Relocs.end())
          RelocTarget[i] = r->second;
      }
    }
    const sFlowTarget f = FlowTarget(I, IsShown, RelocTarget);
    if (f.Has)
      L.Target[o] = f.Target;
    const word Jmp = I.Opcode & 0xFFC0;
    if ((Jmp == 0x4EC0 || Jmp == 0x4E80) && I.NbOperands == 1 && I.Operands[0].Mode == ModeInd &&
        I.Operands[0].Reg <= 6)
      L.IndReg[o] = I.Operands[0].Reg;
  }
  for (const sListItem *Item = ListLabels.First; Item; Item = Item->Next)
    L.Bits[Item->Offset] |= BitLabel;
  for (const sListItem *Item = ListStopPoints.First; Item; Item = Item->Next)
    L.Bits[Item->Offset] |= BitStop;
  for (std::size_t o = 0; o < Span; ++o)
    if (L.Bits[o] & BitStart)
      L.Order.push_back(static_cast<word>(o));
}

// The first line of a stopped run's message: standard error's lines first,
// then the first four of standard output, as a run's reader finds it.
std::string MessageOf(std::string_view ErrText, std::string_view OutText) {
  auto Find = [](std::string_view Text, std::size_t MaxLines) -> std::string {
    std::size_t Lines = 0;
    while (Lines < MaxLines) {
      const std::size_t End = Text.find('\n');
      const std::string_view Line = Text.substr(0, End);
      if (Line.starts_with("Erreur") || Line.starts_with("Error"))
        return std::string(Line);
      if (End == std::string_view::npos)
        break;
      Text.remove_prefix(End + 1);
      ++Lines;
    }
    return {};
  };
  std::string m = Find(ErrText, SIZE_MAX);
  return m.empty() ? Find(OutText, 4) : m;
}

// One trial: the whole run with these records, traced and not printed.
tListing Trace(const std::string &Text) {
  auto L = std::make_shared<sListing>();
  Clear(*L);
  ResetRun();
  const int OutFd = Out.Fd, ErrFd = Err.Fd;
  Out.Fd = Err.Fd = -1; // a trial writes nowhere
  TrialExit = StopTrial;
  const std::string_view Records(Text);
  int Status = 0;
  try {
    Status = LoadRun(P.VarPath, nullptr, &Records);
    if (Status == 0) {
      if (!P.HaveProgram)
        TakeProgram();
      ComputeFlags();
    }
  } catch (const sTrialStop &s) {
    Status = s.Status;
  }
  TrialExit = nullptr;
  L->Status = Status;
  const std::string_view ErrText(Err.Data, Err.Used), OutText(Out.Data, Out.Used);
  L->RamError = ErrText.find("Erreur : RAM call should be WORD.") != std::string_view::npos;
  if (Status != 0)
    L->Message = MessageOf(ErrText, OutText);
  if (Buffer && !P.HaveProgram && Model.Tables.Read)
    TakeProgram();
  if (L->RamError && Buffer)
    L->FatalAt = FatalOffset();
  if (Status == 0) {
    Extract(*L);
    L->Leftover = ListImported.card() != 0;
  }
  ResetRun();
  Out.Fd = OutFd;
  Err.Fd = ErrFd;
  ResetOutput();
  return L;
}

tListing Run(const std::string &Text) {
  if (auto c = P.Cache.find(Text); c != P.Cache.end())
    return c->second;
  if (P.Cache.size() >= 32)
    P.Cache.clear(); // the listings are large; the recent ones are those asked again
  tListing L = Trace(Text);
  P.Cache.emplace(Text, L);
  return L;
}

std::string Text(const std::vector<std::pair<bool, word>> &Extra = {}) {
  std::string t = P.Given;
  for (const sRecord &r : P.Added)
    t += RecordText(r.Stop, r.Offset);
  for (const auto &[Stop, o] : Extra)
    t += RecordText(Stop, o);
  return t;
}

std::string WithCuts(const std::string &t, const std::set<word> &Cuts) {
  std::string s = t;
  for (word c : Cuts)
    s += RecordText(true, c);
  return s;
}

// The listing of the present records and Extra. When the run stops on a
// stored longword reference read as a word, the trace is cut right at the
// instruction that reads it, again until the run goes through, so that the
// rest can still be seen.
tListing Base(const std::vector<std::pair<bool, word>> &Extra = {}) {
  const std::string t = Text(Extra);
  tListing L = Run(t);
  if (!L->RamError)
    return L;
  std::set<word> Cuts;
  if (!Extra.empty()) {
    const tListing Plain = Base();
    if (!Plain->RamError)
      Cuts = Plain->Cuts;
  }
  tListing Cut = Cuts.empty() ? L : Run(WithCuts(t, Cuts));
  for (int n = 0; Cut->RamError && n < 512; ++n) {
    if (Cut->FatalAt < 0 || Cuts.count(static_cast<word>(Cut->FatalAt)))
      break;
    Cuts.insert(static_cast<word>(Cut->FatalAt));
    Cut = Run(WithCuts(t, Cuts));
  }
  if (Cut->RamError)
    return L;
  Cut->Cuts = Cuts;
  return Cut;
}

// The values of the records with this key, read as a run reads them.
std::set<word> RecordValues(const std::string &t, const char *Key) {
  struct sWant {
    const char *Key;
    std::set<word> Values;
  } Want{Key, {}};
  std::string Copy = t;
  if (Copy.empty())
    return {};
  if (std::FILE *f = fmemopen(Copy.data(), Copy.size(), "r")) {
    ReadInfoRecords(
        f,
        [](const char *k, word o, void *c) {
          auto *w = static_cast<sWant *>(c);
          if (std::strcmp(k, w->Key) == 0)
            w->Values.insert(o);
        },
        &Want);
    std::fclose(f);
  }
  return Want.Values;
}

// -------------------------------------------------------- the flow of lines

std::int32_t ValueBefore(sListing &L, word Off, int Reg, std::vector<word> &Visiting, int &Budget);

// The code offset that aN holds after the instruction at p.
std::int32_t ValueAfter(sListing &L, word p, int Reg, std::vector<word> &Visiting, int &Budget) {
  sInstruction I;
  if (!DecodeInstruction(&P.Prog.Image, p, I) || I.Row < 0)
    return ValueBefore(L, p, Reg, Visiting, Budget);
  const std::string_view Mn(MnemonicTexts[I.Row][I.Form].Text, MnemonicTexts[I.Row][I.Form].Length);
  const int n = I.NbOperands;
  auto Names = [&](const sOperand &op, tOperandMode Mode) { return op.Mode == Mode && op.Reg == Reg; };
  if (n && Names(I.Operands[n - 1], ModeAn)) {
    const sOperand &s = I.Operands[0];
    if (Mn == "lea" && s.Mode == ModePCDisp)
      return s.Target;
    if ((Mn == "lea" && (s.Mode == ModeAbsW || s.Mode == ModeAbsL)) ||
        (Mn == "movea.l" && s.Mode == ModeImm)) {
      if (auto r = P.Prog.Relocs.find(s.At); s.Inside && r != P.Prog.Relocs.end())
        return r->second;
    }
    return Unknown;
  }
  for (int i = 0; i < n; ++i)
    if (Names(I.Operands[i], ModePostInc) || Names(I.Operands[i], ModePreDec) ||
        (Mn == "exg" && Names(I.Operands[i], ModeAn)))
      return Unknown;
  if (Mn.starts_with("movem") && n && I.Operands[n - 1].Mode == ModeRegList)
    return Unknown;
  if (Reg <= 1 && (Mn.starts_with("bsr") || Mn == "jsr" || Mn == "trap"))
    return Unknown; // scratch registers do not outlive a call
  return ValueBefore(L, p, Reg, Visiting, Budget);
}

void Analyse(sListing &L) {
  if (L.Analysed)
    return;
  L.Analysed = true;
  L.IndexOf.assign(Span, -1);
  for (std::size_t i = 0; i < L.Order.size(); ++i) {
    const word o = L.Order[i];
    L.IndexOf[o] = static_cast<std::int32_t>(i);
    if (L.Target[o] >= 0 && L.Way[o] != tWay::Next)
      L.Sources[static_cast<word>(L.Target[o])].push_back({o, L.Way[o]});
  }
}

std::int32_t ValueBefore(sListing &L, word Off, int Reg, std::vector<word> &Visiting, int &Budget) {
  if (--Budget < 0)
    return Unknown;
  if (std::find(Visiting.begin(), Visiting.end(), Off) != Visiting.end())
    return Loop;
  std::vector<word> Preds;
  const std::int32_t i = L.IndexOf[Off];
  if (i > 0) {
    const word Prev = L.Order[i - 1];
    if (Prev + L.Len[Prev] == Off && L.Way[Prev] != tWay::Ret && L.Way[Prev] != tWay::Jump)
      Preds.push_back(Prev);
  }
  if (L.Bits[Off] & BitLabel) {
    auto s = L.Sources.find(Off);
    if (s == L.Sources.end() || s->second.empty())
      return Unknown; // reached from elsewhere too
    for (const auto &[o, Way] : s->second)
      if (Way == tWay::Call)
        return Unknown;
    for (const auto &[o, Way] : s->second)
      Preds.push_back(o);
  }
  if (Preds.empty())
    return Unknown;
  Visiting.push_back(Off);
  std::set<std::int32_t> Values;
  for (word p : Preds)
    Values.insert(ValueAfter(L, p, Reg, Visiting, Budget));
  Visiting.pop_back();
  Values.erase(Loop);
  if (Values.empty())
    return Loop;
  return Values.size() == 1 ? *Values.begin() : Unknown;
}

// The code offset that aN holds when the instruction at Off starts, when
// every path into it loads the register with lea or movea.l of the same
// label and nothing after that changes it: gcc calls a routine that it calls
// more than once through a register loaded so.
std::int32_t Loaded(sListing &L, word Off, int Reg) {
  Analyse(L);
  if (auto c = L.Loaded.find(Off); c != L.Loaded.end())
    return c->second;
  std::vector<word> Visiting;
  int Budget = 400;
  std::int32_t v = ValueBefore(L, Off, Reg, Visiting, Budget);
  if (v < 0)
    v = Unknown;
  L.Loaded[Off] = v;
  return v;
}

// How the flow leaves the line at o, and where to (-1: nowhere known). Not
// Direct: a jmp or jsr through a register loaded with a label goes there.
std::pair<tWay, std::int32_t> Flow(sListing &L, word o, bool Direct = false) {
  if (!Direct && L.IndReg[o] != 0xFF)
    return {L.Way[o], Loaded(L, o, L.IndReg[o])};
  return {L.Way[o], L.Target[o]};
}

// ------------------------------------------------------------ entry points

std::set<word> Entries() {
  std::set<word> e = RecordValues(Text(), "EntryPoint");
  e.insert(P.Prog.Exports.begin(), P.Prog.Exports.end());
  if (P.Prog.Main)
    e.insert(P.Prog.Main);
  if (P.Prog.Exit)
    e.insert(P.Prog.Exit);
  return e;
}

// Every branch and call of the new instructions reaches code (not a stop
// point, not the middle of an instruction).
bool BranchesReachCode(sListing &L, const std::vector<word> &New) {
  for (word o : New) {
    const std::int32_t t = Flow(L, o).second;
    if (t >= 0 && !L.Code(static_cast<std::size_t>(t)))
      return false;
  }
  return true;
}

// Every run of the new instructions ends with a return, a jump or a branch,
// or joins code listed at an instruction boundary.
bool Ends(sListing &L, const std::vector<word> &New, const sListing &Known) {
  const std::set<word> Is(New.begin(), New.end());
  for (word o : New) {
    const std::size_t Next = std::size_t(o) + L.Len[o];
    if (Next < Span && Is.count(static_cast<word>(Next)))
      continue;
    const tWay w = Flow(L, o).first;
    if (w == tWay::Ret || w == tWay::Jump)
      continue;
    if (Known.Code(Next))
      continue;
    return false;
  }
  return true;
}

// The runs of data between the end of a routine (rts, a jump or a branch)
// and the next code, unlabelled (nothing points into them): where a routine
// that nothing calls, linked in with the others, lies. The bytes from the
// end of the header to the first code count as well: the program's first
// section begins there, most often its code. Start -> end.
std::map<word, word> Gaps(sListing &L) {
  std::map<word, word> Out;
  if (!L.Order.empty()) {
    std::size_t a = 0;
    while (a < L.Order[0] && !L.Data(a) && !(L.Bits[a] & BitLabel))
      ++a;
    const std::size_t b = L.Order[0];
    bool Clean = a < b && a % 2 == 0;
    for (std::size_t x = a; x < b && Clean; ++x)
      Clean = L.Data(x) && !(L.Bits[x] & BitLabel);
    if (Clean)
      Out[static_cast<word>(a)] = static_cast<word>(b);
  }
  for (std::size_t i = 0; i < L.Order.size(); ++i) {
    const word o = L.Order[i];
    const std::size_t a = std::size_t(o) + L.Len[o];
    const std::size_t Next = i + 1 < L.Order.size() ? L.Order[i + 1] : Span;
    const tWay w = Flow(L, o, true).first;
    if (a % 2 || Next <= a || (w != tWay::Ret && w != tWay::Jump))
      continue;
    // Up to the next code, or to the first name that the program gives to
    // data before it: the functions of a program come before its constants.
    std::size_t b = a;
    while (b < Next && L.Data(b) && !(b > a && (L.Bits[b] & BitLabel)))
      ++b;
    if (b > a && !(L.Bits[a] & BitLabel) && (b == Next || (L.Bits[b] & BitLabel)))
      Out[static_cast<word>(a)] = static_cast<word>(b);
  }
  return Out;
}

// Where a gap that ends at b ends: the code there, or named data.
std::string GapTo(const sListing &L, word b) {
  return std::string(L.Code(b) ? " to the code at $" : " to the named data at $") + Hex(b, 4);
}

// The start of a reason about the gap from a: the unreferenced bytes from
// there, or from the end of the header when no code comes before them.
std::string GapFrom(const sListing &L, word a) {
  const bool Header = L.Order.empty() || L.Order[0] > a;
  return std::string("the unreferenced bytes from ") +
         (Header ? "the end of the header at $" : "$") + Hex(a, 4);
}

bool Named(word o) { return P.Prog.Db92.count(o) || P.Prog.RelocTargets.count(o); }

std::string Count(std::size_t n) {
  return std::to_string(n) + (n > 1 ? " instructions" : " instruction");
}

// How the flow leaves the instruction I and where it goes, as a trace finds
// it, with the stored references taken from the tables.
std::pair<tWay, std::int32_t> WayOf(const sInstruction &I) {
  if (I.Row < 0)
    return {tWay::Next, -1};
  if (I.Opcode == 0x4E75 || I.Opcode == 0x4E73 || I.Opcode == 0x4E77)
    return {tWay::Ret, -1};
  tWay w;
  switch (I.Flow) {
  case FlowBranch:
  case FlowJump:
    w = tWay::Jump;
    break;
  case FlowCall:
    w = tWay::Call;
    break;
  case FlowConditional:
    w = tWay::Cond;
    break;
  default:
    return {tWay::Next, -1};
  }
  bool IsShown[2] = {false, false};
  std::int32_t RelocTarget[2] = {-1, -1};
  for (int i = 0; i < I.NbOperands; ++i) {
    const sOperand &op = I.Operands[i];
    if (op.Inside && op.Lookup && P.Prog.RefSite[op.At]) {
      IsShown[i] = true;
      if (auto r = P.Prog.Relocs.find(op.At); r != P.Prog.Relocs.end())
        RelocTarget[i] = r->second;
    }
  }
  const sFlowTarget f = FlowTarget(I, IsShown, RelocTarget);
  return {w, f.Has ? std::int32_t(f.Target) : -1};
}

bool RoutineStart(const sListing &B, std::size_t o) {
  auto &L = const_cast<sListing &>(B);
  if (L.Routine.empty()) {
    L.Routine.assign(Span, false);
    for (word e : P.Prog.Exports)
      L.Routine[e] = true;
    L.Routine[P.Prog.Main] = L.Routine[P.Prog.Exit] = true;
    for (const auto &[o, n] : P.Prog.Db92)
      L.Routine[o] = true;
    for (const auto &[Site, t] : P.Prog.Relocs)
      L.Routine[t] = true;
    for (word c : L.Order)
      if (L.Way[c] == tWay::Call && L.Target[c] >= 0)
        L.Routine[static_cast<std::size_t>(L.Target[c])] = true;
  }
  return L.Routine[o];
}

// Whether an operand of I shows the stored reference at Site by name.
bool ShowsReference(const sInstruction &I, word Site) {
  if (I.Row < 0)
    return false;
  for (int i = 0; i < I.NbOperands; ++i)
    if (I.Operands[i].Inside && I.Operands[i].Lookup && I.Operands[i].At == Site)
      return true;
  return false;
}

// A first look at an entry point at Cand without a trial: the code that a
// trace from Cand would add to the listing B, decoded here. False when the
// trial would surely refuse it (an illegal word, a byte that is not data, a
// branch or call to no instruction, a path that runs off, a gap not filled
// by one routine); true when it may pass, which its trial then tells.
bool Plausible(const sListing &B, word Cand, std::int32_t GapEnd, bool Gap,
               std::vector<word> &Stops) {
  const std::size_t Size = P.Prog.Data.size();
  std::vector<std::uint8_t> Mine(Span, 0); // 1 a byte of a new line, 2 a new line starts here
  std::vector<word> Starts, Queue{Cand};
  for (std::size_t q = 0; q < Queue.size(); ++q) {
    std::size_t o = Queue[q];
    for (;;) {
      if (o >= Size || (B.Bits[o] & (BitCode | BitStop)) || (Mine[o] & 1))
        break;
      sInstruction I;
      if (!DecodeInstruction(&P.Prog.Image, static_cast<word>(o), I))
        break;
      if (I.Row < 0)
        return false;
      if (I.Overrun || Starts.size() > 20000)
        return true; // left to the trial
      for (std::size_t b = o; b < o + I.Length; ++b) {
        if (!B.Data(b))
          return false;
        // A name inside the instruction: something points into the middle
        // of it, so these bytes are not this instruction.
        if (b > o && (B.Bits[b] & BitLabel))
          return false;
        // A stored reference inside it that no operand shows: the run would
        // warn that a reference was shown nowhere.
        if (P.Prog.RefSite[b] && !B.Leftover && !ShowsReference(I, static_cast<word>(b)))
          return false;
        Mine[b] |= 1;
      }
      Mine[o] |= 2;
      Starts.push_back(static_cast<word>(o));
      const auto [w, t] = WayOf(I);
      if (t >= 0)
        Queue.push_back(static_cast<word>(t));
      if (w == tWay::Ret || w == tWay::Jump) {
        // rte and rtr end the routine, though a trace would go on: a stop
        // point right after them comes with the entry point.
        const std::size_t After = o + I.Length;
        if ((I.Opcode == 0x4E73 || I.Opcode == 0x4E77) && After < Size && B.Data(After) &&
            !(B.Bits[After] & BitStop))
          Stops.push_back(static_cast<word>(After));
        break;
      }
      o += I.Length;
    }
  }
  std::sort(Starts.begin(), Starts.end());
  // Bytes that decode to a few plain instructions falling into a routine
  // that is there already are most often the data before it: code of its
  // own does something (a jump, a call, a return) before it joins; a
  // conditional branch alone does not tell.
  bool Acts = false, IntoRoutine = false;
  for (word o : Starts) {
    sInstruction I;
    DecodeInstruction(&P.Prog.Image, o, I);
    const auto [w, t] = WayOf(I);
    if (t >= 0 && !(Mine[t] & 2) && !B.Code(static_cast<std::size_t>(t)))
      return false;
    const std::size_t Next = std::size_t(o) + I.Length;
    if (w != tWay::Ret && w != tWay::Jump && !(Next < Span && (Mine[Next] & 2)) && !B.Code(Next))
      return false;
    Acts = Acts || w == tWay::Ret || w == tWay::Jump || w == tWay::Call;
    IntoRoutine = IntoRoutine || (Next < Span && !(Mine[Next] & 2) && RoutineStart(B, Next));
  }
  if (!Acts && IntoRoutine)
    return false;
  if (Gap) {
    for (std::size_t b = Cand; b < std::size_t(GapEnd); ++b)
      if (!(Mine[b] & 1))
        return false;
    if (Starts.empty())
      return false;
    sInstruction I;
    DecodeInstruction(&P.Prog.Image, Starts.back(), I);
    const std::size_t End = std::size_t(Starts.back()) + I.Length;
    if (End > std::size_t(GapEnd))
      return false;
    for (std::size_t b = 0; b < Span; ++b)
      if ((Mine[b] & 1) && (b < Cand || b >= std::size_t(GapEnd)))
        return false;
    const tWay w = WayOf(I).first;
    if (w != tWay::Ret && w != tWay::Jump)
      return false;
  }
  return true;
}

// The reason for an entry point at Cand, or empty when its trial does not
// show a clean routine.
std::string TryEntry(word Cand, const std::string &Why, std::int32_t GapEnd,
                     std::vector<word> &Stops) {
  const tListing BaseL = Base();
  const bool Gap = GapEnd >= 0 && !Named(Cand);
  Stops.clear();
  if (!Plausible(*BaseL, Cand, GapEnd, Gap, Stops))
    return {};
  std::vector<std::pair<bool, word>> Extra{{false, Cand}};
  for (word x : Stops)
    Extra.push_back({true, x});
  const tListing Trial = Base(Extra);
  if (!Trial->Ok())
    return {};
  if (!Stops.empty())
    for (word o : BaseL->Order)
      if (!Trial->Code(o))
        return {}; // the stops cut code that was there
  std::vector<word> New;
  for (word o : Trial->Order)
    if (!BaseL->Code(o))
      New.push_back(o);
  if (!Trial->Code(Cand) || BaseL->Code(Cand))
    return {};
  if (Gap) {
    // Bytes between routines: they must decode to exactly one routine that
    // fills the gap and ends right where the next code begins.
    std::vector<bool> Covered(Span, false);
    for (word o : New)
      for (std::size_t b = o; b < std::size_t(o) + Trial->Len[o] && b < Span; ++b)
        Covered[b] = true;
    for (std::size_t b = 0; b < Span; ++b)
      if (Covered[b] != (b >= Cand && b < std::size_t(GapEnd)))
        return {};
    const tWay w = Flow(*Trial, New.back()).first;
    if (w != tWay::Ret && w != tWay::Jump)
      return {};
  }
  for (word o : New) {
    if (Trial->Bits[o] & BitIllegal)
      return {};
    for (std::size_t b = o; b < std::size_t(o) + Trial->Len[o]; ++b)
      if (!BaseL->Data(b))
        return {};
  }
  if (Trial->Leftover && !BaseL->Leftover)
    return {};
  if (!BranchesReachCode(*Trial, New) || !Ends(*Trial, New, *BaseL))
    return {};
  if (Gap)
    return GapFrom(*BaseL, Cand) + GapTo(*BaseL, static_cast<word>(GapEnd)) +
           " decode to one routine that fills them (" + Count(New.size()) + ")";
  return Why + " at $" + Hex(Cand, 4) + " decodes to a routine that ends (" + Count(New.size()) +
         ")";
}

// gcc's switch table after the jmp d(pc,dN.w) I at j: the case targets in
// order (those that Fits takes) and where the table ends. Before: the
// offsets of the instructions before the jump, the nearest last (the last
// eight are looked at).
struct sSwitch {
  std::vector<word> Cases;
  std::size_t Table = 0, End = 0;
};
template <typename tFits>
bool ReadSwitch(word j, const sInstruction &I, std::span<const word> Before, tFits Fits,
                sSwitch &Out) {
  const std::vector<byte> &d = P.Prog.Data;
  if (I.Row < 0 || (I.Opcode & 0xFFC0) != 0x4EC0 || I.NbOperands != 1 ||
      I.Operands[0].Mode != ModePCIndex)
    return false;
  const sOperand &op = I.Operands[0];
  const int Index = op.Index & 7;
  if ((op.Index & 8) || (op.Index & 16) || static_cast<std::int32_t>(op.Value) < 0)
    return false;
  const std::size_t Base = std::size_t(j) + 2 + static_cast<std::int32_t>(op.Value);
  const std::size_t Table = std::size_t(j) + I.Length;
  std::uint64_t Cases = 0;
  bool Known = false;
  for (std::size_t k = Before.size() >= 8 ? Before.size() - 8 : 0; k < Before.size(); ++k) {
    sInstruction C;
    if (!DecodeInstruction(&P.Prog.Image, Before[k], C) || C.Row < 0)
      continue;
    const word Cmp = C.Opcode & 0xFFC0;
    if ((Cmp == 0x0C40 || Cmp == 0x0C80) && C.NbOperands == 2 &&
        (C.Operands[0].Mode == ModeImm || C.Operands[0].Mode == ModeValue) &&
        !P.Prog.Relocs.count(C.Operands[0].At) && C.Operands[1].Mode == ModeDn &&
        C.Operands[1].Reg == Index) {
      Cases = std::uint64_t(C.Operands[0].Value & 0xFFFFFFFFu) + 1;
      Known = true;
    }
  }
  Out = sSwitch{{}, Table, Table};
  std::size_t Limit = Span;
  for (std::uint64_t k = 0; k < (Known ? Cases : 256) && Table + 2 * k + 1 < d.size(); ++k) {
    const std::size_t At = Table + 2 * k;
    if (!Known && At >= Limit)
      break;
    const word e = ToWord(d.data() + At);
    const word t = static_cast<word>(Base + static_cast<std::int16_t>(e));
    if (t % 2 || !Fits(t))
      break;
    if (t > Table)
      Limit = std::min<std::size_t>(Limit, t);
    Out.Cases.push_back(t);
    Out.End = At + 2;
  }
  return true;
}

std::string CaseWhy(std::size_t k, const sSwitch &w, word j) {
  return "case " + std::to_string(k) + " of the switch table at $" +
         Hex(static_cast<unsigned>(w.Table), 4) + " (jmp at $" + Hex(j, 4) + ")";
}

// The case targets of gcc's switch tables: jmp d(pc,dN.w), with a table of
// words right after it that hold each case's distance from the jmp's base
// (PC, the extension word, plus d). The number of cases comes from a cmpi.w
// #N,dN shortly before (N + 1), else the table ends before the first case it
// names.
std::map<word, std::string> TableTargets(sListing &L) {
  std::map<word, std::string> Out;
  for (std::size_t i = 0; i < L.Order.size(); ++i) {
    const word j = L.Order[i];
    sInstruction I;
    sSwitch w;
    const std::span<const word> Before(L.Order.data(), i);
    if (!DecodeInstruction(&P.Prog.Image, j, I) ||
        !ReadSwitch(j, I, Before, [&](word t) { return L.Data(t) || L.Code(t); }, w))
      continue;
    for (std::size_t k = 0; k < w.Cases.size(); ++k)
      Out.emplace(w.Cases[k], CaseWhy(k, w, j));
  }
  return Out;
}

std::string_view MnemonicOf(const sInstruction &I) {
  if (I.Row < 0)
    return "dc.w";
  return {MnemonicTexts[I.Row][I.Form].Text, MnemonicTexts[I.Row][I.Form].Length};
}

bool IsJump(std::string_view Mn) { return Mn == "jmp" || Mn == "jsr"; }

bool MemoryOn(const sOperand &op, int Reg) {
  return op.Reg == Reg && (op.Mode == ModeInd || op.Mode == ModeDisp || op.Mode == ModeIndex ||
                           op.Mode == ModePostInc || op.Mode == ModePreDec);
}

void NoteUse(sListing &L, word Target, std::uint8_t Bit, word By, std::uint8_t Kind) {
  sUse &u = L.Uses[Target];
  const int i = Bit == UseCode ? 0 : Bit == UseData ? 1 : 2;
  if (!(u.Bits & Bit)) {
    u.By[i] = By;
    u.ByKind[i] = Kind;
  }
  u.Bits |= Bit;
}

// What the instructions after the one at From do with the address that it
// put in aN: the first that jumps through aN makes it code, the first that
// reads or writes through it data; one that copies it, passes it in a call or
// changes it makes it taken.
std::uint8_t FollowRegister(sListing &L, word From, int Reg) {
  std::size_t o = std::size_t(From) + L.Len[From];
  for (int n = 0; n < 8 && L.Code(o); ++n) {
    sInstruction I;
    if (!DecodeInstruction(&P.Prog.Image, static_cast<word>(o), I) || I.Row < 0)
      return UseTaken;
    const std::string_view Mn = MnemonicOf(I);
    for (int i = 0; i < I.NbOperands; ++i)
      if (MemoryOn(I.Operands[i], Reg))
        return IsJump(Mn) ? UseCode : UseData;
    for (int i = 0; i < I.NbOperands; ++i)
      if (I.Operands[i].Mode == ModeAn && I.Operands[i].Reg == Reg)
        return UseTaken;
    if (L.Way[o] != tWay::Next)
      return UseTaken;
    o += L.Len[o];
  }
  return UseTaken;
}

// Every address that an instruction of L names and how the code uses it:
// PC-relative operands (lea, pea, a read or a write, an index of a jump),
// and relocated absolute addresses and immediates.
std::map<word, sUse> &AddressUses(sListing &L) {
  if (L.UsesMade)
    return L.Uses;
  L.UsesMade = true;
  for (word o : L.Order) {
    sInstruction I;
    if (!DecodeInstruction(&P.Prog.Image, o, I) || I.Row < 0)
      continue;
    const std::string_view Mn = MnemonicOf(I);
    const bool Lea = Mn == "lea", Pea = Mn == "pea";
    for (int i = 0; i < I.NbOperands; ++i) {
      const sOperand &op = I.Operands[i];
      if (!op.Inside)
        continue;
      std::int32_t Target = -1;
      if (op.Mode == ModePCDisp)
        Target = op.Target;
      else if (op.Mode == ModePCIndex)
        Target = static_cast<word>(op.At + static_cast<std::int32_t>(op.Value));
      else if ((op.Mode == ModeAbsL || op.Mode == ModeImm) && op.Lookup) {
        if (auto r = P.Prog.Relocs.find(op.At); r != P.Prog.Relocs.end())
          Target = r->second;
      }
      if (Target < 0)
        continue;
      const word t = static_cast<word>(Target);
      if (IsJump(Mn)) {
        if (op.Mode == ModePCIndex)
          NoteUse(L, t, UseCode, o, 2);
        continue; // a direct jump or call: the trace follows it
      }
      if (Pea) {
        NoteUse(L, t, UseTaken, o, 1);
        continue;
      }
      const bool ToRegister = i + 1 < I.NbOperands && I.Operands[i + 1].Mode == ModeAn;
      if ((Lea || (Mn == "movea.l" && op.Mode == ModeImm)) && ToRegister) {
        NoteUse(L, t, FollowRegister(L, o, I.Operands[i + 1].Reg), o, Lea ? 0 : 2);
        continue;
      }
      NoteUse(L, t, op.Mode == ModeImm ? UseTaken : UseData, o, 2);
    }
  }
  return L.Uses;
}

bool DataOnly(sListing &L, word t) {
  auto &U = AddressUses(L);
  auto u = U.find(t);
  return u != U.end() && (u->second.Bits & UseData);
}

// The targets of tables that a computed jump or call reads: a table of words or
// longwords (its address taken with lea or read with an index in the few
// instructions before the jump) whose entries, added to the table or to
// another address those instructions take, name code; and a table of bra
// instructions that the jump goes into. The table ends at its first entry
// that names no even offset of the program, names the table itself, or
// would stand where an earlier entry's code begins.
std::map<word, std::string> ReadTables(sListing &L) {
  std::map<word, std::string> Out;
  auto &U = AddressUses(L);
  const std::size_t Size = P.Prog.Data.size();
  for (std::size_t i = 0; i < L.Order.size(); ++i) {
    const word j = L.Order[i];
    sInstruction J;
    if (!DecodeInstruction(&P.Prog.Image, j, J) || J.Row < 0 || !IsJump(MnemonicOf(J)) ||
        J.NbOperands != 1)
      continue;
    const std::string Jump = MnemonicOf(J) == "jmp" ? " that the jump at $" : " that the call at $";
    const tOperandMode m = J.Operands[0].Mode;
    if (m != ModeInd && m != ModeDisp && m != ModeIndex && m != ModePCIndex)
      continue;
    std::set<word> Tables, Bases;
    for (std::size_t k = i >= 10 ? i - 10 : 0; k <= i; ++k) {
      for (auto &[t, u] : U) {
        for (int b = 0; b < 3; ++b)
          if ((u.Bits & (1 << b)) && u.By[b] == L.Order[k]) {
            if (b == 1)
              Tables.insert(t);
            else
              Bases.insert(t);
          }
      }
    }
    // A jump into a table of bra instructions, or of jmp instructions (to a
    // PC-relative or to an absolute, relocated address).
    if (m == ModePCIndex) {
      const word T = static_cast<word>(J.Operands[0].At + static_cast<std::int32_t>(J.Operands[0].Value));
      if (!(U[T].Bits & UseData) && L.Data(T) && T + 2u <= Size) {
        const byte *d = P.Prog.Data.data();
        const word First = ToWord(d + T);
        const std::size_t Stride = First == 0x6000 || First == 0x4EFA ? 4
                                   : First == 0x4EF9                  ? 6
                                   : (First >> 8) == 0x60             ? 2
                                                                      : 0;
        const bool Jumps = (First >> 8) == 0x4E;
        std::size_t Limit = Size;
        for (std::size_t k = 0; Stride && k < 256; ++k) {
          const std::size_t At = T + Stride * k;
          if (At + Stride > Size || At >= Limit)
            break;
          const word w = ToWord(d + At);
          if (Stride == 2 ? (w >> 8) != 0x60 || (w & 0xFF) == 0 || (w & 0xFF) == 0xFF
                          : w != First)
            break;
          std::size_t t;
          if (Stride == 6) {
            auto r = P.Prog.Relocs.find(static_cast<word>(At + 2));
            if (r == P.Prog.Relocs.end())
              break;
            t = r->second;
          } else {
            const std::int32_t Disp = Stride == 4 ? static_cast<std::int16_t>(ToWord(d + At + 2))
                                                  : static_cast<std::int8_t>(w & 0xFF);
            t = static_cast<word>(At + 2 + Disp);
          }
          if (t > At)
            Limit = std::min(Limit, t);
          Out.emplace(static_cast<word>(At), "entry " + std::to_string(k) + " of the table of " +
                                                 (Jumps ? "jumps" : "branches") + " at $" +
                                                 Hex(T, 4) + Jump + Hex(j, 4) + " goes into");
        }
      }
    }
    for (word T : Tables) {
      if (!L.Data(T))
        continue;
      std::set<word> From = Bases;
      From.insert(T);
      for (word B : From)
        for (std::size_t s : {2u, 4u}) {
          std::size_t Limit = Size;
          for (std::size_t k = 0; k < 256; ++k) {
            const std::size_t At = T + s * k;
            if (At + s > Size || At >= Limit)
              break;
            const byte *e = P.Prog.Data.data() + At;
            const std::int32_t v = s == 2 ? static_cast<std::int16_t>(ToWord(e))
                                          : static_cast<std::int32_t>(longword(ToWord(e)) << 16 | ToWord(e + 2));
            const std::int64_t t = std::int64_t(B) + v;
            if (t < 0 || t >= std::int64_t(Size) || t % 2 || (t >= T && t < std::int64_t(At + s)) ||
                !(L.Data(std::size_t(t)) || L.Code(std::size_t(t))))
              break;
            if (std::size_t(t) > T)
              Limit = std::min(Limit, std::size_t(t));
            Out.emplace(static_cast<word>(t),
                        "case " + std::to_string(k) + " of the table of " +
                            (s == 2 ? "words" : "longwords") + " at $" + Hex(T, 4) +
                            (B == T ? "" : " (added to $" + Hex(B, 4) + ")") +
                            Jump + Hex(j, 4) + " reads");
          }
        }
    }
  }
  return Out;
}

// The routines that the bytes of a gap [a, b) decode to when they hold
// more than one, back to back, as the linker puts functions that nothing
// calls (a compiler that inlined them all still emits those that other
// files may call): from each start the code, followed through its branches
// and jumps but not its calls, ends with a return or a jump right where the
// next routine begins, and the last right where the code goes on at b. A
// routine may hold gcc's switch: the table after its jmp d(pc,dN.w) is part
// of it, and its cases are followed too. Its calls go to code or to an
// instruction of these routines. No routine when the bytes are no such
// sequence.
struct sCase {
  word Target;
  std::string Why;
};
struct sPiece {
  word Start;
  std::vector<sCase> Cases; // switch cases inside it, other than its start
};
struct sSplit {
  std::vector<sPiece> Pieces;
  std::vector<std::pair<std::size_t, std::size_t>> Tables; // the switch tables' bytes
};
sSplit SplitGap(const sListing &B, word a, word b) {
  const std::size_t First = a, Last = b;
  // 1: a byte of a decoded line or of a switch table; 2: a line starts here.
  std::vector<std::uint8_t> Own(Last - First, 0);
  sSplit Out;
  std::vector<word> Calls;
  std::size_t s = First, Lines = 0;
  while (s < Last) {
    if (Out.Pieces.size() >= 256)
      return {};
    Out.Pieces.push_back({static_cast<word>(s), {}});
    std::vector<std::size_t> Queue{s};
    std::size_t End = s;
    bool Closed = false; // the line that ends at End does not go on
    for (std::size_t q = 0; q < Queue.size(); ++q) {
      std::size_t o = Queue[q];
      std::vector<word> Run; // the lines of this straight run, for a switch's bound
      for (;;) {
        if (o < s || o >= Last) {
          if (B.Code(o))
            break; // a jump to code that is there already
          return {};
        }
        if (Own[o - First] & 2)
          break;
        if (Own[o - First] & 1)
          return {}; // into the middle of a line
        sInstruction I;
        if (!DecodeInstruction(&P.Prog.Image, static_cast<word>(o), I) || I.Row < 0 || I.Overrun ||
            ++Lines > 20000)
          return {};
        for (std::size_t x = o; x < o + I.Length; ++x) {
          if (x >= Last || !B.Data(x) || (Own[x - First] & 1))
            return {};
          if (x > o && (B.Bits[x] & BitLabel))
            return {};
          if (P.Prog.RefSite[x] && !B.Leftover && !ShowsReference(I, static_cast<word>(x)))
            return {};
          Own[x - First] |= 1;
        }
        Own[o - First] |= 2;
        const auto [w, t] = WayOf(I);
        const bool Leaves = w == tWay::Ret || w == tWay::Jump;
        if (o + I.Length > End) {
          End = o + I.Length;
          Closed = Leaves;
        }
        sSwitch Sw;
        if (ReadSwitch(static_cast<word>(o), I, Run,
                       [&](word c) { return (c >= s && c < Last) || B.Code(c); }, Sw)) {
          if (Sw.Cases.empty())
            return {};
          for (std::size_t x = Sw.Table; x < Sw.End; ++x) {
            if (x >= Last || !B.Data(x) || (Own[x - First] & 1) || (B.Bits[x] & BitLabel) ||
                P.Prog.RefSite[x])
              return {};
            Own[x - First] |= 1;
          }
          Out.Tables.push_back({Sw.Table, Sw.End});
          if (Sw.End > End) {
            End = Sw.End;
            Closed = true;
          }
          for (std::size_t k = 0; k < Sw.Cases.size(); ++k) {
            Queue.push_back(Sw.Cases[k]);
            if (Sw.Cases[k] != s)
              Out.Pieces.back().Cases.push_back(
                  {Sw.Cases[k], CaseWhy(k, Sw, static_cast<word>(o))});
          }
        }
        Run.push_back(static_cast<word>(o));
        if (t >= 0 && w == tWay::Call)
          Calls.push_back(static_cast<word>(t));
        else if (t >= 0)
          Queue.push_back(static_cast<std::size_t>(t));
        if (Leaves)
          break;
        o += I.Length;
      }
    }
    if (!Closed)
      return {};
    for (std::size_t x = s; x < End; ++x)
      if (!(Own[x - First] & 1))
        return {};
    s = End;
  }
  if (s != Last || Out.Pieces.size() < 2)
    return {};
  for (word t : Calls)
    if (!B.Code(t) && !(t >= First && t < Last && (Own[t - First] & 2)))
      return {};
  return Out;
}

std::string Ordinal(std::size_t n) {
  const char *Suffix = n % 100 / 10 == 1 ? "th"
                       : n % 10 == 1     ? "st"
                       : n % 10 == 2     ? "nd"
                       : n % 10 == 3     ? "rd"
                                         : "th";
  return std::to_string(n) + Suffix;
}

// Entry points at the starts of the routines that the gap [a, b) decodes
// to, and at the cases of their switches, tried together: the records with
// their reasons, or none when the trial does not list these routines
// filling the gap exactly (every byte of it in one new line or a switch
// table, no other byte), clean and ending.
std::vector<sRecord> TrySequence(word a, word b) {
  const tListing BaseL = Base();
  if (!BaseL->Data(a))
    return {}; // taken by an earlier sequence of the round
  // Bytes that the code reads as data are no routine; nor are those right
  // after a jump to a computed address, where its table stands.
  for (const auto &[t, u] : AddressUses(*BaseL))
    if (t >= a && t < b && (u.Bits & UseData))
      return {};
  if (auto Next = std::lower_bound(BaseL->Order.begin(), BaseL->Order.end(), a);
      Next != BaseL->Order.begin()) {
    const word Before = *(Next - 1);
    const auto [w, t] = Flow(*BaseL, Before, true);
    if (w == tWay::Jump && t < 0)
      return {};
  }
  const sSplit Split = SplitGap(*BaseL, a, b);
  if (Split.Pieces.empty())
    return {};
  std::vector<std::pair<bool, word>> Extra;
  std::set<word> Entered;
  for (const sPiece &p : Split.Pieces)
    if (Entered.insert(p.Start).second)
      Extra.push_back({false, p.Start});
  for (const sPiece &p : Split.Pieces)
    for (const sCase &c : p.Cases)
      if (Entered.insert(c.Target).second)
        Extra.push_back({false, c.Target});
  const tListing Trial = Base(Extra);
  if (!Trial->Ok() || (Trial->Leftover && !BaseL->Leftover))
    return {};
  for (word o : BaseL->Order)
    if (!Trial->Code(o))
      return {};
  std::vector<word> New;
  for (word o : Trial->Order)
    if (!BaseL->Code(o))
      New.push_back(o);
  std::vector<bool> Covered(Span, false);
  for (const auto &[t0, t1] : Split.Tables)
    for (std::size_t x = t0; x < t1; ++x)
      Covered[x] = true;
  for (word o : New) {
    if (Trial->Bits[o] & BitIllegal)
      return {};
    for (std::size_t x = o; x < std::size_t(o) + Trial->Len[o]; ++x) {
      if (x >= Span || !BaseL->Data(x) || Covered[x])
        return {};
      Covered[x] = true;
    }
  }
  for (std::size_t x = 0; x < Span; ++x)
    if (Covered[x] != (x >= a && x < b))
      return {};
  if (!BranchesReachCode(*Trial, New) || !Ends(*Trial, New, *BaseL))
    return {};
  for (word e : Entered)
    if (!Trial->Code(e))
      return {};
  std::vector<sRecord> Out;
  Entered.clear();
  const std::size_t n = Split.Pieces.size();
  for (std::size_t k = 0; k < n; ++k) {
    const word s = Split.Pieces[k].Start;
    const std::size_t e = k + 1 < n ? Split.Pieces[k + 1].Start : b;
    std::size_t Lines = 0;
    for (word o : New)
      Lines += o >= s && o < e;
    if (Entered.insert(s).second)
      Out.push_back({false, s,
                     GapFrom(*BaseL, a) + GapTo(*BaseL, b) + " decode to " + std::to_string(n) +
                         " routines back to back, each ending where the next begins; the " +
                         Ordinal(k + 1) + " runs to $" + Hex(static_cast<unsigned>(e), 4) + " (" +
                         Count(Lines) + ")"});
    for (const sCase &c : Split.Pieces[k].Cases)
      if (Entered.insert(c.Target).second)
        Out.push_back({false, c.Target, c.Why + ", in the routine at $" + Hex(s, 4)});
  }
  return Out;
}

bool EntryRound() {
  std::map<word, std::string> Names;
  for (const auto &[o, n] : P.Prog.Db92)
    Names.emplace(o, "DB92 name " + n);
  const tListing Start = Base();
  for (const auto &[r, t] : P.Prog.Relocs)
    if (!DataOnly(*Start, t))
      Names.emplace(t, "relocation target (pointer at $" + Hex(r, 4) + ")");
  for (auto &[t, Why] : TableTargets(*Start))
    Names.emplace(t, Why);
  // Addresses that the code takes with lea or pea and does not read as data.
  for (const auto &[t, u] : AddressUses(*Start)) {
    if (u.Bits & UseData)
      continue;
    const int b = (u.Bits & UseCode) ? 0 : 2;
    if (!(u.Bits & (1 << b)) || u.ByKind[b] > 1)
      continue;
    Names.emplace(t, std::string("address taken by the ") + (u.ByKind[b] ? "pea" : "lea") +
                         " at $" + Hex(u.By[b], 4) +
                         ((u.Bits & UseCode) ? " and jumped to" : ""));
  }
  for (auto &[t, Why] : ReadTables(*Start))
    Names.emplace(t, Why);
  // The bytes between two routines, last: other evidence that names an
  // offset tells more than where the bytes lie.
  const std::string GapWhy = "the bytes between two routines";
  const std::map<word, word> GapsNow = Gaps(*Start);
  for (const auto &[t, e] : GapsNow)
    Names.emplace(t, GapWhy);
  bool Taken = false;
  for (const auto &[Cand, Why] : Names) {
    const tListing BaseL = Base();
    if (Cand % 2 || !BaseL->Data(Cand) || BaseL->CodeByte(Cand))
      continue;
    auto g = GapsNow.find(Cand);
    std::vector<word> Stops;
    std::string Reason =
        TryEntry(Cand, Why, g == GapsNow.end() || Why != GapWhy ? -1 : g->second, Stops);
    if (!Reason.empty()) {
      P.Added.push_back({false, Cand, Reason});
      for (word x : Stops)
        P.Added.push_back({true, x, "the routine at $" + Hex(Cand, 4) +
                                        " ends with the rte or rtr right before it"});
      Taken = true;
    }
  }
  if (Taken)
    return true;
  // Gaps that hold several routines, once the evidence that names code has
  // all been taken: a name inside a gap (a case of a switch table) tells
  // better where its code starts than a decoding of the bytes does.
  const tListing Now = Base();
  for (const auto &[a, b] : Gaps(*Now)) {
    if (Named(a))
      continue;
    const std::vector<sRecord> Seq = TrySequence(a, b);
    P.Added.insert(P.Added.end(), Seq.begin(), Seq.end());
    Taken = Taken || !Seq.empty();
  }
  return Taken;
}

// -------------------------------------------------------------- stop points

bool MayReturn(sListing &L, word Start, const std::set<word> &Nr) {
  std::vector<bool> Seen(Span, false);
  std::vector<word> Todo{Start};
  while (!Todo.empty()) {
    const word o = Todo.back();
    Todo.pop_back();
    if (Seen[o])
      continue;
    Seen[o] = true;
    if (!L.Code(o))
      return true; // the flow leaves what is listed
    const auto [w, t] = Flow(L, o);
    const word Next = static_cast<word>(o + L.Len[o]);
    switch (w) {
    case tWay::Ret:
      return true;
    case tWay::Jump:
      if (t < 0)
        return true;
      Todo.push_back(static_cast<word>(t));
      break;
    case tWay::Cond:
      if (t < 0)
        return true;
      Todo.push_back(static_cast<word>(t));
      Todo.push_back(Next);
      break;
    case tWay::Call:
      if (t >= 0 && Nr.count(static_cast<word>(t)))
        break;
      Todo.push_back(Next);
      break;
    default:
      Todo.push_back(Next);
    }
  }
  return false;
}

// The routines (call targets) of the listing none of whose paths reaches
// rts, rte or an unknown jump: the greatest set that holds.
std::set<word> NeverReturn(sListing &L, std::map<word, std::vector<word>> &Calls) {
  for (word o : L.Order) {
    const auto [w, t] = Flow(L, o);
    if (w == tWay::Call && t >= 0 && L.Code(static_cast<std::size_t>(t)))
      Calls[static_cast<word>(t)].push_back(o);
  }
  std::set<word> Nr;
  for (const auto &[t, Sites] : Calls)
    Nr.insert(t);
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (word r : std::vector<word>(Nr.begin(), Nr.end()))
      if (MayReturn(L, r, Nr)) {
        Nr.erase(r);
        Changed = true;
      }
  }
  return Nr;
}

// The code of the listing from Start, followed without calls, reaches a
// return and no illegal word: it looks like a routine.
bool RoutineAt(sListing &L, word Start) {
  std::vector<bool> Seen(Span, false);
  std::vector<word> Todo{Start};
  bool Ret = false;
  while (!Todo.empty()) {
    const word o = Todo.back();
    Todo.pop_back();
    if (Seen[o])
      continue;
    Seen[o] = true;
    if (!L.Code(o) || (L.Bits[o] & BitIllegal))
      return false;
    const auto [w, t] = Flow(L, o);
    const word Next = static_cast<word>(o + L.Len[o]);
    if (w == tWay::Ret)
      Ret = true;
    else if (w == tWay::Jump) {
      if (t >= 0)
        Todo.push_back(static_cast<word>(t));
    } else if (w == tWay::Cond) {
      Todo.push_back(Next);
      if (t >= 0)
        Todo.push_back(static_cast<word>(t));
    } else
      Todo.push_back(Next);
  }
  return Ret;
}

// A stop point to try: at Stop, why (the start of the reason; the figures of
// the trial end it), and the entry points that come with it.
struct sStopCandidate {
  word Stop;
  std::string Why;
  bool CutsSay;            // the reason tells of the cut trace when the listing had cuts
  bool OwnEntry;           // Stop is itself an entry point (data that one names)
  std::vector<word> With;  // entry points proposed with it
  std::vector<std::string> WithWhy;
};

// The instructions that the flow reaches in a straight line from o (through
// conditional branches, up to a jump, a branch, a return or another call),
// while no other line branches there.
struct sRun {
  std::vector<word> Lines;
  std::size_t End; // the offset after the last one
};
bool IsTrap(std::size_t o) {
  return o + 1 < P.Prog.Data.size() && (ToWord(P.Prog.Data.data() + o) & 0xFFF0) == 0x4E40;
}

sRun StraightRun(sListing &L, word o, const std::set<word> &FlowTargets) {
  sRun r{{}, o};
  std::size_t at = o;
  for (int n = 0; n < 64 && L.Code(at); ++n) {
    // Another line leads here, or another call or a trap stands here: what
    // follows is not this call's.
    if ((n && FlowTargets.count(static_cast<word>(at))) || L.Way[at] == tWay::Call ||
        (n && IsTrap(at)))
      break;
    r.Lines.push_back(static_cast<word>(at));
    const tWay w = L.Way[at];
    at += L.Len[at];
    r.End = at;
    if (w == tWay::Ret || w == tWay::Jump)
      break;
  }
  return r;
}

// A routine that takes its return address at once (movea.l (a7)+,aN or
// move.l (a7),aN among its first instructions): what follows its calls is
// its argument, and it goes on past it.
bool TakesReturnAddress(sListing &L, word r) {
  std::size_t o = r;
  for (int n = 0; n < 3 && L.Code(o); ++n) {
    sInstruction I;
    if (!DecodeInstruction(&P.Prog.Image, static_cast<word>(o), I) || I.Row < 0)
      return false;
    if (I.NbOperands == 2 && I.Size == 4 && I.Operands[0].Reg == 7 &&
        (I.Operands[0].Mode == ModePostInc || I.Operands[0].Mode == ModeInd) &&
        (I.Operands[1].Mode == ModeAn || I.Operands[1].Mode == ModeDn))
      return true;
    if (L.Way[o] != tWay::Next)
      return false;
    o += L.Len[o];
  }
  return false;
}

// The bytes that a routine at r takes from right after its calls and
// returns past, when a straight line of its instructions tells how many: it
// pops its return address into aN, reads through (aN)+ and jumps to (aN);
// or it leaves the return address on the stack and adds to it (addq.l or
// addi.l #K,(a7)) before its rts. Calls in between are allowed where they
// cannot change what it counts (aN one of a2 to a6, which the called
// routines keep). -1 when the routine is not so.
std::int32_t InlineArgBytes(sListing &L, word r) {
  auto SizeOf = [](std::string_view Mn) {
    return Mn.ends_with(".b") ? 1 : Mn.ends_with(".w") ? 2 : Mn.ends_with(".l") ? 4 : 0;
  };
  sInstruction I;
  if (!L.Code(r) || !DecodeInstruction(&P.Prog.Image, r, I) || I.Row < 0)
    return -1;
  const std::string_view First = MnemonicOf(I);
  const bool Pops = (First == "movea.l" || First == "move.l") && I.NbOperands == 2 &&
                    I.Operands[0].Mode == ModePostInc && I.Operands[0].Reg == 7 &&
                    I.Operands[1].Mode == ModeAn && I.Operands[1].Reg != 7;
  const int Reg = Pops ? I.Operands[1].Reg : 7;
  std::int64_t Skip = 0;
  std::size_t o = Pops ? std::size_t(r) + L.Len[r] : r;
  for (int n = 0; n < 32 && L.Code(o); ++n, o += L.Len[o]) {
    if (!DecodeInstruction(&P.Prog.Image, static_cast<word>(o), I) || I.Row < 0)
      return -1;
    const std::string_view Mn = MnemonicOf(I);
    if (Pops && I.Opcode == (0x4ED0 | Reg))
      return Skip > 0 && Skip % 2 == 0 ? static_cast<std::int32_t>(Skip) : -1;
    if (!Pops && I.Opcode == 0x4E75)
      return Skip > 0 && Skip % 2 == 0 && Skip < std::int64_t(Span) ? static_cast<std::int32_t>(Skip) : -1;
    const tWay w = L.Way[o];
    if (w != tWay::Next && !(w == tWay::Call && (!Pops || Reg >= 2)))
      return -1;
    if (Mn.starts_with("movem"))
      for (int i = 0; i < I.NbOperands; ++i) {
        const sOperand &op = I.Operands[i];
        if (op.Mode == ModeRegList ? (op.Value >> (8 + Reg)) & 1
                                   : op.Reg == Reg && op.Mode != ModeAbsW && op.Mode != ModeAbsL)
          return -1; // the register is loaded, or moves
      }
    if (!Pops && (Mn == "addq.l" || Mn == "addi.l") && I.NbOperands == 2 &&
        (I.Operands[0].Mode == ModeValue || I.Operands[0].Mode == ModeImm) &&
        I.Operands[1].Mode == ModeInd && I.Operands[1].Reg == 7) {
      Skip += I.Operands[0].Value;
      continue;
    }
    for (int i = 0; i < I.NbOperands; ++i) {
      const sOperand &op = I.Operands[i];
      if (op.Reg != Reg)
        continue;
      const bool Last = i + 1 == I.NbOperands;
      switch (op.Mode) {
      case ModePostInc:
        if (!Pops || SizeOf(Mn) == 0)
          return -1;
        Skip += SizeOf(Mn);
        break;
      case ModePreDec:
        return -1;
      case ModeAn:
        if (Last || Mn == "exg")
          return -1; // the register changes
        break;
      case ModeInd:
        if (!Pops && Last && !Mn.starts_with("cmp") && !Mn.starts_with("tst") &&
            !Mn.starts_with("btst"))
          return -1; // the return address itself is written
        break;
      default:
        break;
      }
    }
  }
  return -1;
}

// The end of a text passed inline at o: printable characters, a 0 byte, and
// the code again at the next even offset; -1 when the bytes are no such text.
std::int32_t InlineTextEnd(word o) {
  const std::vector<byte> &d = P.Prog.Data;
  std::size_t at = o;
  while (at < d.size() && d[at] >= 0x20 && d[at] < 0x7F)
    ++at;
  if (at == o || at >= d.size() || d[at] != 0)
    return -1;
  ++at;
  at += at % 2;
  return at < d.size() ? static_cast<std::int32_t>(at) : -1;
}

// The stop points that the listing gives evidence for, in the order they
// are tried.
std::vector<sStopCandidate> StopCandidates(sListing &L, const std::set<word> &FlowTargets) {
  std::vector<sStopCandidate> Out;
  std::map<word, std::vector<word>> Calls;
  const std::set<word> Nr = NeverReturn(L, Calls);
  std::set<word> Done;
  // Calls of routines of the program none of whose paths returns.
  for (word r : Nr) {
    std::vector<word> Sites = Calls[r];
    std::sort(Sites.begin(), Sites.end());
    auto Name = P.Prog.Db92.find(r);
    const std::string Who = Name != P.Prog.Db92.end() ? Name->second + " ($" + Hex(r, 4) + ")"
                                                      : "the routine at $" + Hex(r, 4);
    for (word Site : Sites) {
      const word s = static_cast<word>(Site + L.Len[Site]);
      Out.push_back({s, "the call at $" + Hex(Site, 4) + " goes to " + Who + ", which never returns",
                     true, false, {}, {}});
      Done.insert(Site);
    }
  }
  auto &Uses = AddressUses(L);
  for (word o : L.Order) {
    sInstruction I;
    if (!DecodeInstruction(&P.Prog.Image, o, I) || I.Row < 0)
      continue;
    const word s = static_cast<word>(o + L.Len[o]);
    // rte and rtr end a routine as rts does, though the trace goes on.
    if (I.Opcode == 0x4E73 || I.Opcode == 0x4E77) {
      if (L.Code(s))
        Out.push_back({s, "the " + std::string(I.Opcode == 0x4E73 ? "rte" : "rtr") + " at $" +
                              Hex(o, 4) + " ends its routine",
                       false, false, {}, {}});
      continue;
    }
    // A trap goes to its handler and comes back as a call does, or not at
    // all: the same evidence tells.
    const bool Trap = IsTrap(o);
    if (!Trap && (L.Way[o] != tWay::Call || Done.count(o)))
      continue;
    // A routine that takes its return address: the bytes after the call
    // are its argument, a text, and the code goes on after it.
    const std::int32_t t = Trap ? -1 : Flow(L, o).second;
    if (const std::int32_t K = t >= 0 ? InlineArgBytes(L, static_cast<word>(t)) : -1; K > 0) {
      if (L.Code(s) || L.Cuts.count(s))
        Out.push_back({s,
                       "the call at $" + Hex(o, 4) + " passes the " + std::to_string(K) +
                           " bytes after it to the routine at $" + Hex(static_cast<unsigned>(t), 4) +
                           ", which reads them through its return address and returns past them",
                       false, false, {static_cast<word>(s + K)},
                       {"the " + std::to_string(K) + " bytes passed to the call at $" + Hex(o, 4)}});
      continue;
    }
    if (t >= 0 && L.Code(static_cast<std::size_t>(t)) && TakesReturnAddress(L, static_cast<word>(t))) {
      const std::int32_t Resume = InlineTextEnd(s);
      if (Resume >= 0 && (L.Code(s) || L.Cuts.count(s)))
        Out.push_back({s,
                       "the call at $" + Hex(o, 4) + " passes the text after it to the routine at $" +
                           Hex(static_cast<unsigned>(t), 4) + ", which takes its return address",
                       false, false, {static_cast<word>(Resume)},
                       {"the text passed to the call at $" + Hex(o, 4)}});
      continue;
    }
    // Any other call, when what follows it cannot be code: an illegal word,
    // bytes that the program reads as data, a longword reference read as a
    // word, before any other line leads there.
    const sRun Run = StraightRun(L, s, FlowTargets);
    std::string Evidence;
    for (word x : Run.Lines) {
      if (L.Bits[x] & BitIllegal) {
        Evidence = "an illegal word at $" + Hex(x, 4) + " follows it";
        break;
      }
      if (auto u = Uses.find(x); u != Uses.end() && (u->second.Bits & UseData)) {
        Evidence = "the instruction at $" + Hex(u->second.By[1], 4) + " reads the bytes at $" +
                   Hex(x, 4) + " after it as data";
        break;
      }
    }
    if (Evidence.empty() && Run.Lines.size() < 64 && L.Cuts.count(static_cast<word>(Run.End)))
      Evidence = "the bytes after it read a stored longword reference as a word";
    if (Evidence.empty() && Run.Lines.empty() && L.Cuts.count(s))
      Evidence = "the bytes after it read a stored longword reference as a word";
    if (!Evidence.empty())
      Out.push_back({s, std::string(Trap ? "the trap" : "the call") + " at $" + Hex(o, 4) +
                            " does not return: " + Evidence,
                     false, false, {}, {}});
  }
  // Exports that name data: their code reaches an illegal word, a name
  // inside one of its instructions or a branch to no code, or the program
  // reads them as data.
  std::set<word> Exported(P.Prog.Exports.begin(), P.Prog.Exports.end());
  for (word e : Exported) {
    if (!L.Code(e))
      continue;
    std::string Evidence;
    if (auto u = Uses.find(e); u != Uses.end() && (u->second.Bits & UseData))
      Evidence = "the instruction at $" + Hex(u->second.By[1], 4) + " reads it as data";
    std::vector<bool> Seen(Span, false);
    std::vector<word> Todo{e};
    for (std::size_t n = 0; Evidence.empty() && !Todo.empty() && n < 4096; ++n) {
      const word x = Todo.back();
      Todo.pop_back();
      if (Seen[x] || !L.Code(x))
        continue;
      Seen[x] = true;
      if (L.Bits[x] & BitIllegal) {
        Evidence = "its bytes reach an illegal word at $" + Hex(x, 4);
        break;
      }
      for (std::size_t b = x + 1; b < std::size_t(x) + L.Len[x] && b < Span; ++b)
        if (L.Bits[b] & BitLabel) {
          Evidence = "a name points into the middle of the instruction at $" + Hex(x, 4);
          break;
        }
      const auto [w, t] = Flow(L, x, true);
      if (t >= 0 && !L.Code(static_cast<std::size_t>(t))) {
        Evidence = "the instruction at $" + Hex(x, 4) + " goes to $" + Hex(static_cast<unsigned>(t), 4) +
                   ", which is no code";
        break;
      }
      if (t >= 0)
        Todo.push_back(static_cast<word>(t));
      if (w != tWay::Ret && w != tWay::Jump)
        Todo.push_back(static_cast<word>(x + L.Len[x]));
    }
    if (!Evidence.empty())
      Out.push_back({e, "the export at $" + Hex(e, 4) + " names data: " + Evidence, false, true, {}, {}});
  }
  return Out;
}

// The lines of L that a trace still reaches with a stop point at Stop and
// entry points Roots, worked out from L's own lines: through the next line
// and the targets that each line queues. Empty when it cannot be told so (an
// entry point where L lists no line).
std::vector<bool> ShadowReach(const sListing &L, word Stop, const std::vector<word> &Roots) {
  std::vector<bool> Reached(Span, false);
  std::vector<word> Todo;
  for (word r : Roots) {
    if (!L.Code(r))
      return {};
    Todo.push_back(r);
  }
  while (!Todo.empty()) {
    const word o = Todo.back();
    Todo.pop_back();
    if (Reached[o] || o == Stop || !L.Code(o) || (L.Bits[o] & BitStop))
      continue;
    Reached[o] = true;
    if (L.Target[o] >= 0)
      Todo.push_back(static_cast<word>(L.Target[o]));
    if (L.Bits[o] & BitGoesOn)
      Todo.push_back(static_cast<word>(o + L.Len[o]));
  }
  return Reached;
}

// The listing that L would become with a stop point at Stop and entry
// points Roots, worked out from L's own lines instead of a trace: the lines
// that the trace still reaches from its entry points (through the next line
// and the targets it queues), all others data. Null when it cannot be told
// so.
tListing ShadowTrial(const sListing &L, word Stop, const std::vector<bool> &Reached) {
  auto T = std::make_shared<sListing>();
  T->Status = L.Status;
  T->RamError = L.RamError;
  T->Leftover = L.Leftover;
  T->Bits = L.Bits;
  T->Len = L.Len;
  T->Way = L.Way;
  T->Target = L.Target;
  T->IndReg = L.IndReg;
  T->Cuts = L.Cuts;
  T->Bits[Stop] |= BitStop;
  for (word o : L.Order) {
    if (Reached[o]) {
      T->Order.push_back(o);
      continue;
    }
    for (std::size_t b = o; b < std::size_t(o) + L.Len[o] && b < Span; ++b)
      T->Bits[b] = static_cast<std::uint8_t>((T->Bits[b] & (BitLabel | BitStop)) | BitData);
    T->Len[o] = 0;
    T->Target[o] = -1;
    T->IndReg[o] = 0xFF;
  }
  // A byte that a kept line covers stays code (lines may overlap).
  for (word o : T->Order)
    for (std::size_t b = o; b < std::size_t(o) + T->Len[o] && b < Span; ++b) {
      T->Bits[b] = static_cast<std::uint8_t>((T->Bits[b] | BitCode) & ~BitData);
    }
  for (word o : T->Order)
    T->Bits[o] |= BitStart | (L.Bits[o] & (BitIllegal | BitGoesOn));
  return T;
}

// The stop round: each candidate tried on the listing as it stands. With
// Shadow, a candidate's trial is worked out from the listing's lines
// (ShadowTrial) and the round's records are checked by one trace at its
// end; the caller goes through the round again with traces when that trace
// lists other lines.
bool StopRoundWith(bool Shadow, tListing *Final = nullptr) {
  const tListing BaseL = Base();
  std::set<word> FlowTargets;
  for (word o : BaseL->Order) {
    const auto [w, t] = Flow(*BaseL, o);
    if ((w == tWay::Jump || w == tWay::Call || w == tWay::Cond) && t >= 0)
      FlowTargets.insert(static_cast<word>(t));
  }
  bool Taken = false;
  std::set<word> E = Entries();
  std::set<word> Stops = RecordValues(Text(), "StopPoint");
  tListing Cur = BaseL;
  for (const sStopCandidate &c : StopCandidates(*BaseL, FlowTargets)) {
    const word s = c.Stop;
    if (!Shadow)
      Cur = Base();
    if (!Cur->Code(s) && !Cur->Cuts.count(s))
      continue;
    if (Stops.count(s))
      continue;
    if (!c.OwnEntry && (FlowTargets.count(s) || E.count(s)))
      continue;
    if (!c.OwnEntry && Named(s) && RoutineAt(*Cur, s))
      continue;
    std::vector<std::pair<bool, word>> Extra{{true, s}};
    std::vector<word> Roots(E.begin(), E.end());
    for (word w : c.With) {
      Extra.push_back({false, w});
      Roots.push_back(w);
    }
    // What the trial keeps: from the listing's lines (the register values
    // those of the round's first listing), or from a trace.
    std::vector<bool> Reached = Shadow ? ShadowReach(*Cur, s, Roots) : std::vector<bool>{};
    tListing Trial;
    if (Reached.empty()) {
      Trial = Base(Extra);
      if (Trial->Status != 0 || Trial->RamError)
        continue;
    }
    auto Kept = [&](std::size_t o) { return Trial ? Trial->Code(o) : o < Span && Reached[o]; };
    // Code that stays may call or branch to code that the trace reached
    // only through the bytes after the stop (a routine called through a
    // register, which the trace does not follow): those get entry points
    // with the stop.
    auto Lost = [&]() {
      std::set<word> Out;
      sListing &FlowL = Trial ? *Trial : *BaseL;
      const sListing &Keep = Trial ? *Trial : *Cur;
      for (word o : Keep.Order) {
        if (!Kept(o))
          continue;
        const std::int32_t t = Flow(FlowL, o).second;
        if (t >= 0 && !Kept(static_cast<std::size_t>(t)) && Cur->Code(static_cast<std::size_t>(t)))
          Out.insert(static_cast<word>(t));
      }
      return Out;
    };
    bool Clean = true;
    for (word w : c.With)
      Clean = Clean && Kept(w) && !((Trial ? Trial->Bits : Cur->Bits)[w] & BitIllegal);
    if (!Clean)
      continue;
    const std::set<word> Needed = Lost();
    if (!Needed.empty()) {
      for (word t : Needed) {
        Extra.push_back({false, t});
        Roots.push_back(t);
      }
      if (!Trial)
        Reached = ShadowReach(*Cur, s, Roots);
      else {
        Trial = Base(Extra);
        if (Trial->Status != 0 || Trial->RamError)
          continue;
      }
      if (!Lost().empty())
        continue;
    }
    bool LostEntry = false;
    for (word e : E)
      LostEntry = LostEntry || (e != s && Cur->Code(e) && !Kept(e));
    if (LostEntry)
      continue;
    std::size_t NbLost = 0;
    for (word o : Cur->Order)
      NbLost += !Kept(o);
    const std::string After =
        c.CutsSay && !Cur->Cuts.empty()
            ? "; the trace ran on from here into a stored longword reference read as a word"
        : NbLost == 1
            ? "; 1 instruction from here on becomes data"
            : "; " + std::to_string(NbLost) + " instructions from here on become data";
    P.Added.push_back({true, s, c.Why + After});
    Stops.insert(s);
    for (std::size_t k = 0; k < c.With.size(); ++k)
      if (!E.count(c.With[k])) {
        P.Added.push_back({false, c.With[k], "the code goes on at $" + Hex(c.With[k], 4) + " after " +
                                                 c.WithWhy[k]});
        E.insert(c.With[k]);
      }
    for (word t : Needed) {
      P.Added.push_back({false, t,
                         "code at $" + Hex(t, 4) + " that the code kept by the stop point at $" +
                             Hex(s, 4) + " calls or branches to"});
      E.insert(t);
    }
    Cur = Trial ? Trial : ShadowTrial(*Cur, s, Reached);
    Taken = true;
  }
  if (Final)
    *Final = Cur;
  return Taken;
}

bool StopRound() {
  const std::size_t Before = P.Added.size();
  const tListing BaseL = Base();
  if (!BaseL->Cuts.empty() || !BaseL->Ok())
    return StopRoundWith(false);
  tListing Expected;
  if (!StopRoundWith(true, &Expected))
    return false;
  // The lines worked out must be those that the trace lists with the
  // records taken; otherwise the round is made again with a trace for each
  // candidate.
  const tListing Traced = Base();
  if (Traced->Ok() && Traced->Order == Expected->Order)
    return true;
  P.Added.resize(Before);
  return StopRoundWith(false);
}

// Reads the given info file whole; the lines end with a newline each, as a
// text reader gives them (a carriage return before it, or alone, is one).
bool ReadGiven(const char *Path, std::string &Text) {
  std::FILE *f = std::fopen(Path, "rb");
  if (!f)
    return false;
  std::string Raw;
  char Block[4096];
  std::size_t n;
  while ((n = std::fread(Block, 1, sizeof Block, f)) > 0)
    Raw.append(Block, n);
  const bool Failed = std::ferror(f);
  std::fclose(f);
  if (Failed)
    return false;
  for (std::size_t i = 0; i < Raw.size(); ++i) {
    if (Raw[i] == '\r') {
      Text += '\n';
      if (i + 1 < Raw.size() && Raw[i + 1] == '\n')
        ++i;
    } else {
      Text += Raw[i];
    }
  }
  return true;
}

} // namespace

int RunPropose(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    Err << "Usage: doorstep --propose VARFILE [INFOFILE]\n";
    return 2;
  }
  P = sProposer{};
  P.VarPath = argv[1];
  if (argc > 2) {
    if (!ReadGiven(argv[2], P.Given)) {
      const std::string m = std::string("doorstep: ") + argv[2] + ": " + std::strerror(errno) + "\n";
      Err.Put(m.data(), m.size());
      return 1;
    }
    if (!P.Given.empty() && P.Given.back() != '\n')
      P.Given += '\n';
  }
  tListing First = Run(Text());
  int Status = 0;
  std::string Reasons;
  if (P.HaveProgram) {
    for (;;) {
      bool Taken = EntryRound();
      Taken = StopRound() || Taken;
      if (!Taken)
        break;
    }
  }
  for (const sRecord &r : P.Added)
    Reasons += std::string(r.Stop ? "StopPoint =" : "EntryPoint =") + Hex(r.Offset) + ": " +
               r.Reason + "\n";
  const tListing Final = Run(Text());
  if (!Final->Ok()) {
    // The proposal is still written, as far as it goes; the status says that
    // the program is not listed with it.
    Reasons += "doorstep: the program is not listed with these records";
    if (!Final->Message.empty())
      Reasons += " (" + Final->Message + ")";
    Reasons += "; the rest is left to you\n";
    Status = 1;
  }
  const std::string Proposal = Text();
  P.Cache.clear();
  Err.Put(Reasons.data(), Reasons.size());
  Out.Put(Proposal.data(), Proposal.size());
  return Status;
}
