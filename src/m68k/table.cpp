// The 68000 instruction patterns, tried in this order by Disasm: the first
// row whose pattern matches and whose operands fit wins, so a row that must
// take precedence over a wider one stands before it (movea before move, swap
// before pea, ext before movem, bsr.w before bsr.s, exg before and, the
// register forms of sbcd, subx, abcd and addx before the memory forms of or,
// sub, and and add).
//
// Columns: CleanOpcode, Mask, NbOperandes, SizeOperandes, AllowedForSource,
// AllowedForDest, Mnemonic. SizeOperandes 14 and 15 take the size from opcode
// bits 6-7 and append it to the mnemonic; 7 is a bit operation whose bit
// number is in a data register. A mnemonic beginning with "CC" takes the
// condition of bits 8-11; one beginning with "F" takes the shift direction
// of bit 8.
#include "m68k/disasm.h"

// clang-format off
const sInstructionList InstructionsTable[NbInstructions] = {
//   Clean   Mask   Ops Sz  Source      Dest        Mnemonic    Row
    {0x003C, 0xFFFF, 2,  1, 0x00000800, 0x00008000, "ori"},     //   0
    {0x007C, 0xFFFF, 2,  2, 0x00000800, 0x00008000, "ori"},     //   1
    {0x0000, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "ori"},     //   2
    {0x023C, 0xFFFF, 2,  1, 0x00000800, 0x00008000, "andi"},    //   3
    {0x027C, 0xFFFF, 2,  2, 0x00000800, 0x00008000, "andi"},    //   4
    {0x0200, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "andi"},    //   5
    {0x0400, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "subi"},    //   6
    {0x0600, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "addi"},    //   7
    {0x0800, 0xFFC0, 2,  1, 0x00000800, 0x00080FFD, "btst"},    //   8
    {0x0840, 0xFFC0, 2,  1, 0x00000800, 0x000807FD, "bchg"},    //   9
    {0x0880, 0xFFC0, 2,  1, 0x00000800, 0x000807FD, "bclr"},    //  10
    {0x08C0, 0xFFC0, 2,  1, 0x00000800, 0x000807FD, "bset"},    //  11
    {0x0A3C, 0xFFFF, 2,  1, 0x00000800, 0x00008000, "eori"},    //  12
    {0x0A7C, 0xFFFF, 2,  2, 0x00000800, 0x00008000, "eori"},    //  13
    {0x0A00, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "eori"},    //  14
    {0x0C00, 0xFF00, 2, 15, 0x00000800, 0x000801FD, "cmpi"},    //  15
    {0x0100, 0xF1C0, 2,  7, 0x00000001, 0x00080FFD, "btst"},    //  16
    {0x0140, 0xF1C0, 2,  7, 0x00000001, 0x000807FD, "bchg"},    //  17
    {0x0180, 0xF1C0, 2,  7, 0x00000001, 0x000807FD, "bclr"},    //  18
    {0x01C0, 0xF1C0, 2,  7, 0x00000001, 0x000807FD, "bset"},    //  19
    {0x1000, 0xF000, 2,  1, 0x00080FFD, 0x000401FD, "move.b"},  //  20
    {0x2000, 0xF000, 2,  4, 0x00080FFF, 0x00040002, "movea.l"}, //  21
    {0x2000, 0xF000, 2,  4, 0x00080FFF, 0x000401FD, "move.l"},  //  22
    {0x3000, 0xF000, 2,  2, 0x00080FFF, 0x00040002, "movea.w"}, //  23
    {0x3000, 0xF000, 2,  2, 0x00080FFF, 0x000401FD, "move.w"},  //  24
    {0x4000, 0xFF00, 1, 15, 0x000801FD, 0x00000000, "negx"},    //  25
    {0x40C0, 0xFFC0, 2,  2, 0x00008000, 0x000801FD, "move.w"},  //  26
    {0x4200, 0xFF00, 1, 15, 0x000801FD, 0x00000000, "clr"},     //  27
    {0x4400, 0xFF00, 1, 15, 0x000801FD, 0x00000000, "neg"},     //  28
    {0x44C0, 0xFFC0, 2,  1, 0x00080FFD, 0x00008000, "move.b"},  //  29
    {0x4600, 0xFF00, 1, 15, 0x000801FD, 0x00000000, "not"},     //  30
    {0x46C0, 0xFFC0, 2,  2, 0x00080FFD, 0x00008000, "move.w"},  //  31
    {0x4800, 0xFFC0, 1,  1, 0x000801FD, 0x00000000, "nbcd.b"},  //  32
    {0x4840, 0xFFC0, 1,  4, 0x00080001, 0x00000000, "swap.l"},  //  33
    {0x4840, 0xFFC0, 1,  0, 0x000807FC, 0x00000000, "pea"},     //  34
    {0x4880, 0xFFC0, 1,  2, 0x00080001, 0x00000000, "ext.w"},   //  35
    {0x4880, 0xFFC0, 2,  2, 0x00010000, 0x000801FC, "movem.w"}, //  36
    {0x48C0, 0xFFC0, 1,  4, 0x00080001, 0x00000000, "ext.l"},   //  37
    {0x48C0, 0xFFC0, 2,  4, 0x00010000, 0x000801FC, "movem.l"}, //  38
    {0x4A00, 0xFF00, 1, 15, 0x000801FF, 0x00000000, "tst"},     //  39
    {0x4C80, 0xFFC0, 2,  2, 0x000807FC, 0x00010000, "movem.w"}, //  40
    {0x4CC0, 0xFFC0, 2,  4, 0x000807FC, 0x00010000, "movem.l"}, //  41
    {0x4E40, 0xFFF0, 1,  0, 0x00002000, 0x00000000, "trap"},    //  42
    {0x4E50, 0xFFF8, 2,  2, 0x00400000, 0x00000800, "link"},    //  43
    {0x4E58, 0xFFF8, 1,  0, 0x00400000, 0x00000000, "unlk"},    //  44
    {0x4E60, 0xFFF8, 2,  4, 0x00400000, 0x00020000, "move.l"},  //  45
    {0x4E68, 0xFFF8, 2,  4, 0x00020000, 0x00400000, "move.l"},  //  46
    {0x4E70, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "reset"},   //  47
    {0x4E71, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "nop"},     //  48
    {0x4E72, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "stop"},    //  49
    {0x4E73, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "rte"},     //  50
    {0x4E74, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "rtd"},     //  51
    {0x4E75, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "rts"},     //  52
    {0x4E76, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "trapv"},   //  53
    {0x4E77, 0xFFFF, 0,  0, 0x00000000, 0x00000000, "rtr"},     //  54
    {0x4E80, 0xFFC0, 1,  0, 0x000807FC, 0x00000000, "jsr"},     //  55
    {0x4180, 0xF1C0, 2,  2, 0x000807FC, 0x00000001, "chk.w"},   //  56
    {0x4EC0, 0xFFC0, 1,  0, 0x000807FC, 0x00000000, "jmp"},     //  57
    {0x41C0, 0xF1C0, 2,  0, 0x000807FC, 0x00000002, "lea"},     //  58
    {0x5000, 0xF100, 2, 14, 0x00001000, 0x00080002, "addq"},    //  59
    {0x5000, 0xF100, 2, 15, 0x00001000, 0x000801FD, "addq"},    //  60
    {0x5100, 0xF100, 2, 14, 0x00001000, 0x00080002, "subq"},    //  61
    {0x5100, 0xF100, 2, 15, 0x00001000, 0x000801FD, "subq"},    //  62
    {0x50C8, 0xF0F8, 2,  2, 0x00200000, 0x00100800, "CCdb"},    //  63
    {0x50C0, 0xF0C0, 1,  1, 0x000801FD, 0x00000000, "CCs"},     //  64
    {0x6100, 0xFFFF, 1,  2, 0x00100800, 0x00000000, "bsr.w"},   //  65
    {0x6100, 0xFF00, 1,  0, 0x00104000, 0x00000000, "bsr.s"},   //  66
    {0x6000, 0xF0FF, 1,  2, 0x00100800, 0x00000000, "CCb.w"},   //  67
    {0x6000, 0xF000, 1,  0, 0x00104000, 0x00000000, "CCb.s"},   //  68
    {0x7000, 0xF100, 2,  4, 0x00004000, 0x00000001, "moveq.l"}, //  69
    {0x8000, 0xF100, 2, 15, 0x00080FFD, 0x00000001, "or"},      //  70
    {0x80C0, 0xF1C0, 2,  2, 0x00080FFD, 0x00000001, "divu.w"},  //  71
    {0x8100, 0xF1C0, 2,  1, 0x00080001, 0x00000001, "sbcd.b"},  //  72
    {0x8100, 0xF1C0, 2,  1, 0x00080010, 0x00000010, "sbcd.b"},  //  73
    {0x8100, 0xF1C0, 2,  1, 0x00000001, 0x000801FC, "or.b"},    //  74
    {0x8140, 0xF1C0, 2,  2, 0x00000001, 0x000801FC, "or.w"},    //  75
    {0x8180, 0xF1C0, 2,  4, 0x00000001, 0x000801FC, "or.l"},    //  76
    {0x81C0, 0xF1C0, 2,  2, 0x00080FFD, 0x00000001, "divs.w"},  //  77
    {0x9000, 0xF100, 2, 15, 0x00080FFF, 0x00000001, "sub"},     //  78
    {0x90C0, 0xF1C0, 2,  2, 0x00080FFF, 0x00000002, "suba.w"},  //  79
    {0x9100, 0xF100, 2, 15, 0x00080001, 0x00000001, "subx"},    //  80
    {0x9100, 0xF100, 2, 15, 0x00080010, 0x00000010, "subx"},    //  81
    {0x9100, 0xF100, 2, 15, 0x00000001, 0x000801FC, "sub"},     //  82
    {0x91C0, 0xF1C0, 2,  4, 0x00080FFF, 0x00000002, "suba.l"},  //  83
    {0xB000, 0xF100, 2, 15, 0x00080FFF, 0x00000001, "cmp"},     //  84
    {0xB0C0, 0xF1C0, 2,  2, 0x00080FFF, 0x00000002, "cmpa.w"},  //  85
    {0xB1C0, 0xF1C0, 2,  4, 0x00080FFF, 0x00000002, "cmpa.l"},  //  86
    {0xB100, 0xF100, 2, 15, 0x00080008, 0x00000008, "cmpm"},    //  87
    {0xB100, 0xF100, 2, 15, 0x00000001, 0x00080FFD, "eor"},     //  88
    {0xC000, 0xF100, 2, 15, 0x00080FFD, 0x00000001, "and"},     //  89
    {0xC0C0, 0xF1C0, 2,  2, 0x00080FFD, 0x00000001, "mulu.w"},  //  90
    {0xC100, 0xF1C0, 2,  1, 0x00080001, 0x00000001, "abcd.b"},  //  91
    {0xC100, 0xF1C0, 2,  1, 0x00080010, 0x00000010, "abcd.B"},  //  92
    {0xC100, 0xF1C0, 2,  1, 0x00000001, 0x000801FC, "and.b"},   //  93
    {0xC140, 0xF1C0, 2,  4, 0x00000001, 0x00080001, "exg.l"},   //  94
    {0xC140, 0xF1C0, 2,  4, 0x00000002, 0x00080002, "exg.l"},   //  95
    {0xC140, 0xF1C0, 2,  2, 0x00000001, 0x000801FC, "and.w"},   //  96
    {0xC180, 0xF1C0, 2,  4, 0x00000001, 0x00080002, "exg.l"},   //  97
    {0xC180, 0xF1C0, 2,  4, 0x00000001, 0x000801FC, "and.l"},   //  98
    {0xC1C0, 0xF1C0, 2,  2, 0x00080FFD, 0x00000001, "muls.w"},  //  99
    {0xD000, 0xF100, 2, 15, 0x00080FFF, 0x00000001, "add"},     // 100
    {0xD0C0, 0xF1C0, 2,  2, 0x00080FFF, 0x00000002, "adda.w"},  // 101
    {0xD100, 0xF100, 2, 15, 0x00080001, 0x00000001, "addx"},    // 102
    {0xD100, 0xF100, 2, 15, 0x00080010, 0x00000010, "addx"},    // 103
    {0xD100, 0xF100, 2, 15, 0x00000001, 0x000801FC, "add"},     // 104
    {0xD1C0, 0xF1C0, 2,  4, 0x00080FFF, 0x00000002, "adda.l"},  // 105
    {0xE000, 0xF038, 2, 15, 0x00001000, 0x00200000, "Fas"},     // 106
    {0xE008, 0xF038, 2, 15, 0x00001000, 0x00200000, "Fls"},     // 107
    {0xE010, 0xF038, 2, 15, 0x00001000, 0x00200000, "Frox"},    // 108
    {0xE018, 0xF038, 2, 15, 0x00001000, 0x00200000, "Fro"},     // 109
    {0xE020, 0xF038, 2, 15, 0x00000001, 0x00200000, "Fas"},     // 110
    {0xE028, 0xF038, 2, 15, 0x00000001, 0x00200000, "Fls"},     // 111
    {0xE030, 0xF038, 2, 15, 0x00000001, 0x00200000, "Frox"},    // 112
    {0xE038, 0xF038, 2, 15, 0x00000001, 0x00200000, "Fro"},     // 113
    {0xE0C0, 0xFEC0, 1,  2, 0x000801FC, 0x00000000, "Fas.w"},   // 114
    {0xE2C0, 0xFEC0, 1,  2, 0x000801FC, 0x00000000, "Fls.w"},   // 115
    {0xE4C0, 0xFEC0, 1,  2, 0x000801FC, 0x00000000, "Frox.w"},  // 116
    {0xE6C0, 0xFEC0, 1,  2, 0x000801FC, 0x00000000, "Fro.w"},   // 117
};

const char *const CCodes[16] = {
    "ra", "f",  "hi", "ls", "cc", "cs", "ne", "eq",
    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le",
};
// clang-format on
