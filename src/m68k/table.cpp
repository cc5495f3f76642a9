// The 68000 instruction patterns, tried in this order by Disasm: the first
// row whose pattern matches and whose operands fit wins, so a row that must
// take precedence over a wider one stands before it (movea before move, swap
// before pea, ext before movem, bsr.w before bsr.s, exg before and, the
// register forms of sbcd, subx, abcd and addx before the memory forms of or,
// sub, and and add). movep and tas come last: the rows before them that their
// opcodes match (btst, bchg, bclr, bset with an address register; tst with
// size field 11) are all refused.
//
// Columns: CleanOpcode, Mask, NbOperandes, SizeOperandes, AllowedForSource,
// AllowedForDest, Mnemonic. SizeOperandes 14 and 15 take the size from opcode
// bits 6-7 and append it to the mnemonic; 7 is a bit operation whose bit
// number is in a data register. A mnemonic beginning with "CC" takes the
// condition of bits 8-11; one beginning with "F" takes the shift direction
// of bit 8.
#include "m68k/table.h"

#include <array>
#include <string>

namespace {

// The operand kind sets of the rows. A kind alone (KindImm, KindSR, KindDn,
// ...) is one fixed operand, which Decode picks by its exact value, so a set
// must hold exactly the bits written here.
//
// KindEA takes the effective address of opcode bits 0-5 (mode in 3-5,
// register in 0-2), KindMoveEA the move destination of bits 6-11 (mode in
// 6-8, register in 9-11); the row is refused when the decoded mode is not
// among the set's mode bits. The sets are named after the 68000's addressing
// categories:
//   memory alterable  (an) (an)+ -(an) d16(an) d8(an,xn) abs.w abs.l
//   data alterable    dn and the memory alterable modes
//   alterable         dn, an and the memory alterable modes
//   data              every mode but an
// or, where a row takes no such category, after what the set holds.
//   control           (an) d16(an) d8(an,xn) abs.w abs.l d16(pc) d8(pc,xn)
// pea, jsr, jmp and lea take the control modes; movem takes them with -(an)
// when it stores registers and with (an)+ when it loads them. Whatever the
// row, a byte-sized operation never takes an address register (Decode
// refuses it).
constexpr std::int32_t MemoryAlterableModes =
    KindInd | KindPostInc | KindPreDec | KindDisp | KindIndex | KindAbsW | KindAbsL;
constexpr std::int32_t PCRelativeModes = KindPCDisp | KindPCIndex;

constexpr std::int32_t NoOperand = 0;
constexpr std::int32_t MemoryAlterable = KindEA | MemoryAlterableModes;
constexpr std::int32_t DataAlterable = MemoryAlterable | KindDn;
constexpr std::int32_t Alterable = DataAlterable | KindAn;
constexpr std::int32_t Data = DataAlterable | PCRelativeModes | KindImm;
constexpr std::int32_t AllModes = Data | KindAn;
constexpr std::int32_t MemoryNoImm = MemoryAlterable | PCRelativeModes;
constexpr std::int32_t DataNoImm = MemoryNoImm | KindDn;
constexpr std::int32_t Control =
    KindEA | KindInd | KindDisp | KindIndex | KindAbsW | KindAbsL | PCRelativeModes;
constexpr std::int32_t MovemToMemory = (Control & ~PCRelativeModes) | KindPreDec;
constexpr std::int32_t MovemFromMemory = Control | KindPostInc;
// A register given as an effective address of mode 0 or 1: swap, ext, exg
// and the register forms of sbcd, subx, abcd and addx; addq and subq to an.
constexpr std::int32_t EaDn = KindEA | KindDn;
constexpr std::int32_t EaAn = KindEA | KindAn;
// The source of the memory forms of sbcd, subx, abcd, addx (-(ay)) and cmpm
// ((ay)+), from bits 0-2; the destination is KindPreDec or KindPostInc alone,
// from bits 9-11.
constexpr std::int32_t PairPreDec = KindEA | KindPreDec;
constexpr std::int32_t PairPostInc = KindEA | KindPostInc;
// move and movea destinations.
constexpr std::int32_t MoveDest = KindMoveEA | KindDn | MemoryAlterableModes;
constexpr std::int32_t MoveToAn = KindMoveEA | KindAn;
// Branch displacements: 16 bits in the next word, 8 bits in the opcode.
constexpr std::int32_t Branch16 = KindRelative | KindImm;
constexpr std::int32_t Branch8 = KindRelative | KindByte;

// The values the rows have always held.
static_assert(NoOperand == 0x00000000);
static_assert(MemoryAlterable == 0x000801FC);
static_assert(DataAlterable == 0x000801FD);
static_assert(Alterable == 0x000801FF);
static_assert(Data == 0x00080FFD);
static_assert(AllModes == 0x00080FFF);
static_assert(MemoryNoImm == 0x000807FC);
static_assert(DataNoImm == 0x000807FD);
static_assert(Control == 0x000807E4);
static_assert(MovemToMemory == 0x000801F4);
static_assert(MovemFromMemory == 0x000807EC);
static_assert(EaDn == 0x00080001);
static_assert(EaAn == 0x00080002);
static_assert(PairPreDec == 0x00080010);
static_assert(PairPostInc == 0x00080008);
static_assert(MoveDest == 0x000401FD);
static_assert(MoveToAn == 0x00040002);
static_assert(Branch16 == 0x00100800);
static_assert(Branch8 == 0x00104000);
// The kinds that rows name alone.
static_assert(KindDn == 0x00000001 && KindAn == 0x00000002 && KindPostInc == 0x00000008 &&
              KindPreDec == 0x00000010 && KindDisp == 0x00000020 && KindImm == 0x00000800 && KindQuick == 0x00001000 &&
              KindVector == 0x00002000 && KindByte == 0x00004000 && KindSR == 0x00008000 &&
              KindRegList == 0x00010000 && KindUSP == 0x00020000 && KindDnLow == 0x00200000 &&
              KindAnLow == 0x00400000);

} // namespace

// clang-format off
constexpr sInstructionList InstructionsTable[NbInstructions] = {
//   Clean   Mask   Ops Sz  Source           Dest             Mnemonic       Row
    {0x003C, 0xFFFF, 2,  1, KindImm,         KindSR,          "ori"},     //   0
    {0x007C, 0xFFFF, 2,  2, KindImm,         KindSR,          "ori"},     //   1
    {0x0000, 0xFF00, 2, 15, KindImm,         DataAlterable,   "ori"},     //   2
    {0x023C, 0xFFFF, 2,  1, KindImm,         KindSR,          "andi"},    //   3
    {0x027C, 0xFFFF, 2,  2, KindImm,         KindSR,          "andi"},    //   4
    {0x0200, 0xFF00, 2, 15, KindImm,         DataAlterable,   "andi"},    //   5
    {0x0400, 0xFF00, 2, 15, KindImm,         DataAlterable,   "subi"},    //   6
    {0x0600, 0xFF00, 2, 15, KindImm,         DataAlterable,   "addi"},    //   7
    {0x0800, 0xFFC0, 2,  1, KindImm,         DataNoImm,       "btst"},    //   8
    {0x0840, 0xFFC0, 2,  1, KindImm,         DataAlterable,   "bchg"},    //   9
    {0x0880, 0xFFC0, 2,  1, KindImm,         DataAlterable,   "bclr"},    //  10
    {0x08C0, 0xFFC0, 2,  1, KindImm,         DataAlterable,   "bset"},    //  11
    {0x0A3C, 0xFFFF, 2,  1, KindImm,         KindSR,          "eori"},    //  12
    {0x0A7C, 0xFFFF, 2,  2, KindImm,         KindSR,          "eori"},    //  13
    {0x0A00, 0xFF00, 2, 15, KindImm,         DataAlterable,   "eori"},    //  14
    {0x0C00, 0xFF00, 2, 15, KindImm,         DataAlterable,   "cmpi"},    //  15
    {0x0100, 0xF1C0, 2,  7, KindDn,          Data,            "btst"},    //  16
    {0x0140, 0xF1C0, 2,  7, KindDn,          DataAlterable,   "bchg"},    //  17
    {0x0180, 0xF1C0, 2,  7, KindDn,          DataAlterable,   "bclr"},    //  18
    {0x01C0, 0xF1C0, 2,  7, KindDn,          DataAlterable,   "bset"},    //  19
    {0x1000, 0xF000, 2,  1, Data,            MoveDest,        "move.b"},  //  20
    {0x2000, 0xF000, 2,  4, AllModes,        MoveToAn,        "movea.l"}, //  21
    {0x2000, 0xF000, 2,  4, AllModes,        MoveDest,        "move.l"},  //  22
    {0x3000, 0xF000, 2,  2, AllModes,        MoveToAn,        "movea.w"}, //  23
    {0x3000, 0xF000, 2,  2, AllModes,        MoveDest,        "move.w"},  //  24
    {0x4000, 0xFF00, 1, 15, DataAlterable,   NoOperand,       "negx"},    //  25
    {0x40C0, 0xFFC0, 2,  2, KindSR,          DataAlterable,   "move.w"},  //  26
    {0x4200, 0xFF00, 1, 15, DataAlterable,   NoOperand,       "clr"},     //  27
    {0x4400, 0xFF00, 1, 15, DataAlterable,   NoOperand,       "neg"},     //  28
    {0x44C0, 0xFFC0, 2,  1, Data,            KindSR,          "move.b"},  //  29
    {0x4600, 0xFF00, 1, 15, DataAlterable,   NoOperand,       "not"},     //  30
    {0x46C0, 0xFFC0, 2,  2, Data,            KindSR,          "move.w"},  //  31
    {0x4800, 0xFFC0, 1,  1, DataAlterable,   NoOperand,       "nbcd.b"},  //  32
    {0x4840, 0xFFC0, 1,  4, EaDn,            NoOperand,       "swap.l"},  //  33
    {0x4840, 0xFFC0, 1,  0, Control,         NoOperand,       "pea"},     //  34
    {0x4880, 0xFFC0, 1,  2, EaDn,            NoOperand,       "ext.w"},   //  35
    {0x4880, 0xFFC0, 2,  2, KindRegList,     MovemToMemory,   "movem.w"}, //  36
    {0x48C0, 0xFFC0, 1,  4, EaDn,            NoOperand,       "ext.l"},   //  37
    {0x48C0, 0xFFC0, 2,  4, KindRegList,     MovemToMemory,   "movem.l"}, //  38
    {0x4A00, 0xFF00, 1, 15, DataAlterable,   NoOperand,       "tst"},     //  39
    {0x4C80, 0xFFC0, 2,  2, MovemFromMemory, KindRegList,     "movem.w"}, //  40
    {0x4CC0, 0xFFC0, 2,  4, MovemFromMemory, KindRegList,     "movem.l"}, //  41
    {0x4E40, 0xFFF0, 1,  0, KindVector,      NoOperand,       "trap"},    //  42
    {0x4E50, 0xFFF8, 2,  2, KindAnLow,       KindImm,         "link"},    //  43
    {0x4E58, 0xFFF8, 1,  0, KindAnLow,       NoOperand,       "unlk"},    //  44
    {0x4E60, 0xFFF8, 2,  4, KindAnLow,       KindUSP,         "move.l"},  //  45
    {0x4E68, 0xFFF8, 2,  4, KindUSP,         KindAnLow,       "move.l"},  //  46
    {0x4E70, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "reset"},   //  47
    {0x4E71, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "nop"},     //  48
    {0x4E72, 0xFFFF, 1,  2, KindImm,         NoOperand,       "stop"},    //  49
    {0x4E73, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "rte"},     //  50
    {0x4E75, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "rts"},     //  51
    {0x4E76, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "trapv"},   //  52
    {0x4E77, 0xFFFF, 0,  0, NoOperand,       NoOperand,       "rtr"},     //  53
    {0x4E80, 0xFFC0, 1,  0, Control,         NoOperand,       "jsr"},     //  54
    {0x4180, 0xF1C0, 2,  2, Data,            KindDn,          "chk.w"},   //  55
    {0x4EC0, 0xFFC0, 1,  0, Control,         NoOperand,       "jmp"},     //  56
    {0x41C0, 0xF1C0, 2,  0, Control,         KindAn,          "lea"},     //  57
    {0x5000, 0xF100, 2, 14, KindQuick,       EaAn,            "addq"},    //  58
    {0x5000, 0xF100, 2, 15, KindQuick,       DataAlterable,   "addq"},    //  59
    {0x5100, 0xF100, 2, 14, KindQuick,       EaAn,            "subq"},    //  60
    {0x5100, 0xF100, 2, 15, KindQuick,       DataAlterable,   "subq"},    //  61
    {0x50C8, 0xF0F8, 2,  2, KindDnLow,       Branch16,        "CCdb"},    //  62
    {0x50C0, 0xF0C0, 1,  1, DataAlterable,   NoOperand,       "CCs"},     //  63
    {0x6100, 0xFFFF, 1,  2, Branch16,        NoOperand,       "bsr.w"},   //  64
    {0x6100, 0xFF00, 1,  0, Branch8,         NoOperand,       "bsr.s"},   //  65
    {0x6000, 0xF0FF, 1,  2, Branch16,        NoOperand,       "CCb.w"},   //  66
    {0x6000, 0xF000, 1,  0, Branch8,         NoOperand,       "CCb.s"},   //  67
    {0x7000, 0xF100, 2,  4, KindByte,        KindDn,          "moveq.l"}, //  68
    {0x8000, 0xF100, 2, 15, Data,            KindDn,          "or"},      //  69
    {0x80C0, 0xF1C0, 2,  2, Data,            KindDn,          "divu.w"},  //  70
    {0x8100, 0xF1C0, 2,  1, EaDn,            KindDn,          "sbcd.b"},  //  71
    {0x8100, 0xF1C0, 2,  1, PairPreDec,      KindPreDec,      "sbcd.b"},  //  72
    {0x8100, 0xF1C0, 2,  1, KindDn,          MemoryAlterable, "or.b"},    //  73
    {0x8140, 0xF1C0, 2,  2, KindDn,          MemoryAlterable, "or.w"},    //  74
    {0x8180, 0xF1C0, 2,  4, KindDn,          MemoryAlterable, "or.l"},    //  75
    {0x81C0, 0xF1C0, 2,  2, Data,            KindDn,          "divs.w"},  //  76
    {0x9000, 0xF100, 2, 15, AllModes,        KindDn,          "sub"},     //  77
    {0x90C0, 0xF1C0, 2,  2, AllModes,        KindAn,          "suba.w"},  //  78
    {0x9100, 0xF100, 2, 15, EaDn,            KindDn,          "subx"},    //  79
    {0x9100, 0xF100, 2, 15, PairPreDec,      KindPreDec,      "subx"},    //  80
    {0x9100, 0xF100, 2, 15, KindDn,          MemoryAlterable, "sub"},     //  81
    {0x91C0, 0xF1C0, 2,  4, AllModes,        KindAn,          "suba.l"},  //  82
    {0xB000, 0xF100, 2, 15, AllModes,        KindDn,          "cmp"},     //  83
    {0xB0C0, 0xF1C0, 2,  2, AllModes,        KindAn,          "cmpa.w"},  //  84
    {0xB1C0, 0xF1C0, 2,  4, AllModes,        KindAn,          "cmpa.l"},  //  85
    {0xB100, 0xF100, 2, 15, PairPostInc,     KindPostInc,     "cmpm"},    //  86
    {0xB100, 0xF100, 2, 15, KindDn,          DataAlterable,   "eor"},     //  87
    {0xC000, 0xF100, 2, 15, Data,            KindDn,          "and"},     //  88
    {0xC0C0, 0xF1C0, 2,  2, Data,            KindDn,          "mulu.w"},  //  89
    {0xC100, 0xF1C0, 2,  1, EaDn,            KindDn,          "abcd.b"},  //  90
    {0xC100, 0xF1C0, 2,  1, PairPreDec,      KindPreDec,      "abcd.B"},  //  91
    {0xC100, 0xF1C0, 2,  1, KindDn,          MemoryAlterable, "and.b"},   //  92
    {0xC140, 0xF1C0, 2,  4, KindDn,          EaDn,            "exg.l"},   //  93
    {0xC140, 0xF1C0, 2,  4, KindAn,          EaAn,            "exg.l"},   //  94
    {0xC140, 0xF1C0, 2,  2, KindDn,          MemoryAlterable, "and.w"},   //  95
    {0xC180, 0xF1C0, 2,  4, KindDn,          EaAn,            "exg.l"},   //  96
    {0xC180, 0xF1C0, 2,  4, KindDn,          MemoryAlterable, "and.l"},   //  97
    {0xC1C0, 0xF1C0, 2,  2, Data,            KindDn,          "muls.w"},  //  98
    {0xD000, 0xF100, 2, 15, AllModes,        KindDn,          "add"},     //  99
    {0xD0C0, 0xF1C0, 2,  2, AllModes,        KindAn,          "adda.w"},  // 100
    {0xD100, 0xF100, 2, 15, EaDn,            KindDn,          "addx"},    // 101
    {0xD100, 0xF100, 2, 15, PairPreDec,      KindPreDec,      "addx"},    // 102
    {0xD100, 0xF100, 2, 15, KindDn,          MemoryAlterable, "add"},     // 103
    {0xD1C0, 0xF1C0, 2,  4, AllModes,        KindAn,          "adda.l"},  // 104
    {0xE000, 0xF038, 2, 15, KindQuick,       KindDnLow,       "Fas"},     // 105
    {0xE008, 0xF038, 2, 15, KindQuick,       KindDnLow,       "Fls"},     // 106
    {0xE010, 0xF038, 2, 15, KindQuick,       KindDnLow,       "Frox"},    // 107
    {0xE018, 0xF038, 2, 15, KindQuick,       KindDnLow,       "Fro"},     // 108
    {0xE020, 0xF038, 2, 15, KindDn,          KindDnLow,       "Fas"},     // 109
    {0xE028, 0xF038, 2, 15, KindDn,          KindDnLow,       "Fls"},     // 110
    {0xE030, 0xF038, 2, 15, KindDn,          KindDnLow,       "Frox"},    // 111
    {0xE038, 0xF038, 2, 15, KindDn,          KindDnLow,       "Fro"},     // 112
    {0xE0C0, 0xFEC0, 1,  2, MemoryAlterable, NoOperand,       "Fas.w"},   // 113
    {0xE2C0, 0xFEC0, 1,  2, MemoryAlterable, NoOperand,       "Fls.w"},   // 114
    {0xE4C0, 0xFEC0, 1,  2, MemoryAlterable, NoOperand,       "Frox.w"},  // 115
    {0xE6C0, 0xFEC0, 1,  2, MemoryAlterable, NoOperand,       "Fro.w"},   // 116
    {0x0108, 0xF1F8, 2,  2, KindDisp,        KindDn,          "movep.w"}, // 117
    {0x0148, 0xF1F8, 2,  4, KindDisp,        KindDn,          "movep.l"}, // 118
    {0x0188, 0xF1F8, 2,  2, KindDn,          KindDisp,        "movep.w"}, // 119
    {0x01C8, 0xF1F8, 2,  4, KindDn,          KindDisp,        "movep.l"}, // 120
    {0x4AC0, 0xFFC0, 1,  1, DataAlterable,   NoOperand,       "tas"},     // 121
};

constexpr const char *CCodes[16] = {
    "ra", "f",  "hi", "ls", "cc", "cs", "ne", "eq",
    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le",
};
// clang-format on

namespace {

// Whether a row's pattern can match an opcode whose top bits are Group.
constexpr bool CanMatch(const sInstructionList &Row, unsigned Group) {
  constexpr unsigned Shift = 16 - RowGroupBits;
  return ((Group << Shift ^ Row.CleanOpcode) & Row.Mask & (0xFFFFu << Shift) & 0xFFFF) == 0;
}

constexpr std::size_t LargestGroup() {
  std::size_t Most = 0;
  for (unsigned Group = 0; Group < NbRowGroups; ++Group) {
    std::size_t n = 0;
    for (const sInstructionList &Row : InstructionsTable)
      n += CanMatch(Row, Group);
    Most = n > Most ? n : Most;
  }
  return Most;
}
static_assert(LargestGroup() <= sizeof(sRowGroup::Rows), "a row group holds at most 15 rows");

constexpr std::array<sRowGroup, NbRowGroups> MakeRowGroups() {
  std::array<sRowGroup, NbRowGroups> g{};
  for (unsigned Group = 0; Group < NbRowGroups; ++Group)
    for (int r = 0; r < NbInstructions; ++r)
      if (CanMatch(InstructionsTable[r], Group))
        g[Group].Rows[g[Group].Count++] = static_cast<std::uint8_t>(r);
  return g;
}

// A mnemonic being put together: texts appended in turn.
struct sMnemonicBuilder {
  sMnemonicText Result{};
  constexpr void Append(const char *Text, std::size_t Length) {
    for (std::size_t i = 0; i < Length; ++i)
      Result.Text[Result.Length++] = Text[i]; // a compile-time overflow is an error
  }
  constexpr void Append(const char *Text) { Append(Text, std::char_traits<char>::length(Text)); }
};

// The mnemonic of Row in form Form (see MnemonicTexts).
constexpr sMnemonicText MakeMnemonic(const sInstructionList &Row, int Form) {
  const char *Mnemonic = Row.Mnemonic;
  const std::size_t RowLength = std::char_traits<char>::length(Mnemonic);
  constexpr const char *Suffixes[3] = {".b", ".w", ".l"};
  const bool Sized = (Row.SizeOperandes & 8) != 0;
  // Only the "CC" and "F" rows put something inside their text: before its
  // first dot, if it has one.
  std::size_t StemEnd = RowLength;
  if (Mnemonic[0] == 'C' || Mnemonic[0] == 'F') {
    StemEnd = 0;
    while (StemEnd < RowLength && Mnemonic[StemEnd] != '.')
      ++StemEnd;
  }
  sMnemonicBuilder b;
  if (Mnemonic[0] == 'C') {
    // "CCb.s", "CCb.w", "CCdb", "CCs": stem, condition, the rest. Condition
    // 0 is "true": st and dbt, but bra for the branch.
    const char *Stem = Mnemonic + 2;
    const std::size_t StemLength = StemEnd - 2;
    const bool IsSet = StemLength == 1 && Stem[0] == 's';
    const bool IsDb = StemLength == 2 && Stem[0] == 'd' && Stem[1] == 'b';
    b.Append(Stem, StemLength);
    b.Append(Form == 0 && (IsSet || IsDb) ? "t" : CCodes[Form]);
    b.Append(Mnemonic + StemEnd, RowLength - StemEnd);
  } else if (Mnemonic[0] == 'F') {
    // "Fas", "Fls", "Frox", "Fro": stem, direction (bit 8 set shifts left),
    // the rest, and the size of a sized row.
    b.Append(Mnemonic + 1, StemEnd - 1);
    b.Append(Form >= 3 ? "l" : "r");
    b.Append(Mnemonic + StemEnd, RowLength - StemEnd);
    if (Sized)
      b.Append(Suffixes[Form % 3]);
  } else {
    b.Append(Mnemonic, RowLength);
    if (Sized)
      b.Append(Suffixes[Form % 3]);
  }
  return b.Result;
}

constexpr std::array<std::array<sMnemonicText, 16>, NbInstructions> MakeMnemonicTexts() {
  std::array<std::array<sMnemonicText, 16>, NbInstructions> t{};
  for (int r = 0; r < NbInstructions; ++r) {
    const sInstructionList &Row = InstructionsTable[r];
    const int Forms = Row.Mnemonic[0] == 'C' ? 16 : Row.Mnemonic[0] == 'F' ? 6 : 3;
    for (int Form = 0; Form < Forms; ++Form)
      t[r][Form] = MakeMnemonic(Row, Form);
  }
  return t;
}

// A "CC" row has no size suffix: its size field holds the condition.
constexpr bool NoSizedConditionRow() {
  for (const sInstructionList &Row : InstructionsTable)
    if (Row.Mnemonic[0] == 'C' && (Row.SizeOperandes & 8))
      return false;
  return true;
}
static_assert(NoSizedConditionRow(), "a CC row takes no size suffix");

// Whether two texts are the same.
constexpr bool SameText(const char *a, const char *b) {
  int i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}
constexpr tFlow RowFlowOf(const char *m) {
  if (SameText(m, "rts"))
    return FlowReturn;
  if (SameText(m, "jmp"))
    return FlowJump;
  if (SameText(m, "jsr") || SameText(m, "bsr.w") || SameText(m, "bsr.s"))
    return FlowCall;
  if (SameText(m, "CCb.w") || SameText(m, "CCb.s"))
    return FlowBranch;
  if (SameText(m, "CCdb"))
    return FlowConditional;
  return FlowNext;
}
constexpr std::array<tFlow, NbInstructions> MakeRowFlows() {
  std::array<tFlow, NbInstructions> f{};
  for (int r = 0; r < NbInstructions; ++r)
    f[r] = RowFlowOf(InstructionsTable[r].Mnemonic);
  return f;
}

// Which rows fit an opcode, by its fields alone.
constexpr std::array<sRowGroup, NbRowGroups> RowGroupsTable = MakeRowGroups();

// sbcd, subx, abcd, addx -(ay),-(ax) and cmpm (ay)+,(ax)+: the memory form
// of these instructions has 001 in bits 3-5 (the R/M bit set), the source
// register in bits 0-2 and the destination in bits 9-11. Their source kind
// set is the field bit with the predecrement or postincrement bit alone.
constexpr bool IsRegisterPairSource(std::int32_t Allowed) {
  return Allowed == (KindEA | KindPreDec) || Allowed == (KindEA | KindPostInc);
}

// The kind of the effective address of mode Mode and register Reg, without
// reading anything.
constexpr std::int32_t KindOfMode(int Mode, int Reg) {
  if (Mode < 7)
    return std::int32_t(1) << Mode;
  return Reg <= 4 ? KindAbsW << Reg : 0;
}

// Whether an operand of the kind set Allowed fits the opcode, for a row of
// size Size. Only the effective addresses and the register-pair sources can
// be refused.
constexpr bool OperandFits(std::int32_t Allowed, word Opcode, int Size) {
  Allowed &= ~KindRelative;
  if (IsRegisterPairSource(Allowed))
    return EaMode(Opcode) == 1;
  std::int32_t Kind = 0;
  if (Allowed & KindEA)
    Kind = KindOfMode(EaMode(Opcode), EaReg(Opcode));
  else if (Allowed & KindMoveEA)
    Kind = KindOfMode(MoveEaMode(Opcode), MoveEaReg(Opcode));
  else
    return true;
  // A byte-sized operation never takes an address register on the 68000.
  return (Kind & Allowed) != 0 && !(Size == 1 && Kind == KindAn);
}

constexpr sRowSize SizeOfRow(const sInstructionList &Row, word Opcode) {
  int Size = Row.SizeOperandes;
  int Form = 0;
  if (Row.SizeOperandes & 8) {
    const int Field = SizeField(Opcode);
    Size = Field == 3 ? 0 : (1 << Field);
    Form = Field;
  }
  if (Row.Mnemonic[0] == 'C')
    Form = ConditionField(Opcode);
  else if (Row.Mnemonic[0] == 'F' && LeftBit(Opcode))
    Form += 3;
  return {Size, Form};
}

constexpr tFit FitOfRow(int r, word Opcode) {
  const sInstructionList &Row = InstructionsTable[r];
  const int Size = SizeOfRow(Row, Opcode).Size;
  if (Size == 0 && (Row.SizeOperandes & 8))
    return RefusedSize;
  if (Row.NbOperandes >= 1 && !OperandFits(Row.AllowedForSource, Opcode, Size))
    return RefusedSource;
  if (Row.NbOperandes == 2 && !OperandFits(Row.AllowedForDest, Opcode, Size))
    return RefusedDest;
  return Fits;
}

// The rows added for the rest of the 68000's instructions are checked before
// anything of them is read: refused, they leave nothing behind, and the words
// that they refuse are listed as they always were.
constexpr bool AddedRowRefusesIt(int r, word Opcode) {
  return r >= FirstAddedRow && FitOfRow(r, Opcode) != Fits;
}

// Whether the operands that a refused row reads can meet anything (a label,
// a stored reference) that the row that fits does not meet in the same
// place: a row whose operands are read from the same fields at the same size
// as the fitting row's meets the same things, in the same order, and its
// replay can be left out.
constexpr bool ReadsLikeOperand(std::int32_t a, std::int32_t b) {
  const std::int32_t Fields = KindEA | KindMoveEA;
  if ((a & Fields) || (b & Fields))
    return (a & Fields) == (b & Fields);
  return a == b;
}
constexpr bool CanMeet(std::int32_t Allowed, word Opcode) {
  if (Allowed & KindRelative)
    return true;
  Allowed &= ~KindRelative;
  if (IsRegisterPairSource(Allowed))
    return false;
  int Mode = -1, Reg = 0;
  if (Allowed & KindEA) {
    Mode = EaMode(Opcode);
    Reg = EaReg(Opcode);
  } else if (Allowed & KindMoveEA) {
    Mode = MoveEaMode(Opcode);
    Reg = MoveEaReg(Opcode);
  } else {
    return Allowed == KindImm;
  }
  return Mode == 7 && (Reg == 0 || Reg == 1 || Reg == 2 || Reg == 4);
}
constexpr bool TrialMatters(int r, tFit Fit, int Winner, word Opcode) {
  const sInstructionList &Row = InstructionsTable[r];
  const std::int32_t Read[2] = {Row.AllowedForSource, Row.AllowedForDest};
  const int Count = Row.NbOperandes == 0 ? 0 : (Row.NbOperandes == 2 && Fit != RefusedSource) ? 2 : 1;
  bool Meets = false;
  for (int i = 0; i < Count; ++i)
    Meets = Meets || CanMeet(Read[i], Opcode);
  if (!Meets)
    return false;
  if (Winner < 0)
    return true;
  const sInstructionList &W = InstructionsTable[Winner];
  if (SizeOfRow(Row, Opcode).Size != SizeOfRow(W, Opcode).Size ||
      (Row.AllowedForDest == KindRegList) != (W.AllowedForDest == KindRegList) ||
      W.NbOperandes < Count)
    return true;
  const std::int32_t Fitting[2] = {W.AllowedForSource, W.AllowedForDest};
  for (int i = 0; i < Count; ++i)
    if (!ReadsLikeOperand(Read[i], Fitting[i]))
      return true;
  return false;
}

// The plan of each opcode (see RowPlans).
constexpr std::uint8_t PlanOfOpcode(word Opcode) {
  // The row that fits, then whether the rows refused before it must be
  // replayed.
  const sRowGroup &Candidates = RowGroupsTable[RowGroupOf(Opcode)];
  int Winner = -1;
  for (int k = 0; k < Candidates.Count && Winner < 0; ++k) {
    const int r = Candidates.Rows[k];
    const sInstructionList &Row = InstructionsTable[r];
    if ((Opcode & Row.Mask) == Row.CleanOpcode && !AddedRowRefusesIt(r, Opcode) &&
        FitOfRow(r, Opcode) == Fits)
      Winner = r;
  }
  std::uint8_t Trials = 0;
  for (int k = 0; k < Candidates.Count; ++k) {
    const int r = Candidates.Rows[k];
    const sInstructionList &Row = InstructionsTable[r];
    if (r == Winner)
      break;
    if ((Opcode & Row.Mask) != Row.CleanOpcode || AddedRowRefusesIt(r, Opcode))
      continue;
    const tFit Fit = FitOfRow(r, Opcode);
    if (Fit != RefusedSize && TrialMatters(r, Fit, Winner, Opcode))
      Trials = RowPlanTrials;
  }
  return static_cast<std::uint8_t>((Winner < 0 ? RowPlanNone : Winner + 1) | Trials);
}

// The plans of all opcodes, each block of 64 kept once.
constexpr sRowPlans MakeRowPlans() {
  sRowPlans p{};
  constexpr int BlockSize = 1 << PlanBlockBits;
  int NbBlocks = 0;
  for (unsigned b = 0; b < (0x10000u >> PlanBlockBits); ++b) {
    std::uint8_t Block[BlockSize] = {};
    for (int i = 0; i < BlockSize; ++i)
      Block[i] = PlanOfOpcode(static_cast<word>((b << PlanBlockBits) | unsigned(i)));
    int Found = -1;
    for (int k = 0; k < NbBlocks && Found < 0; ++k) {
      bool Same = true;
      for (int i = 0; i < BlockSize && Same; ++i)
        Same = p.Blocks[k][i] == Block[i];
      if (Same)
        Found = k;
    }
    if (Found < 0) {
      if (NbBlocks == MaxPlanBlocks)
        throw "more distinct blocks of plans than MaxPlanBlocks"; // stops the compilation
      Found = NbBlocks++;
      for (int i = 0; i < BlockSize; ++i)
        p.Blocks[Found][i] = Block[i];
    }
    p.BlockOf[b] = static_cast<std::uint8_t>(Found);
  }
  return p;
}
// How an operand of a kind set is read.
constexpr tOperandRead ReadOfKinds(std::int32_t Allowed) {
  if (Allowed == (KindRelative | KindImm))
    return ReadBranch16;
  if (Allowed == (KindRelative | KindByte))
    return ReadBranch8;
  if (Allowed == (KindEA | KindPreDec))
    return ReadPairPreDec;
  if (Allowed == (KindEA | KindPostInc))
    return ReadPairPostInc;
  if (Allowed & KindEA)
    return ReadEA;
  if (Allowed & KindMoveEA)
    return ReadMoveEA;
  switch (Allowed) {
  case KindAn: return ReadAn;
  case KindDn: return ReadDn;
  case KindAnLow: return ReadAnLow;
  case KindDnLow: return ReadDnLow;
  case KindSR: return ReadSR;
  case KindUSP: return ReadUSP;
  case KindDisp: return ReadDispLow;
  case KindPreDec: return ReadPreDec;
  case KindPostInc: return ReadPostInc;
  case KindRegList: return ReadRegList;
  case KindImm: return ReadImm;
  case KindQuick: return ReadQuick;
  case KindVector: return ReadVector;
  case KindByte: return ReadByte;
  default: return ReadNone;
  }
}

constexpr std::array<sRowReads, NbInstructions> MakeRowReads() {
  std::array<sRowReads, NbInstructions> Reads{};
  for (int r = 0; r < NbInstructions; ++r) {
    const sInstructionList &Row = InstructionsTable[r];
    Reads[r].Count = static_cast<std::uint8_t>(Row.NbOperandes);
    Reads[r].Source = Row.NbOperandes >= 1 ? ReadOfKinds(Row.AllowedForSource) : ReadNone;
    Reads[r].Dest = Row.NbOperandes == 2 ? ReadOfKinds(Row.AllowedForDest) : ReadNone;
    Reads[r].MaskFirst = Row.NbOperandes == 2 && Row.AllowedForDest == KindRegList;
  }
  return Reads;
}

constexpr std::array<sRowShape, NbInstructions> MakeRowShapes() {
  std::array<sRowShape, NbInstructions> Shapes{};
  for (int r = 0; r < NbInstructions; ++r) {
    const sInstructionList &Row = InstructionsTable[r];
    const char *m = Row.Mnemonic;
    Shapes[r].Sized = (Row.SizeOperandes & 8) != 0;
    Shapes[r].FixedSize = static_cast<std::uint8_t>(Row.SizeOperandes);
    Shapes[r].FormOf = m[0] == 'C' ? FormOfCondition : m[0] == 'F' ? FormOfShift : FormOfSize;
    // "CCb.w" in condition 0 is bra.w; the form decides, so the row is marked
    // and the formatter looks at the form.
    Shapes[r].LongBranch = SameText(m, "CCb.w") ? LongBra
                           : SameText(m, "bsr.w") ? LongBsr
                                                  : NotLongBranch;
  }
  return Shapes;
}

} // namespace

constexpr std::array<sRowGroup, NbRowGroups> RowGroups = RowGroupsTable;
constexpr sRowPlans RowPlans = MakeRowPlans();

tFit RowFit(int r, word Opcode) { return FitOfRow(r, Opcode); }
bool AddedRowRefuses(int r, word Opcode) { return r >= FirstAddedRow && FitOfRow(r, Opcode) != Fits; }
constexpr std::array<tFlow, NbInstructions> RowFlows = MakeRowFlows();
constexpr std::array<sRowShape, NbInstructions> RowShapes = MakeRowShapes();
constexpr std::array<sRowReads, NbInstructions> RowReads = MakeRowReads();
constexpr std::array<std::array<sMnemonicText, 16>, NbInstructions> MnemonicTexts =
    MakeMnemonicTexts();
