// The GNU as formatter: spellings written by hand for each kind of operand
// and each form GNU as takes otherwise, then every first word from $0000 to
// $FFFF (with two sets of extension words) spelt by the formatter and
// assembled by m68k-linux-gnu-as -m68000: the assembled bytes must be the
// instruction's own, for every instruction the formatter spells.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "run.h"
#include "m68k/decode.h"
#include "m68k/gas.h"

namespace {

// Header holds raw pointers into this object's own File and Flags, so an Image is built in place
// and handed on by reference. The Header of a copy would still point at the vectors of the
// original.
struct Image {
  std::vector<byte> File, Flags;
  tBuffer Header{};
  explicit Image(const std::vector<word> &Words) {
    // Big-endian, as the 68000 stores words: 0x4E75 becomes the bytes 4E, 75.
    for (word w : Words) {
      File.push_back(static_cast<byte>(w >> 8));
      File.push_back(static_cast<byte>(w));
    }
    Flags.assign(File.size(), FlagProgram);
    // The pointers are taken only once both vectors have their final size; a push_back after this
    // could move the storage and leave Header dangling.
    Header.File = File.data();
    Header.Flags = Flags.data();
    Header.Size = static_cast<word>(File.size());
  }
};

// Text holds whatever the writer contained, even after a refusal, so Why alone tells whether the
// line counts.
struct Spelt {
  std::string Text;
  std::string Why; // empty when spelt
};

// The instruction at offset 0 of Words, with Names for its operands.
Spelt Spell(const Image &i, const sOperandName (&Names)[2]) {
  sInstruction I{};
  // True does not mean that the word is an instruction: $4AFC has to pass here as well, and it is
  // FormatGasLine that refuses it.
  EXPECT_TRUE(DecodeInstruction(&i.Header, 0, I));
  char Room[512];
  TextWriter w(Room);
  const char *Why = FormatGasLine(I, &i.Header, Names, w);
  return {std::string(Room, w.Length()), Why ? Why : ""};
}

// Names go by operand position, which is why "there" stands twice: the target is operand 0 of bra
// but operand 1 of dbf. The immediates $00FF and $FFFF both load the byte $FF, yet are spelt 0xFF
// and -1 so that the high byte of the extension word comes back too.
TEST(GasFormatter, SpellsEachKindOfOperand) {
  const sOperandName None[2] = {};
  const sOperandName There[2] = {{"there", 5, false}, {"there", 5, false}};
  // The flag true marks a stored reference instead of a label. The width still comes from the
  // opcode: $4EB9 gives (_ROM_CALL_012).l and $4EB8 gives (_ROM_CALL_012).w. A register operand
  // ignores its name, as d0 does in the move.l case.
  const sOperandName Stored[2] = {{"_ROM_CALL_012", 13, true}, {"lib@0001", 8, true}};
  struct Case {
    std::vector<word> Words;
    const sOperandName (&Names)[2];
    const char *Text;
  } Cases[] = {
      {{0x2001}, None, "move.l\t%d1,%d0"},
      {{0x3049}, None, "movea.w\t%a1,%a0"},
      {{0x1010}, None, "move.b\t(%a0),%d0"},
      {{0x30D8}, None, "move.w\t(%a0)+,(%a0)+"},
      {{0x2F00}, None, "move.l\t%d0,-(%a7)"},
      // d16(aN): GNU as turns 0(aN) into (aN), not %aN@(0:w)
      {{0x3028, 0x0000}, None, "move.w\t%a0@(0:w),%d0"},
      {{0x3028, 0xFFFE}, None, "move.w\t-2(%a0),%d0"},
      {{0x3030, 0x1804}, None, "move.w\t4(%a0,%d1.l),%d0"},
      {{0x303B, 0x90FE}, None, "move.w\t-2(%pc,%a1.w),%d0"},
      {{0x3038, 0x8000}, None, "move.w\t(-0x8000).w,%d0"},
      {{0x3039, 0x0001, 0x2345}, None, "move.w\t(0x12345).l,%d0"},
      {{0x41FA, 0x0100}, There, "lea\tthere(%pc),%a0"},
      {{0x303C, 0x8012}, None, "move.w\t#0x8012,%d0"},
      {{0x203C, 0x0001, 0x0002}, None, "move.l\t#0x10002,%d0"},
      {{0x103C, 0x00FF}, None, "move.b\t#0xFF,%d0"},
      {{0x103C, 0xFFFF}, None, "move.b\t#-1,%d0"},
      {{0x7CFF}, None, "moveq\t#-1,%d6"},
      {{0x5048}, None, "addq.w\t#8,%a0"},
      {{0x4E4F}, None, "trap\t#15"},
      {{0x4E56, 0xFFF0}, None, "link\t%a6,#-16"},
      {{0x4E72, 0x2700}, None, "stop\t#0x2700"},
      {{0x003C, 0x0001}, None, "ori\t#1,%ccr"},
      {{0x46FC, 0x2700}, None, "move.w\t#0x2700,%sr"},
      {{0x44C0}, None, "move.w\t%d0,%ccr"}, // the move to ccr reads a word
      {{0x4E60}, None, "move.l\t%a0,%usp"},
      {{0x48E7, 0xC0C0}, None, "movem.l\t%d0/%d1/%a0/%a1,-(%a7)"},
      {{0x4CDF, 0x0003}, None, "movem.l\t(%a7)+,%d0/%d1"},
      {{0xC141}, None, "exg\t%d0,%d1"},
      {{0xC101}, None, "abcd\t%d1,%d0"},
      {{0x4840}, None, "swap\t%d0"},
      {{0x6000, 0x0010}, There, "bra.w\tthere"},
      {{0x6610}, There, "bne.s\tthere"},
      {{0x51C8, 0xFFFA}, There, "dbf\t%d0,there"},
      {{0x0800, 0x0003}, None, "btst\t#3,%d0"},
      {{0x4EB9, 0x0000, 0x0000}, Stored, "jsr\t(_ROM_CALL_012).l"},
      {{0x4EB8, 0x0000}, Stored, "jsr\t(_ROM_CALL_012).w"},
      {{0x203C, 0x0000, 0x0000}, Stored, "move.l\t#_ROM_CALL_012,%d0"},
      {{0x4E75}, None, "rts"},
  };
  for (const Case &c : Cases) {
    const Image i(c.Words);
    const Spelt s = Spell(i, c.Names);
    EXPECT_EQ(s.Why, "") << c.Text;
    EXPECT_EQ(s.Text, c.Text);
  }
}

// The reasons are compared word for word, so rewording one in the formatter means changing it
// here. In $103C $1234 the low byte $34 is positive, so only a high byte of 0 could be assembled
// back; $12 is refused.
TEST(GasFormatter, RefusesWhatGnuAsSpellsWithOtherWords) {
  const sOperandName None[2] = {};
  const sOperandName There[2] = {{"there", 5, false}, {"there", 5, false}};
  const sOperandName Stored[2] = {{"BSS0004", 7, true}, {nullptr, 0, false}};
  struct Case {
    std::vector<word> Words;
    const sOperandName (&Names)[2];
    const char *Why;
  } Cases[] = {
      {{0x4AFC}, None, "not an instruction of the 68000"},
      {{0xD07C, 0x1234}, None, "GNU as writes ori, subi, cmpi, andi or addi for #imm,dN"},
      {{0x807C, 0x1234}, None, "GNU as writes ori, subi, cmpi, andi or addi for #imm,dN"},
      {{0x60FF}, There, "GNU as reads the displacement $FF as a long branch"},
      {{0x3030, 0x0104}, None, "bits 8-10 of the index word are set"},
      {{0x103C, 0x1234}, None, "the high byte of a byte immediate is neither 0 nor its sign"},
      {{0x41FA, 0x0100}, None, "no label at the target"},
      {{0x6100, 0x0000}, Stored, "a stored reference in a branch displacement"},
  };
  for (const Case &c : Cases) {
    const Image i(c.Words);
    EXPECT_EQ(Spell(i, c.Names).Why, c.Why);
  }
}

// ---------------------------------------------------------------------------
// Every first word through GNU as.

bool Have(const char *Command) {
  // command -v exits with 0 only if the shell finds the program. The shell parses Command, so it
  // has to be a bare program name.
  return std::system((std::string("command -v ") + Command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Hex(unsigned v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << v;
  return s.str();
}

// Each first word in a slot of 12 bytes with five extension words Fill. The
// source spells the slot's instruction and gives the rest of the slot as
// words; the targets of branches and PC-relative operands are symbols set
// to where they lie from the start of the section.
void Sweep(word Fill) {
  // The skip returns from Sweep only, which is enough because the tests calling it do nothing
  // else.
  if (!Have("m68k-linux-gnu-as") || !Have("m68k-linux-gnu-objcopy"))
    GTEST_SKIP() << "the GNU assembler for the 68000 is not installed";
  // The opcode and five extension words. The longest 68000 instruction takes ten bytes, so at
  // least one filler word follows each one.
  constexpr std::size_t Slot = 12;
  std::ostringstream Source, Symbols;
  // Without noquick the assembler may pick shorter forms, such as moveq for a small move.l
  // immediate, and the bytes would differ.
  Source << "\t.opt noquick\n\t.text\n__base:\n";
  std::vector<byte> Expected;
  std::vector<std::string> Texts;
  std::map<std::string, int> Refused;
  std::size_t NbSpelt = 0;
  // The counter is wider than a word: a 16-bit one would wrap after $FFFF and the loop would not
  // end.
  for (unsigned First = 0; First <= 0xFFFF; ++First) {
    const std::size_t At = Expected.size();
    const Image i({static_cast<word>(First), Fill, Fill, Fill, Fill, Fill});
    Expected.insert(Expected.end(), i.File.begin(), i.File.end());
    sInstruction I{};
    ASSERT_TRUE(DecodeInstruction(&i.Header, 0, I));
    std::size_t Length = 0;
    std::string Text;
    // Length stays 0 for a word that fits no row, an instruction that overruns its slot or one the
    // formatter refuses; the whole slot is then written as data.
    if (I.Row >= 0 && !I.Overrun) {
      // Names keeps pointers into these strings, so they have to live until FormatGasLine returns.
      std::string Name[2];
      sOperandName Names[2];
      for (int k = 0; k < I.NbOperands; ++k) {
        const sOperand &o = I.Operands[k];
        if (o.Mode != ModeBranch && o.Mode != ModePCDisp)
          continue;
        // A branch counts from the word after its opcode, a PC-relative
        // operand from its extension word.
        const long From = o.Mode == ModeBranch ? 2 : o.At;
        Name[k] = "T" + std::to_string(First) + "_" + std::to_string(k);
        // Value is unsigned and sign-extended, hence the cast. With Fill $8012, lea d16(pc),a0
        // ($41FA) lies at 16890 * 12 = 202680; its extension word is at 2 and the displacement is
        // -32750, so the symbol is __base+(169932).
        Symbols << "\t.set\t" << Name[k] << ",__base+("
                << static_cast<long>(At) + From + static_cast<std::int32_t>(o.Value) << ")\n";
        Names[k] = {Name[k].c_str(), Name[k].size(), false};
      }
      char Room[512];
      TextWriter w(Room);
      if (const char *Why = FormatGasLine(I, &i.Header, Names, w)) {
        ++Refused[Why];
      } else {
        Text.assign(Room, w.Length());
        Length = I.Length;
        ++NbSpelt;
      }
    }
    // Pushed even when empty, so that the index into Texts remains the first word.
    Texts.push_back(Text);
    if (Length)
      Source << '\t' << Text << '\n';
    // Filling up to exactly 12 bytes keeps the later slots, and the targets computed from them, in
    // place. After a four-byte bra.w this writes four words.
    for (std::size_t b = Length; b < Slot; b += 2)
      Source << "\t.word\t" << Hex(i.File[b] << 8 | i.File[b + 1]) << '\n';
  }
  Source << Symbols.str();

  const std::filesystem::path Dir = fixture::TempDir();
  {
    // The inner block closes the stream, so the source is completely on disk before the assembler
    // opens it.
    std::ofstream Out(Dir / "sweep.s");
    Out << Source.str();
  }
  const std::string As = "m68k-linux-gnu-as -m68000 -o " + (Dir / "sweep.o").string() + " " +
                         (Dir / "sweep.s").string() + " 2>" + (Dir / "as.txt").string();
  const int AsStatus = std::system(As.c_str());
  std::string AsErrors;
  {
    std::ifstream In(Dir / "as.txt");
    // With '\0' as the delimiter, getline takes the whole error text instead of its first line.
    std::getline(In, AsErrors, '\0');
  }
  ASSERT_EQ(AsStatus, 0) << AsErrors.substr(0, 4000);
  // Raw .text bytes without headers, so an offset in sweep.bin is also an offset in Expected.
  const std::string Objcopy = "m68k-linux-gnu-objcopy -O binary -j .text " +
                              (Dir / "sweep.o").string() + " " + (Dir / "sweep.bin").string();
  ASSERT_EQ(std::system(Objcopy.c_str()), 0);
  const std::string Built = fixture::ReadFile(Dir / "sweep.bin");
  // Reached only when both tools succeeded; a failed assertion above returns first and leaves the
  // source and the error text in Dir.
  std::filesystem::remove_all(Dir);

  // The loop below indexes Built by the size of Expected, so the sizes have to agree first. An
  // instruction assembled to another length shows up here.
  ASSERT_EQ(Built.size(), Expected.size());
  std::size_t Differ = 0;
  std::ostringstream Report;
  for (std::size_t s = 0; s < Expected.size() / Slot; ++s) {
    bool Same = true;
    for (std::size_t b = 0; b < Slot; ++b)
      Same = Same && static_cast<byte>(Built[s * Slot + b]) == Expected[s * Slot + b];
    // Differ counts each differing slot, but only the first 30 are written to the report.
    if (!Same && Differ++ < 30) {
      // The slot number is the first word itself, as the sweep starts at 0 and gives each word one
      // slot.
      Report << Hex(static_cast<unsigned>(s)) << ": " << Texts[s] << " gives";
      for (std::size_t b = 0; b < Slot; ++b)
        Report << ' ' << Hex(static_cast<byte>(Built[s * Slot + b]));
      Report << '\n';
    }
  }
  std::ostringstream Summary;
  Summary << NbSpelt << " instructions spelt; refused:";
  for (const auto &[Why, Count] : Refused)
    Summary << "\n  " << Count << " " << Why;
  EXPECT_EQ(Differ, 0u) << Report.str() << Summary.str();
  std::cout << Summary.str() << '\n';
}

TEST(GasFormatter, EveryFirstWordAssemblesBackWithZeroExtensionWords) { Sweep(0x0000); }
// $8012 makes word displacements negative and, as an index word, means a0.w with displacement 18.
// As a byte immediate its high byte $80 does not match $12, so those forms are refused and go in
// as data.
TEST(GasFormatter, EveryFirstWordAssemblesBackWithOtherExtensionWords) { Sweep(0x8012); }
// Index words with bits 8-10 set, byte immediates with a high byte of 7.
TEST(GasFormatter, EveryFirstWordAssemblesBackWithIndexBitsSet) { Sweep(0x0781); }

} // namespace
