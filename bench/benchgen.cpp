// Writes the inputs of the doorstep benchmark: DoorsOS programs and libraries
// built to be as hard to list as their size allows, from fixed seeds, so that
// every run of the benchmark times the same bytes.
//
//   benchgen OUTDIR [KB...]        (sizes in KB; default 8 16 32 64)
//
// A size of 64 KB or more gives the largest data a variable file holds,
// 65,535 bytes. For every size and shape it writes SHAPE-KBk.89z (the
// variable file), SHAPE-KBk.nfo (the info file) and SHAPE-KBk.bin (the program
// data alone, for a reference disassembler). The shapes:
//
//   code    a program made of instructions of every 68000 family doorstep
//           knows, with a branch, call or jump every few words: thousands of
//           entry points and labels, traced in an order far from the offsets
//   data    a body of data with a label every few bytes (from relocations,
//           PC-relative operands of the code after it, DB92 names and a few
//           hundred stop points), many strings (FindStrings on) and texts
//           that only look like strings, and stored references of every
//           kind among them
//   tables  a library whose tables are as large as its body allows: thousands
//           of relocations, ROM calls and BSS references, library imports,
//           RAM calls, a long DB92 label table and many exports
//   dump    the tables library again, with the symbol dump switched on
//
// Every stored reference lies where doorstep shows it by name (in an
// operand or as a data line), so a correct run warns of nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::Ref;

namespace {

using word = std::uint16_t;
constexpr std::size_t MaxData = 65535;

// splitmix64: the same numbers on every machine and library.
class Rng {
public:
  explicit Rng(std::uint64_t Seed) : State(Seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return n ? static_cast<unsigned>(Next() % n) : 0; }
  int Range(int Low, int High) { return Low + static_cast<int>(Below(unsigned(High - Low + 1))); }
  bool Chance(unsigned Percent) { return Below(100) < Percent; }
  template <class T> const T &Pick(const std::vector<T> &v) { return v[Below(unsigned(v.size()))]; }
  template <class T> void Shuffle(std::vector<T> &v) {
    for (std::size_t i = v.size(); i > 1; --i)
      std::swap(v[i - 1], v[Below(unsigned(i))]);
  }
  // An index chosen with the given weights.
  std::size_t Weighted(const std::vector<unsigned> &Weights) {
    unsigned Total = 0;
    for (unsigned w : Weights)
      Total += w;
    unsigned r = Below(Total);
    for (std::size_t i = 0; i < Weights.size(); ++i) {
      if (r < Weights[i])
        return i;
      r -= Weights[i];
    }
    return Weights.size() - 1;
  }

private:
  std::uint64_t State;
};

// A program being laid out. Everything is recorded at body positions (byte
// indexes into the body); Finish() turns the records into the DoorsOS tables
// with program offsets, once the size of the tables, and so the offset of the
// body, is known.
class Layout {
public:
  fixture::Program P;

  explicit Layout(bool IsLibrary, std::string VarName) {
    P.IsLibrary = IsLibrary;
    P.VarName = std::move(VarName);
  }

  fixture::Blob &Body() { return P.body; }
  std::size_t Here() const { return P.body.Here(); }

  void AddLibrary(std::string Name) { Libraries.push_back({std::move(Name), {}, {}}); }

  // A longword at At whose low word will hold the program offset of Target.
  void Reloc(std::size_t At, std::size_t Target) { Relocs.push_back({At, Target}); }
  void RomCall(std::size_t At, word Number) { Add(Roms, RomIndex, At, Number); }
  void RamCall(std::size_t At, word Number) { Add(Rams, RamIndex, At, Number); }
  void Import(std::size_t At, std::size_t Library, word Function) {
    auto &l = Libraries.at(Library);
    Add(l.Functions, l.Index, At, Function);
  }
  void Bss(std::size_t At) { BssRefs.push_back(At); }
  void Export(std::size_t Target) { Exports.push_back(Target); }
  // A word at At that will hold Target - At (a 16-bit displacement counted
  // from the word itself, as branch, PC-relative and DB92 displacements are).
  void Disp16(std::size_t At, std::size_t Target) { Disps.push_back({At, Target, false}); }
  // The low byte of the opcode at Opcode: an 8-bit branch displacement,
  // counted from the word after the opcode.
  void Disp8(std::size_t Opcode, std::size_t Target) { Disps.push_back({Opcode, Target, true}); }

  // Bytes of the header and tables as recorded so far.
  std::size_t TablesBytes() const {
    std::size_t n = 28 + 12 * Libraries.size();
    for (const auto &l : Libraries)
      n += 4 * l.Functions.size() + 2 * RefsIn(l.Functions);
    n += Roms.empty() ? 2 : 4 + 4 * Roms.size() + 2 * RefsIn(Roms);
    n += Rams.empty() ? 2 : 4 + 4 * Rams.size() + 2 * RefsIn(Rams);
    n += 2 * Relocs.size() + 2;
    if (HasBss)
      n += 4 + 2 * BssRefs.size() + 2;
    if (HasExports)
      n += 2 + 2 * Exports.size();
    return n;
  }
  // Data length if the body ended here: tables, start block, body, the
  // trailer's word 0 and the tag byte.
  std::size_t DataBytes() const {
    return TablesBytes() + (P.IsLibrary ? 42 : 16) + Here() + 3;
  }

  // What the program holds, for the benchmark's report.
  std::string Summary() const {
    std::size_t Imports = 0;
    for (const auto &l : Libraries)
      Imports += RefsIn(l.Functions);
    return std::to_string(Relocs.size()) + " relocations, " + std::to_string(RefsIn(Roms)) +
           " ROM calls (" + std::to_string(Roms.size()) + " numbers), " +
           std::to_string(BssRefs.size()) + " BSS, " + std::to_string(Imports) + " imports, " +
           std::to_string(RefsIn(Rams)) + " RAM calls, " + std::to_string(Exports.size()) +
           " exports";
  }

  bool HasBss = false;
  std::uint32_t BssSize = 0;
  bool HasExports = false;
  std::optional<std::size_t> Main, Exit; // body positions

  // Builds the tables, fills in every offset and displacement, and pads the
  // body with random bytes so that the data is exactly Length bytes long.
  // Returns the offset of the body.
  std::size_t Finish(std::size_t Length, Rng &R) {
    // The tables hold body positions first; once they are complete, their
    // size gives the offset of the body, which every entry is then moved by.
    auto Pos = [](std::size_t At) { return Ref(static_cast<int>(At)); };
    P.Libraries.clear();
    for (const auto &l : Libraries) {
      fixture::LibraryImport li{l.Name, {}, std::nullopt};
      for (const auto &f : l.Functions)
        li.Functions.push_back(Entries(f, Pos));
      P.Libraries.push_back(li);
    }
    P.RomCalls = Calls(Roms, Pos);
    P.RamCalls = Calls(Rams, Pos);
    P.Relocs.clear();
    for (const auto &r : Relocs)
      P.Relocs.push_back(Pos(r.At));
    if (HasBss) {
      P.Bss = fixture::BssTable{BssSize, {}};
      for (std::size_t At : BssRefs)
        P.Bss->Refs.push_back(Pos(At));
    }
    if (HasExports) {
      P.Exports.emplace();
      for (std::size_t At : Exports)
        P.Exports->push_back(Pos(At));
    }
    if (P.TablesSize() != TablesBytes())
      throw std::logic_error("table size bookkeeping is off");
    const std::size_t Base = P.BodyStart();
    auto Move = [&](std::vector<Ref> &Refs) {
      for (auto &r : Refs)
        r.Value = static_cast<word>(r.Value + Base);
    };
    for (auto &l : P.Libraries)
      for (auto &f : l.Functions)
        Move(f.Refs);
    for (auto *t : {&P.RomCalls, &P.RamCalls})
      if (*t)
        for (auto &e : (*t)->Entries)
          Move(e.Refs);
    Move(P.Relocs);
    if (P.Bss)
      Move(P.Bss->Refs);
    if (P.Exports)
      Move(*P.Exports);
    for (const auto &r : Relocs)
      fixture::PutWord(P.body.Data, r.At + 2, static_cast<word>(Base + r.Target));
    auto Abs = [&](std::size_t At) { return Ref(static_cast<int>(Base + At)); };
    for (const auto &d : Disps) {
      if (d.Short) {
        const long v = long(d.Target) - long(d.At + 2);
        if (v < -128 || v > 127 || v == 0 || v == -1)
          throw std::logic_error("short branch out of reach");
        P.body.Data.at(d.At + 1) = static_cast<std::uint8_t>(v);
      } else {
        fixture::PutWord(P.body.Data, d.At, static_cast<word>(d.Target - d.At));
      }
    }
    if (Main)
      P.MainRef = Abs(*Main);
    if (Exit)
      P.ExitRef = Abs(*Exit);

    if (DataBytes() > Length)
      throw std::logic_error("the program came out larger than its size");
    while (DataBytes() < Length)
      P.body.B(static_cast<std::uint8_t>(R.Below(256)));
    return Base;
  }

private:
  struct Entry {
    word Number;
    std::vector<std::size_t> Refs;
  };
  struct Library {
    std::string Name;
    std::vector<Entry> Functions;
    std::map<word, std::size_t> Index;
  };
  struct RelocRecord {
    std::size_t At, Target;
  };
  struct DispRecord {
    std::size_t At, Target;
    bool Short;
  };

  std::vector<Library> Libraries;
  std::vector<Entry> Roms, Rams;
  std::map<word, std::size_t> RomIndex, RamIndex;
  std::vector<RelocRecord> Relocs;
  std::vector<std::size_t> BssRefs;
  std::vector<std::size_t> Exports;
  std::vector<DispRecord> Disps;

  static std::size_t RefsIn(const std::vector<Entry> &Entries) {
    std::size_t n = 0;
    for (const auto &e : Entries)
      n += e.Refs.size();
    return n;
  }
  // One more reference to Number, in the entry of that number.
  static void Add(std::vector<Entry> &Entries, std::map<word, std::size_t> &Index,
                  std::size_t At, word Number) {
    auto [It, New] = Index.emplace(Number, Entries.size());
    if (New)
      Entries.push_back({Number, {}});
    Entries[It->second].Refs.push_back(At);
  }
  template <class F> static fixture::Entry Entries(const Entry &e, F Pos) {
    fixture::Entry Out{e.Number, {}};
    for (std::size_t At : e.Refs)
      Out.Refs.push_back(Pos(At));
    return Out;
  }
  template <class F>
  static std::optional<fixture::CallTable> Calls(const std::vector<Entry> &List, F Pos) {
    if (List.empty())
      return std::nullopt;
    fixture::CallTable t;
    for (const auto &e : List)
      t.Entries.push_back(Entries(e, Pos));
    return t;
  }
};

// A DB92 name: the labelled body position and the name.
struct Db92Name {
  std::size_t Target;
  std::string Name;
};

// Writes the DB92 label and variable tables, then the 8-byte block that must
// stand right before the main routine; returns the position after the block,
// where main goes.
std::size_t WriteDb92(Layout &L, const std::vector<Db92Name> &Labs,
                      const std::vector<Db92Name> &Vars) {
  fixture::Blob &b = L.Body();
  auto Table = [&](const std::vector<Db92Name> &Names, bool IsVars) {
    const std::size_t Start = b.Here();
    for (const auto &n : Names) {
      L.Disp16(b.Here(), n.Target);
      b.W(0);
      b.W(static_cast<word>(n.Name.size() + (IsVars ? 3 : 2)));
      if (IsVars)
        b.B(1);
      b.Str(n.Name, false);
    }
    b.W(0);
    return Start;
  };
  const std::size_t LabsAt = Table(Labs, false);
  const std::size_t VarsAt = Table(Vars, true);
  L.Disp16(b.Here(), VarsAt);
  b.W(0);
  L.Disp16(b.Here(), LabsAt);
  b.W(0);
  b.Str("dinf", false);
  return b.Here();
}

std::string HexName(const char *Prefix, std::size_t Value) {
  char s[32];
  std::snprintf(s, sizeof s, "%s%04zx", Prefix, Value);
  return s;
}

// ---------------------------------------------------------------------------
// 68000 instructions, encoded with random operands.

// Effective-address modes as bits of a set.
enum : unsigned {
  MDn = 1u << 0, MAn = 1u << 1, MInd = 1u << 2, MPostInc = 1u << 3, MPreDec = 1u << 4,
  MDisp = 1u << 5, MIndex = 1u << 6, MAbsW = 1u << 7, MAbsL = 1u << 8, MPCDisp = 1u << 9,
  MPCIndex = 1u << 10, MImm = 1u << 11,
};
constexpr unsigned DataAlt = MDn | MInd | MPostInc | MPreDec | MDisp | MIndex | MAbsW | MAbsL;
constexpr unsigned Alterable = DataAlt | MAn;
constexpr unsigned MemAlt = DataAlt & ~MDn;
constexpr unsigned Data = DataAlt | MPCDisp | MPCIndex | MImm;
constexpr unsigned All = Data | MAn;
constexpr unsigned Control = MInd | MDisp | MIndex | MAbsW | MAbsL | MPCDisp | MPCIndex;

// One instruction before layout. A slot is a word (or, for Short, the low
// byte of the opcode) whose value depends on where another instruction lands.
struct Insn {
  enum SlotKind { Short, Word, Reloc, PcLabel };
  struct Slot {
    SlotKind Kind;
    std::size_t WordIndex;
    std::size_t Target = SIZE_MAX; // instruction index
  };
  std::vector<word> W;
  std::vector<Slot> Slots;
  bool EndsFlow = false;
  // Stored references: word index of the longword (or word) and its kind.
  struct Stored {
    std::size_t WordIndex;
    int Kind; // 0 ROM call, 1 RAM call word, 2 library import
    word Number;
  };
  std::vector<Stored> Refs;
};

class Encoder {
public:
  explicit Encoder(Rng &r) : R(r) {}

  // An effective address from the set Allowed for an operand of Size bytes
  // (1, 2 or 4): its extension words go to I, the 6-bit mode/register field
  // is returned as mode << 3 | register.
  unsigned EA(Insn &I, unsigned Allowed, int Size) {
    if (Size == 1)
      Allowed &= ~MAn;
    // Weights favour the modes with extension words and labels.
    static const unsigned Weight[12] = {10, 5, 6, 5, 5, 8, 6, 4, 5, 7, 4, 6};
    std::vector<unsigned> w(12, 0);
    for (int m = 0; m < 12; ++m)
      if (Allowed & (1u << m))
        w[m] = Weight[m];
    const int Mode = static_cast<int>(R.Weighted(w));
    const unsigned Reg = R.Below(8);
    switch (Mode) {
    case 0: case 1: case 2: case 3: case 4:
      return unsigned(Mode) << 3 | Reg;
    case 5:
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
      return 5u << 3 | Reg;
    case 6:
      I.W.push_back(Brief());
      return 6u << 3 | Reg;
    case 7:
      I.W.push_back(static_cast<word>(R.Below(0x8000)));
      return 7u << 3 | 0;
    case 8:
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
      return 7u << 3 | 1;
    case 9:
      I.Slots.push_back({Insn::PcLabel, I.W.size()});
      I.W.push_back(0);
      return 7u << 3 | 2;
    case 10:
      I.W.push_back(Brief());
      return 7u << 3 | 3;
    default:
      Immediate(I, Size);
      return 7u << 3 | 4;
    }
  }

  void Immediate(Insn &I, int Size) {
    if (Size == 1)
      I.W.push_back(static_cast<word>(R.Below(256)));
    else if (Size == 2)
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
    else {
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
      I.W.push_back(static_cast<word>(R.Below(0x10000)));
    }
  }

  // A brief extension word: index register, its width, an 8-bit displacement.
  word Brief() {
    return static_cast<word>(R.Below(2) << 15 | R.Below(8) << 12 | R.Below(2) << 11 | R.Below(256));
  }

  int Size() { return std::vector<int>{1, 2, 4}[R.Below(3)]; }
  static unsigned SizeBits(int Size) { return Size == 1 ? 0 : Size == 2 ? 1 : 2; }
  unsigned Reg() { return R.Below(8); }

  // One instruction that does not change the flow, of any family.
  Insn Plain() {
    Insn I;
    I.W.push_back(0); // the opcode, set last: EA() appends the extension words
    unsigned o = 0;
    switch (R.Below(34)) {
    case 0: { // ori, andi, subi, addi, eori, cmpi #imm,<ea>
      static const word Base[6] = {0x0000, 0x0200, 0x0400, 0x0600, 0x0A00, 0x0C00};
      const int s = Size();
      o = Base[R.Below(6)] | SizeBits(s) << 6;
      Immediate(I, s);
      o |= EA(I, DataAlt, s);
      break;
    }
    case 1: { // ori, andi, eori to ccr or sr
      static const word Ops[6] = {0x003C, 0x023C, 0x0A3C, 0x007C, 0x027C, 0x0A7C};
      const unsigned k = R.Below(6);
      o = Ops[k];
      I.W.push_back(static_cast<word>(k < 3 ? R.Below(256) : R.Below(0x10000)));
      break;
    }
    case 2: { // btst, bchg, bclr, bset #n,<ea>
      const unsigned Type = R.Below(4);
      o = 0x0800 | Type << 6;
      I.W.push_back(static_cast<word>(R.Below(8)));
      o |= EA(I, Type == 0 ? DataAlt | MPCDisp | MPCIndex : DataAlt, 1);
      break;
    }
    case 3: { // btst, bchg, bclr, bset dn,<ea>
      const unsigned Type = R.Below(4);
      o = 0x0100 | Reg() << 9 | Type << 6;
      o |= EA(I, Type == 0 ? Data : DataAlt, 1);
      break;
    }
    case 4: case 5: case 6: { // move
      const int s = Size();
      const unsigned Src = EA(I, All, s);
      const unsigned Dst = EA(I, DataAlt, s);
      o = (s == 1 ? 1u : s == 2 ? 3u : 2u) << 12 | (Dst & 7) << 9 | (Dst >> 3) << 6 | Src;
      break;
    }
    case 7: { // movea
      const int s = R.Chance(50) ? 2 : 4;
      o = (s == 2 ? 3u : 2u) << 12 | Reg() << 9 | 1u << 6 | EA(I, All, s);
      break;
    }
    case 8: { // negx, clr, neg, not, tst
      static const word Base[5] = {0x4000, 0x4200, 0x4400, 0x4600, 0x4A00};
      const int s = Size();
      o = Base[R.Below(5)] | SizeBits(s) << 6 | EA(I, DataAlt, s);
      break;
    }
    case 9: { // move sr,<ea>; move <ea>,ccr; move <ea>,sr
      switch (R.Below(3)) {
      case 0: o = 0x40C0 | EA(I, DataAlt, 2); break;
      case 1: o = 0x44C0 | EA(I, Data, 1); break;
      default: o = 0x46C0 | EA(I, Data, 2); break;
      }
      break;
    }
    case 10: // nbcd
      o = 0x4800 | EA(I, DataAlt, 1);
      break;
    case 11: // swap, ext.w, ext.l
      o = std::vector<word>{0x4840, 0x4880, 0x48C0}[R.Below(3)] | Reg();
      break;
    case 12: // pea
      o = 0x4840 | EA(I, Control, 4);
      break;
    case 13: { // movem registers to memory, mask first
      const bool Long = R.Chance(50);
      I.W.push_back(static_cast<word>(1 + R.Below(0xFFFF)));
      o = 0x4880 | (Long ? 0x40u : 0u) |
          EA(I, MInd | MPreDec | MDisp | MIndex | MAbsW | MAbsL, Long ? 4 : 2);
      break;
    }
    case 14: { // movem memory to registers
      const bool Long = R.Chance(50);
      I.W.push_back(static_cast<word>(1 + R.Below(0xFFFF)));
      o = 0x4C80 | (Long ? 0x40u : 0u) |
          EA(I, MInd | MPostInc | MDisp | MIndex | MAbsW | MAbsL | MPCDisp | MPCIndex,
             Long ? 4 : 2);
      break;
    }
    case 15: // trap
      o = 0x4E40 | R.Below(16);
      break;
    case 16: // link, unlk
      if (R.Chance(50)) {
        o = 0x4E50 | Reg();
        I.W.push_back(static_cast<word>(-2 * R.Range(1, 200)));
      } else {
        o = 0x4E58 | Reg();
      }
      break;
    case 17: // move an,usp; move usp,an
      o = (R.Chance(50) ? 0x4E60 : 0x4E68) | Reg();
      break;
    case 18: // reset, nop, rte, trapv, rtr
      o = std::vector<word>{0x4E70, 0x4E71, 0x4E73, 0x4E76, 0x4E77}[R.Below(5)];
      break;
    case 19: // chk, from memory (the form doorstep's table holds)
      o = 0x4180 | Reg() << 9 | EA(I, Data & ~(MDn | MImm), 2);
      break;
    case 20: case 21: // lea
      o = 0x41C0 | Reg() << 9 | EA(I, Control, 4);
      break;
    case 22: { // addq, subq
      const int s = Size();
      o = 0x5000 | (R.Chance(50) ? 0x100u : 0u) | R.Below(8) << 9 | SizeBits(s) << 6 |
          EA(I, Alterable, s);
      break;
    }
    case 23: // scc
      o = 0x50C0 | R.Below(16) << 8 | EA(I, DataAlt, 1);
      break;
    case 24: // moveq
      o = 0x7000 | Reg() << 9 | R.Below(256);
      break;
    case 25: case 26: { // or, sub, and, add, cmp <ea>,dn
      static const word Base[5] = {0x8000, 0x9000, 0xC000, 0xD000, 0xB000};
      const unsigned k = R.Below(5);
      const int s = Size();
      o = Base[k] | Reg() << 9 | SizeBits(s) << 6 | EA(I, k == 0 || k == 2 ? Data : All, s);
      break;
    }
    case 27: { // or, sub, and, add dn,<ea>; eor dn,<ea>
      static const word Base[5] = {0x8000, 0x9000, 0xC000, 0xD000, 0xB000};
      const unsigned k = R.Below(5);
      const int s = Size();
      o = Base[k] | Reg() << 9 | (4 + SizeBits(s)) << 6 | EA(I, k == 4 ? DataAlt : MemAlt, s);
      break;
    }
    case 28: { // suba, cmpa, adda
      static const word Base[3] = {0x9000, 0xB000, 0xD000};
      const bool Long = R.Chance(50);
      o = Base[R.Below(3)] | Reg() << 9 | (Long ? 7u : 3u) << 6 | EA(I, All, Long ? 4 : 2);
      break;
    }
    case 29: { // divu, divs, mulu, muls
      static const word Base[4] = {0x80C0, 0x81C0, 0xC0C0, 0xC1C0};
      o = Base[R.Below(4)] | Reg() << 9 | EA(I, Data, 2);
      break;
    }
    case 30: // sbcd, abcd, subx, addx in both forms; cmpm
      switch (R.Below(4)) {
      case 0: o = (R.Chance(50) ? 0x8100 : 0xC100) | Reg() << 9 | R.Below(2) << 3 | Reg(); break;
      case 1: o = (R.Chance(50) ? 0x9100 : 0xD100) | Reg() << 9 | SizeBits(Size()) << 6 |
                  R.Below(2) << 3 | Reg(); break;
      default: o = 0xB108 | Reg() << 9 | SizeBits(Size()) << 6 | Reg(); break;
      }
      break;
    case 31: // exg
      o = std::vector<word>{0xC140, 0xC148, 0xC188}[R.Below(3)] | Reg() << 9 | Reg();
      break;
    case 32: // shifts and rotates of a register
      o = 0xE000 | R.Below(8) << 9 | R.Below(2) << 8 | SizeBits(Size()) << 6 | R.Below(2) << 5 |
          R.Below(4) << 3 | Reg();
      break;
    default: // shifts and rotates of a memory word
      o = 0xE0C0 | R.Below(4) << 9 | R.Below(2) << 8 | EA(I, MemAlt, 2);
      break;
    }
    I.W[0] = static_cast<word>(o);
    return I;
  }

  // One instruction that branches, calls, jumps or returns.
  Insn Flow() {
    Insn I;
    auto Disp = [&](word Opcode, Insn::SlotKind Kind) {
      I.W.push_back(Opcode);
      I.Slots.push_back({Kind, 1});
      I.W.push_back(0);
    };
    switch (R.Weighted({14, 10, 3, 3, 5, 4, 6, 4, 2, 4, 2, 3, 2, 3, 1})) {
    case 0: // bcc.s
      I.W.push_back(static_cast<word>(0x6000 | R.Range(2, 15) << 8));
      I.Slots.push_back({Insn::Short, 0});
      break;
    case 1: // bcc.w
      Disp(static_cast<word>(0x6000 | R.Range(2, 15) << 8), Insn::Word);
      break;
    case 2: // bra.s
      I.W.push_back(0x6000);
      I.Slots.push_back({Insn::Short, 0});
      I.EndsFlow = true;
      break;
    case 3: // bra.w
      Disp(0x6000, Insn::Word);
      I.EndsFlow = true;
      break;
    case 4: // bsr.s
      I.W.push_back(0x6100);
      I.Slots.push_back({Insn::Short, 0});
      break;
    case 5: // bsr.w
      Disp(0x6100, Insn::Word);
      break;
    case 6: // dbcc
      Disp(static_cast<word>(0x50C8 | R.Below(16) << 8 | Reg()), Insn::Word);
      break;
    case 7: // jsr d16(pc)
      Disp(0x4EBA, Insn::Word);
      break;
    case 8: // jmp d16(pc)
      Disp(0x4EFA, Insn::Word);
      I.EndsFlow = true;
      break;
    case 9: // jsr to a relocated address
      I.W.push_back(0x4EB9);
      I.Slots.push_back({Insn::Reloc, 1});
      I.W.push_back(0);
      I.W.push_back(0);
      break;
    case 10: // jmp to a relocated address
      I.W.push_back(0x4EF9);
      I.Slots.push_back({Insn::Reloc, 1});
      I.W.push_back(0);
      I.W.push_back(0);
      I.EndsFlow = true;
      break;
    case 11: { // jsr to a ROM call or an imported function
      I.W.push_back(0x4EB9);
      const bool Rom = R.Chance(70);
      I.Refs.push_back({1, Rom ? 0 : 2, static_cast<word>(Rom ? R.Below(0x600) : R.Below(32))});
      I.W.push_back(0);
      I.W.push_back(I.Refs.back().Number);
      break;
    }
    case 12: // move.w RAM call word,d0: a stored word reference
      I.W.push_back(static_cast<word>(0x3038 | Reg() << 9));
      I.Refs.push_back({1, 1, static_cast<word>(0x8000 | R.Below(0x40))});
      I.W.push_back(0);
      break;
    case 13: // rts
      I.W.push_back(0x4E75);
      I.EndsFlow = true;
      break;
    default: // jsr (an), jmp (an)
      I.EndsFlow = R.Chance(50);
      I.W.push_back(static_cast<word>((I.EndsFlow ? 0x4ED0 : 0x4E90) | Reg()));
      break;
    }
    return I;
  }

private:
  Rng &R;
};

std::string Hex(std::size_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%zX", v);
  return s;
}

// What one shape writes: the program and its info file.
struct Output {
  Bytes Data;
  std::string VarName;
  std::string Info;
  std::string Summary;
};

// ---------------------------------------------------------------------------
// code: instructions of every family, a flow change every few words.

Output CodeShape(std::size_t Length, std::uint64_t Seed) {
  Rng R(Seed);
  Encoder E(R);
  Layout L(false, "code");
  L.AddLibrary("graphlib");

  // The instructions, then their places, then the targets of their slots.
  std::vector<Insn> Code;
  std::size_t Bytes = 0, RelocSlots = 0;
  // Instructions are laid out one after the other, so the place of each is
  // known as it is made; its stored references are recorded at once.
  auto Push = [&](Insn I) {
    for (const auto &r : I.Refs) {
      const std::size_t At = Bytes + 2 * r.WordIndex;
      if (r.Kind == 0)
        L.RomCall(At, r.Number);
      else if (r.Kind == 1)
        L.RamCall(At, r.Number);
      else
        L.Import(At, 0, r.Number);
    }
    for (const auto &s : I.Slots)
      RelocSlots += s.Kind == Insn::Reloc;
    Bytes += 2 * I.W.size();
    Code.push_back(std::move(I));
  };
  Insn First;
  First.W = {0x48E7, 0xFFFE}; // movem.l d0-d7/a0-a6,-(a7): main starts with no 0x4E byte
  Push(First);
  // Room for one more group of instructions (at most 46 bytes with their
  // table words) and the exit routine.
  while (L.TablesBytes() + 2 * RelocSlots + 16 + Bytes + 3 + 64 < Length) {
    for (unsigned k = R.Range(1, 3); k > 0; --k)
      Push(E.Plain());
    Push(E.Flow());
  }
  Insn Ret;
  Ret.W = {0x4E75};
  Ret.EndsFlow = true;
  Push(Ret);

  std::vector<std::size_t> Pos(Code.size() + 1, 0);
  for (std::size_t i = 0; i < Code.size(); ++i)
    Pos[i + 1] = Pos[i] + 2 * Code[i].W.size();

  // Every instruction after a flow end starts a block that must be reached
  // from code already reached: blocks are joined one at a time, in random
  // order, as the target of a far slot (a word displacement or a relocation)
  // of a block joined before. Main's block is reached to start with.
  std::vector<std::size_t> BlockStarts{0};
  for (std::size_t i = 0; i + 1 < Code.size(); ++i)
    if (Code[i].EndsFlow)
      BlockStarts.push_back(i + 1);
  BlockStarts.push_back(Code.size());
  std::vector<std::pair<std::size_t, std::size_t>> Pool; // instruction, slot
  auto Join = [&](std::size_t Block) {
    for (std::size_t i = BlockStarts[Block]; i < BlockStarts[Block + 1]; ++i)
      for (std::size_t s = 0; s < Code[i].Slots.size(); ++s)
        if (Code[i].Slots[s].Kind == Insn::Word || Code[i].Slots[s].Kind == Insn::Reloc)
          Pool.push_back({i, s});
  };
  Join(0);
  std::vector<std::size_t> Pending;
  for (std::size_t k = 1; k + 1 < BlockStarts.size(); ++k)
    Pending.push_back(k);
  R.Shuffle(Pending);
  std::vector<std::size_t> Unreached; // blocks the info file names instead
  for (std::size_t Block : Pending) {
    if (Pool.empty()) {
      Unreached.push_back(BlockStarts[Block]);
    } else {
      const std::size_t k = R.Below(unsigned(Pool.size()));
      Code[Pool[k].first].Slots[Pool[k].second].Target = BlockStarts[Block];
      Pool[k] = Pool.back();
      Pool.pop_back();
    }
    Join(Block);
  }
  // The other slots: anywhere for the far ones, within 8 bits for the short.
  const std::size_t Last = Code.size() - 1;
  for (std::size_t i = 0; i < Code.size(); ++i) {
    for (auto &s : Code[i].Slots) {
      if (s.Target != SIZE_MAX)
        continue;
      if (s.Kind != Insn::Short) {
        s.Target = R.Below(unsigned(Code.size()));
        continue;
      }
      std::vector<std::size_t> Near;
      for (std::size_t j = i >= 40 ? i - 40 : 0; j <= std::min(Last, i + 40); ++j) {
        const long d = long(Pos[j]) - long(Pos[i] + 2);
        if (d >= -128 && d <= 127 && d != 0)
          Near.push_back(j);
      }
      s.Target = R.Pick(Near);
    }
  }

  fixture::Blob &b = L.Body();
  for (std::size_t i = 0; i < Code.size(); ++i) {
    const std::size_t At = b.Here();
    for (word w : Code[i].W)
      b.W(w);
    for (const auto &s : Code[i].Slots) {
      const std::size_t Word = At + 2 * s.WordIndex;
      switch (s.Kind) {
      case Insn::Short: L.Disp8(At, Pos[s.Target]); break;
      case Insn::Reloc: L.Reloc(Word, Pos[s.Target]); break;
      default: L.Disp16(Word, Pos[s.Target]); break;
      }
    }
  }
  L.Main = 0;
  L.Exit = b.Here();
  b.W(0x7000).W(0x4E75); // exit: moveq #0,d0; rts
  const std::size_t Base = L.Finish(Length, R);

  std::string Info;
  for (std::size_t i : Unreached)
    Info += "EntryPoint =" + Hex(Base + Pos[i]) + "\n";
  return {L.P.Data(), L.P.VarName, Info,
          std::to_string(Code.size()) + " instructions, " + L.Summary()};
}

// ---------------------------------------------------------------------------
// data: labels every few bytes, strings, stored references.

Output DataShape(std::size_t Length, std::uint64_t Seed) {
  Rng R(Seed);
  Layout L(false, "data");
  L.AddLibrary("userlib");
  L.AddLibrary("ziplib");
  L.HasBss = true;
  L.BssSize = 0x4000;
  fixture::Blob &b = L.Body();

  auto Printable = [&]() -> std::uint8_t {
    if (R.Chance(8))
      return static_cast<std::uint8_t>(0x80 + R.Below(0x80));
    std::uint8_t c;
    do
      c = static_cast<std::uint8_t>(0x20 + R.Below(0x5F));
    while (c == '"');
    return c;
  };
  auto Text = [&](int n) {
    for (int k = 0; k < n; ++k)
      b.B(Printable());
  };
  std::vector<std::size_t> Wanted; // positions that need a label
  auto Want = [&]() { Wanted.push_back(b.Here()); };
  std::vector<std::size_t> RelocSlots;

  // The code at the end: a lea per PC-relative label, ROM calls, rts; and
  // the DB92 tables before it. Keep room for them.
  const std::size_t CodeShare = Length / 5, Db92Share = Length / 16;
  while (L.DataBytes() + 2 * RelocSlots.size() + CodeShare + Db92Share + 64 < Length) {
    // Five labels in nine come from relocations (6 bytes each, with the
    // table word); the others from DB92 names, PC-relative operands in the
    // code and, as an info file may name a few, stop points.
    if (RelocSlots.size() * 9 < Wanted.size() * 5) {
      if (R.Chance(30))
        Want();
      RelocSlots.push_back(b.Here());
      b.L(0);
      continue;
    }
    // Every text and byte run ends with a control byte: a run that the
    // string search measures from a label stops inside its own chunk, and
    // the stored references, which all start with a 0 byte, are each
    // reached as a line of their own.
    switch (R.Weighted({22, 8, 6, 4, 3, 3, 22, 10, 6, 4, 3, 2, 5})) {
    case 0: // a string
      Want();
      Text(R.Range(5, 16));
      b.B(0);
      break;
    case 1: // too short to be a string
      Want();
      Text(R.Range(1, 4));
      b.B(0);
      break;
    case 2: { // a second label inside
      Want();
      const int n = R.Range(2, 8);
      Text(n);
      Want();
      Text(R.Range(1, 10));
      b.B(0);
      break;
    }
    case 3: // a control character before the end
      Want();
      Text(R.Range(1, 8));
      b.B(std::vector<std::uint8_t>{0x09, 0x0A, 0x7F, 0x0D}[R.Below(4)]);
      Text(R.Range(1, 8));
      b.B(0);
      break;
    case 4: // a double quote inside
      Want();
      Text(R.Range(1, 6));
      b.B('"');
      Text(R.Range(1, 6));
      b.B(0);
      break;
    case 5: // no label in front
      Text(R.Range(5, 20));
      b.B(0);
      break;
    case 6: // bytes with a label every few of them; a control byte last
      for (int n = R.Range(4, 16); n > 0; --n) {
        if (R.Chance(50))
          Want();
        b.B(static_cast<std::uint8_t>(R.Below(256)));
      }
      b.B(static_cast<std::uint8_t>(R.Below(0x20)));
      break;
    case 7: // characters with a label every two or three: no string at all
      for (int n = R.Range(3, 8); n > 0; --n) {
        Want();
        Text(R.Range(2, 3));
      }
      b.B(static_cast<std::uint8_t>(1 + R.Below(0x1F)));
      break;
    case 8: { // a ROM call
      const word n = static_cast<word>(R.Below(0x600));
      L.RomCall(b.Here(), n);
      b.L(n);
      break;
    }
    case 9: { // a library function
      const word f = static_cast<word>(R.Below(48));
      L.Import(b.Here(), R.Below(2), f);
      b.L(f);
      break;
    }
    case 10: // a RAM call stored as a word
      L.RamCall(b.Here(), static_cast<word>(0x8000 | R.Below(0x30)));
      b.W(0);
      break;
    case 11: // a RAM call stored as a longword
      L.RamCall(b.Here(), static_cast<word>(R.Below(0x30)));
      b.L(0);
      break;
    default: { // a BSS reference
      L.Bss(b.Here());
      b.L(static_cast<word>(2 * R.Below(L.BssSize / 2)));
      break;
    }
    }
  }

  // Labels: relocations first, then DB92 names, then lea and pea operands in
  // main, a few hundred stop points; a place left over stays unlabelled.
  // Relocations to spare point at labels again.
  R.Shuffle(Wanted);
  std::size_t w = 0;
  for (std::size_t k = 0; k < RelocSlots.size(); ++k) {
    const std::size_t Target = w < Wanted.size() ? Wanted[w++] : R.Pick(Wanted);
    L.Reloc(RelocSlots[k], Target);
  }
  std::vector<Db92Name> Labs, Vars;
  std::size_t Db92Bytes = 0;
  while (w < Wanted.size() && Db92Bytes + 24 < Db92Share) {
    if (R.Chance(8)) {
      Vars.push_back({Wanted[w++], HexName("var_", Vars.size())});
      Db92Bytes += 5 + Vars.back().Name.size();
    } else {
      Labs.push_back({Wanted[w++], HexName(R.Chance(50) ? "msg_" : "tab_", Labs.size())});
      Db92Bytes += 4 + Labs.back().Name.size();
    }
  }
  L.Main = WriteDb92(L, Labs, Vars);
  std::vector<std::size_t> Stops;
  std::size_t PcRelative = 0;
  const std::size_t MaxStops = 256;
  for (; w < Wanted.size(); ++w) {
    if (L.DataBytes() + 12 + 32 < Length && (R.Chance(85) || Stops.size() == MaxStops)) {
      const std::size_t At = b.Here();
      b.W(R.Chance(70) ? 0x41FA : 0x487A); // lea label(pc),a0 or pea label(pc)
      L.Disp16(At + 2, Wanted[w]);
      b.W(0);
      ++PcRelative;
    } else if (Stops.size() < MaxStops) {
      Stops.push_back(Wanted[w]);
    } else {
      continue;
    }
    if (R.Chance(10) && L.DataBytes() + 12 + 32 < Length) {
      const word n = static_cast<word>(R.Below(0x600));
      L.RomCall(b.Here() + 2, n);
      b.W(0x4EB9).L(n); // jsr ROM call
    }
  }
  b.W(0x4E75); // rts
  L.Exit = b.Here();
  b.W(0x4E75);
  const std::size_t Base = L.Finish(Length, R);

  std::string Info = "FindStrings =1\n";
  for (std::size_t s : Stops)
    Info += "StopPoint =" + Hex(Base + s) + "\n";
  const std::size_t ByReloc = std::min(RelocSlots.size(), Wanted.size());
  return {L.P.Data(), L.P.VarName, Info,
          std::to_string(ByReloc + Labs.size() + Vars.size() + PcRelative + Stops.size()) +
              " labels (" + std::to_string(ByReloc) + " by relocations, " +
              std::to_string(Labs.size() + Vars.size()) + " DB92 names, " +
              std::to_string(PcRelative) + " PC-relative operands, " +
              std::to_string(Stops.size()) + " stop points), " + L.Summary()};
}

// ---------------------------------------------------------------------------
// tables: a library as full of table entries as its body allows.

Output TablesShape(std::size_t Length, std::uint64_t Seed) {
  Rng R(Seed);
  Layout L(true, "tables");
  L.AddLibrary("graphlib");
  L.AddLibrary("userlib");
  L.AddLibrary("filelib");
  L.HasBss = true;
  L.BssSize = 0x12000;
  L.HasExports = true;
  fixture::Blob &b = L.Body();

  // BSS offsets, new ones in falling order (the sort of the BSS area then
  // takes one pass per offset); some used again.
  std::vector<word> BssUsed;
  word NextBss = 0xFFF0;
  auto BssOffset = [&]() -> word {
    if (!BssUsed.empty() && R.Chance(25))
      return R.Pick(BssUsed);
    NextBss = static_cast<word>(NextBss - 2 * R.Range(1, 4));
    BssUsed.push_back(NextBss);
    return NextBss;
  };
  std::vector<std::size_t> Routines, Places; // traced routines; data positions
  std::vector<std::pair<std::size_t, bool>> Relocs; // where, points at a routine
  std::vector<std::pair<std::size_t, std::size_t>> Calls; // bsr.w displacement, callee index
  std::vector<Db92Name> Labs;
  auto Absolute = [&](word Opcode) { b.W(Opcode); return b.Here(); };

  const std::size_t Reserve = 96;
  std::size_t Db92Bytes = 0;
  // Relocations and exports are recorded once every routine is placed.
  while (L.DataBytes() + 2 * Relocs.size() + 3 * Routines.size() + Db92Bytes + Reserve < Length) {
    // A routine: ROM call, BSS load, relocated address, imported function.
    const std::size_t Start = b.Here();
    Routines.push_back(Start);
    if (R.Chance(70)) {
      Labs.push_back({Start, HexName("fn_", Routines.size())});
      Db92Bytes += 4 + Labs.back().Name.size();
    }
    std::size_t At = Absolute(0x4EB9); // jsr ROM call
    word n = static_cast<word>(R.Below(0x300));
    L.RomCall(At, n);
    b.L(n);
    At = Absolute(0x2039); // move.l BSS,d0
    L.Bss(At);
    b.L(BssOffset());
    At = Absolute(0x41F9); // lea address,a0
    Relocs.push_back({At, R.Chance(30)});
    b.L(0);
    if (R.Chance(40)) {
      At = Absolute(0x23C0); // move.l d0,imported
      n = static_cast<word>(R.Below(64));
      L.Import(At, R.Below(3), n);
      b.L(n);
    }
    if (R.Chance(20)) {
      At = Absolute(0x3238); // move.w RAM call word,d1
      L.RamCall(At, static_cast<word>(0x8000 | R.Below(0x40)));
      b.W(0);
    }
    if (R.Chance(40) && Routines.size() > 1) {
      At = Absolute(0x6100); // bsr.w an earlier routine
      Calls.push_back({At, R.Below(unsigned(Routines.size() - 1))});
      b.W(0);
    }
    b.W(0x4E75);

    // Its data: a table of stored references, and a few bytes.
    for (int k = R.Range(3, 7); k > 0; --k) {
      Places.push_back(b.Here());
      switch (R.Weighted({10, 8, 7, 1, 1, 1})) {
      case 0:
        Relocs.push_back({b.Here(), R.Chance(30)});
        b.L(0);
        break;
      case 1:
        n = static_cast<word>(R.Below(0x300));
        L.RomCall(b.Here(), n);
        b.L(n);
        break;
      case 2:
        L.Bss(b.Here());
        b.L(BssOffset());
        break;
      case 3:
        L.RamCall(b.Here(), static_cast<word>(0x8000 | R.Below(0x40)));
        b.W(0);
        break;
      case 4:
        L.RamCall(b.Here(), static_cast<word>(R.Below(0x40)));
        b.L(0);
        break;
      default:
        n = static_cast<word>(R.Below(64));
        L.Import(b.Here(), R.Below(3), n);
        b.L(n);
        break;
      }
    }
    for (int k = R.Range(0, 4); k > 0; --k) {
      if (R.Chance(40)) {
        Places.push_back(b.Here());
        if (R.Chance(50)) {
          Labs.push_back({b.Here(), HexName("d_", Places.size())});
          Db92Bytes += 4 + Labs.back().Name.size();
        }
      }
      b.B(static_cast<std::uint8_t>(R.Below(256)));
    }
  }

  // Relocated addresses point at routines or data; the exports list the
  // routines from the last to the first, with some listed twice.
  for (const auto &[At, ToRoutine] : Relocs)
    L.Reloc(At, ToRoutine ? R.Pick(Routines) : R.Pick(Places));
  for (const auto &[At, Callee] : Calls)
    L.Disp16(At, Routines[Callee]);
  for (std::size_t k = Routines.size(); k > 0; --k) {
    L.Export(Routines[k - 1]);
    if (R.Chance(10))
      L.Export(R.Pick(Routines));
  }
  L.Main = WriteDb92(L, Labs, {{R.Pick(Places), "counter"}, {R.Pick(Places), "state"}});
  b.W(0x4E75); // main: rts
  L.Finish(Length, R);
  return {L.P.Data(), L.P.VarName, "",
          std::to_string(Routines.size()) + " routines, " + std::to_string(Labs.size()) +
              " DB92 names, " + std::to_string(BssUsed.size()) + " BSS offsets, " + L.Summary()};
}

void Write(const fs::path &Dir, const std::string &Name, const Output &o, const std::string &Info) {
  std::printf("%-11s %5zu bytes: %s\n", Name.c_str(), o.Data.size(), o.Summary.c_str());
  fixture::WriteFile(Dir / (Name + ".89z"), fixture::VarFile(o.VarName, o.Data));
  fixture::WriteText(Dir / (Name + ".nfo"), Info);
  fixture::WriteFile(Dir / (Name + ".bin"), o.Data);
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: benchgen OUTDIR [KB...]\n");
    return 2;
  }
  const fs::path Dir = argv[1];
  std::vector<unsigned> Sizes;
  for (int i = 2; i < argc; ++i)
    Sizes.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
  if (Sizes.empty())
    Sizes = {8, 16, 32, 64};
  try {
    fs::create_directories(Dir);
    for (unsigned Kb : Sizes) {
      const std::size_t Length = std::min<std::size_t>(std::size_t(Kb) * 1024, MaxData);
      if (Length < 2048)
        throw std::runtime_error("sizes start at 2 KB");
      const std::string Suffix = '-' + std::to_string(Kb) + 'k';
      const Output Code = CodeShape(Length, 0xC0DE0000 + Kb);
      Write(Dir, "code" + Suffix, Code, Code.Info);
      const Output Data = DataShape(Length, 0xDA7A0000 + Kb);
      Write(Dir, "data" + Suffix, Data, Data.Info);
      const Output Tables = TablesShape(Length, 0x7AB1E000 + Kb);
      Write(Dir, "tables" + Suffix, Tables, Tables.Info);
      Write(Dir, "dump" + Suffix, Tables, "DumpSymbols =1\n");
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "benchgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
