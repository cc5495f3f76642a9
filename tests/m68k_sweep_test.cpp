// Every first word from $0000 to $EFFF, decoded by doorstep and by the GNU
// disassembler in 68000 mode (m68k-linux-gnu-objdump -m m68k:68000): both
// must agree on whether the word begins an instruction or is one that a
// 68000 traps on, and on the instruction's length. The few words that
// objdump reads otherwise than a 68000 are listed below (Traps) with the
// 68000's reason, and the 68000's answer is expected for them; the line 1111
// words are left out.
//
// Each word stands in a slot of its own, followed by extension words: five
// $4E71 in one sweep, five $0000 in the other. All the slots make one binary
// file that objdump reads once. A 68000 instruction is at most 10 bytes, so
// the slot's first instruction ends inside the slot and objdump is back at
// the slot boundary for the next word.
//
// $4E71 as an extension word: as a brief index word it has bit 8 clear, so
// objdump reads it as the 68000 does (d4.l with a displacement of $71); it
// also has bits 9-10 set, a scale factor that the 68000 ignores and objdump
// merely prints (":8"); the length is the same. An index word with bit 8
// set is another matter: objdump reads it as the full extension word of later
// processors even in 68000 mode ($9FFE takes four more bytes there), so
// neither sweep uses one. The $0000 sweep checks the same lengths with other
// extension words: a zero movem mask, a zero branch displacement, bit number
// 0, an index word of d0.w.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files.h"
#include "m68k_support.h"
#include "run.h"

namespace {

// ---------------------------------------------------------------------------
// doorstep's side: the only part of this file that knows its decoder.

struct Decoded {
  bool Valid = false; // an instruction, not a word listed as illegal
  int Length = 0;     // in bytes; 0 when nothing was recorded
  std::string Text;   // the listing's text, for the failure report only
};

// Decodes the instruction at the start of Bytes (Count bytes, all of them
// the program's) on a fresh image and fresh lists.
Decoded DecodeOne(const std::uint8_t *Bytes, std::size_t Count) {
  m68k::Install(std::vector<byte>(Bytes, Bytes + Count));
  const m68k::Outcome o = m68k::DisasmAt(0);
  Decoded d;
  if (!o.Recorded)
    return d;
  d.Text = o.Text;
  d.Length = o.Length;
  // An illegal word: "dc.w\t$XXXX\t; Illegal". bra.w and bsr.w are listed as
  // two data words too, but as a valid instruction with its comment.
  const std::string Head = "dc.w\t$", Tail = "\t; Illegal";
  const bool Illegal = o.Text.size() == Head.size() + 4 + Tail.size() &&
                       o.Text.compare(0, Head.size(), Head) == 0 &&
                       o.Text.compare(Head.size() + 4, Tail.size(), Tail) == 0;
  d.Valid = !Illegal;
  return d;
}

// ---------------------------------------------------------------------------
// objdump's side and the comparison.

const char *const Objdump = "m68k-linux-gnu-objdump";

// First words that objdump, even with -m m68k:68000, reads as instructions of
// later processors: they are left out of the comparison.
struct Range {
  unsigned First, Last;
};
const Range NotCompared[] = {
    // Line 1111: objdump decodes some of these words as coprocessor forms
    // (fbcc, fsave, pbcc, ...); a 68000 takes the line 1111 emulator trap on
    // every one of them.
    {0xF000, 0xFFFF},
};

// First words that objdump takes but a 68000 traps on (illegal instruction
// exception): for them the 68000's answer, an illegal word of 2 bytes,
// stands in for objdump's.
struct Trap {
  unsigned Mask, Value;
  const char *Why;
};
const Trap Traps[] = {
    // ILLEGAL, the word that exists to raise the trap: objdump names it,
    // doorstep lists it as the illegal word it is.
    {0xFFFF, 0x4AFC, "illegal"},
    // tas with mode 7 register 5, no addressing mode; objdump reads swbeg.l,
    // an assembler's switch table marker of another system, with a longword.
    {0xFFFF, 0x4AFD, "swbeg.l"},
    // subq.b #q,an: the 68000 allows an address register as the destination
    // of addq and subq for word and long only; objdump takes the byte size
    // for subq (not for addq).
    {0xF1F8, 0x5108, "subq.b #q,an"},
};

bool Compared(unsigned First) {
  return std::none_of(std::begin(NotCompared), std::end(NotCompared),
                      [First](const Range &r) { return First >= r.First && First <= r.Last; });
}

const Trap *TrapOf(unsigned First) {
  for (const Trap &t : Traps)
    if ((First & t.Mask) == t.Value)
      return &t;
  return nullptr;
}

struct Sweep {
  std::uint16_t Fill;   // the value of the five extension words
  std::size_t SlotSize; // bytes from one first word to the next
};

// The bytes of one slot: the first word, five Fill words and, when the slot
// is longer, $4E71 words. After a short instruction the $0000 words read as
// 4-byte ori.b; the last of them takes a $4E71 as its immediate, and the
// nops that follow bring objdump back to the slot boundary whatever the
// first instruction's length.
std::vector<std::uint8_t> Slot(const Sweep &s, unsigned First) {
  std::vector<std::uint8_t> b;
  auto Put = [&b](unsigned w) {
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
  };
  Put(First);
  for (int i = 0; i < 5; ++i)
    Put(s.Fill);
  while (b.size() < s.SlotSize)
    Put(0x4E71);
  return b;
}

// One instruction line of objdump with --no-show-raw-insn:
// "      1c:\tnop". Text points into objdump's output.
struct Line {
  std::size_t Address;
  std::string_view Text;
};

std::vector<Line> ParseObjdump(std::string_view Output) {
  std::vector<Line> Lines;
  while (!Output.empty()) {
    const std::size_t Break = std::min(Output.find('\n'), Output.size());
    const std::string_view l = Output.substr(0, Break);
    Output.remove_prefix(std::min(Break + 1, Output.size()));
    const std::size_t Digits = std::min(l.find_first_not_of(' '), l.size());
    std::size_t Address = 0;
    const auto [End, Error] = std::from_chars(l.data() + Digits, l.data() + l.size(), Address, 16);
    const std::size_t Colon = static_cast<std::size_t>(End - l.data());
    if (Error != std::errc() || l.substr(Colon, 2) != ":\t")
      continue; // the file's and the section's headings
    Lines.push_back({Address, l.substr(Colon + 2)});
  }
  return Lines;
}

// What objdump makes of a slot's first word.
struct Theirs {
  bool Found = false; // a line starts at the slot's first byte
  bool Valid = false;
  int Length = 0;
  std::string Text;
};

std::string Mnemonic(const std::string &Text) { return Text.substr(0, Text.find_first_of(" \t")); }

// objdump writes a word that is no instruction as ".short 0x...."
// (and "(bad)" in some of its other modes).
bool ObjdumpValid(const std::string &Text) {
  const std::string m = Mnemonic(Text);
  return m != ".short" && m != "(bad)";
}

std::string Hex4(unsigned w) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", w & 0xFFFF);
  return b;
}

std::string Show(bool Valid, int Length) {
  if (Length == 0)
    return "no line";
  return (Valid ? "valid " : "illegal ") + std::to_string(Length);
}

struct Difference {
  unsigned First;
  Decoded Ours;
  Theirs Objdump;
};

// The differences in classes: the same mnemonic (objdump's when it takes the
// word, doorstep's otherwise), the same validity and length on both sides.
// One line per class, at most MaxLines of them. "expected" is objdump's
// answer, or the 68000's for the words of Traps.
std::string Report(const std::vector<Difference> &Diffs, const Sweep &s) {
  using Key = std::tuple<std::string, bool, int, bool, int>;
  std::map<Key, std::vector<const Difference *>> Classes;
  for (const Difference &d : Diffs) {
    const std::string Name = d.Objdump.Valid ? Mnemonic(d.Objdump.Text)
                             : d.Ours.Valid  ? Mnemonic(d.Ours.Text)
                                             : "?";
    Classes[{Name, d.Ours.Valid, d.Ours.Length, d.Objdump.Valid, d.Objdump.Length}].push_back(&d);
  }
  std::vector<const std::vector<const Difference *> *> Order;
  for (const auto &c : Classes)
    Order.push_back(&c.second);
  std::sort(Order.begin(), Order.end(),
            [](const auto *a, const auto *b) { return a->front()->First < b->front()->First; });

  std::ostringstream Out;
  Out << Diffs.size() << " first word(s) where doorstep and objdump -m m68k:68000 differ, with "
      << "extension words $" << Hex4(s.Fill) << ", in " << Classes.size() << " class(es):\n"
      << " count  doorstep    expected    first words                          "
         "objdump's text | doorstep's text, of the first\n";
  constexpr std::size_t MaxLines = 48;
  std::size_t Shown = 0;
  for (const auto *c : Order) {
    if (Shown++ == MaxLines) {
      Out << "  ... and " << Order.size() - MaxLines << " more class(es)\n";
      break;
    }
    const Difference &f = *c->front();
    std::string Words;
    for (std::size_t i = 0; i < c->size() && i < 6; ++i)
      Words += Hex4((*c)[i]->First) + " ";
    if (c->size() > 6)
      Words += "... " + Hex4(c->back()->First);
    char Head[64];
    std::snprintf(Head, sizeof Head, "%6zu  %-10s  %-10s  ", c->size(),
                  Show(f.Ours.Valid, f.Ours.Length).c_str(),
                  Show(f.Objdump.Valid, f.Objdump.Length).c_str());
    std::string Ours = f.Ours.Text;
    std::replace(Ours.begin(), Ours.end(), '\t', ' ');
    std::replace(Ours.begin(), Ours.end(), '\n', ' ');
    Out << Head << Words << std::string(Words.size() < 37 ? 37 - Words.size() : 1, ' ')
        << (f.Objdump.Found ? f.Objdump.Text : "(no line at the slot)") << "  |  " << Ours << "\n";
  }
  return Out.str();
}

// objdump's output, some megabytes, in one read.
std::string ReadWhole(const std::filesystem::path &Path) {
  std::string Text(std::filesystem::file_size(Path), '\0');
  std::ifstream In(Path, std::ios::binary);
  In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
  if (!In)
    throw std::runtime_error("cannot read " + Path.string());
  return Text;
}

void RunSweep(const Sweep &s) {
  if (std::system((std::string("command -v ") + Objdump + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << Objdump << " is not on PATH";

  std::vector<unsigned> Words;
  for (unsigned w = 0; w <= 0xFFFF; ++w)
    if (Compared(w))
      Words.push_back(w);
  fixture::Bytes File;
  File.reserve(Words.size() * s.SlotSize);
  for (unsigned w : Words) {
    const std::vector<std::uint8_t> b = Slot(s, w);
    File.insert(File.end(), b.begin(), b.end());
  }
  const std::filesystem::path Dir = fixture::TempDir();
  fixture::WriteFile(Dir / "slots.bin", File);
  const std::string Command = std::string(Objdump) +
                              " -z --no-show-raw-insn -D -b binary -m m68k:68000 " +
                              (Dir / "slots.bin").string() + " >" + (Dir / "slots.txt").string();
  ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
  const std::string Output = ReadWhole(Dir / "slots.txt");
  const std::vector<Line> Lines = ParseObjdump(Output);
  std::filesystem::remove_all(Dir);
  ASSERT_FALSE(Lines.empty()) << "no instruction line in objdump's output";

  std::vector<Difference> Diffs;
  std::size_t At = 0; // the first line at or after the slot
  for (std::size_t i = 0; i < Words.size(); ++i) {
    const std::size_t Start = i * s.SlotSize;
    while (At < Lines.size() && Lines[At].Address < Start)
      ++At;
    Theirs t;
    if (At < Lines.size() && Lines[At].Address == Start) {
      t.Found = true;
      t.Text = std::string(Lines[At].Text);
      t.Valid = ObjdumpValid(t.Text);
      const std::size_t End = At + 1 < Lines.size() ? Lines[At + 1].Address : File.size();
      t.Length = static_cast<int>(End - Start);
      if (const Trap *Known = TrapOf(Words[i])) {
        t.Valid = false;
        t.Length = 2;
        t.Text = "traps on a 68000 (" + std::string(Known->Why) + "; objdump: " + t.Text + ")";
      }
    }
    const Decoded Ours = DecodeOne(File.data() + Start, s.SlotSize);
    if (!t.Found || Ours.Valid != t.Valid || Ours.Length != t.Length)
      Diffs.push_back({Words[i], Ours, t});
  }
  EXPECT_TRUE(Diffs.empty()) << Report(Diffs, s);
}

TEST(M68kSweep, EveryFirstWordWithNopExtensionWords) { RunSweep({0x4E71, 12}); }

TEST(M68kSweep, EveryFirstWordWithZeroExtensionWords) { RunSweep({0x0000, 16}); }

} // namespace
