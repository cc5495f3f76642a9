// The line forms of doorstep's listing, to write expected listings by hand:
//
//   Listing({"\tinclude\tsymb.inc"},
//           LabelLine("L000", 0x30) + ByteLine(0x4E, 0x30),
//           {"\tBSS", "\tds.b\t0"})
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixture.h"
#include "run.h"

namespace fixture {

// Runs doorstep on a variable file and, when Info is given, an info file;
// without one the info file named does not exist.
inline Outcome RunOn(const Bytes &VarFile, const std::string *Info = nullptr) {
  auto Dir = TempDir();
  WriteFile(Dir / "prog.89z", VarFile);
  if (Info)
    WriteText(Dir / "prog.nfo", *Info);
  Outcome o = RunDoorstep({(Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
  std::filesystem::remove_all(Dir);
  return o;
}

inline Outcome RunOn(const Bytes &VarFile, const std::string &Info) { return RunOn(VarFile, &Info); }

// "; Offset : $XXXX" and its line end.
inline std::string OffsetComment(std::uint16_t Offset) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "; Offset : $%04X\n", Offset);
  return Text;
}

// A label line: the name, a colon, a tab and one more tab for each of the
// columns 8, 16, 24 and 32 that the name does not reach.
inline std::string LabelLine(const std::string &Name, std::uint16_t Offset) {
  std::string Line = Name + ":\t";
  for (std::size_t Limit : {8, 16, 24, 32})
    if (Limit > Name.size())
      Line += "\t";
  return Line + OffsetComment(Offset);
}

// A data line: a tab, the directive, a tab, the operand, a tab and one or
// two more below 16 and 8 operand characters.
inline std::string DataLine(const std::string &Directive, const std::string &Operand,
                            std::uint16_t Offset) {
  std::string Line = "\t" + Directive + "\t" + Operand + "\t";
  if (Operand.size() < 8)
    Line += "\t";
  if (Operand.size() < 16)
    Line += "\t";
  return Line + OffsetComment(Offset);
}

// An instruction line: like a data line, then the instruction's words, each
// followed by a blank.
inline std::string CodeLine(const std::string &Mnemonic, const std::string &Operands,
                            std::uint16_t Offset, std::initializer_list<std::uint16_t> Words) {
  std::string Line = DataLine(Mnemonic, Operands, Offset);
  Line.insert(Line.size() - 1, " :");
  for (std::uint16_t w : Words) {
    char Text[8];
    std::snprintf(Text, sizeof Text, " %04X", w);
    Line.insert(Line.size() - 1, Text);
  }
  Line.insert(Line.size() - 1, " ");
  return Line;
}

// "dc.b" of one byte.
inline std::string ByteLine(std::uint8_t Value, std::uint16_t Offset) {
  char Operand[8];
  std::snprintf(Operand, sizeof Operand, "$%02X", Value);
  return DataLine("dc.b", Operand, Offset);
}

// "dc.b" lines of Count bytes of one value from Offset on.
inline std::string ByteLines(std::uint8_t Value, std::uint16_t Offset, std::size_t Count) {
  std::string Lines;
  for (std::size_t i = 0; i < Count; ++i)
    Lines += ByteLine(Value, static_cast<std::uint16_t>(Offset + i));
  return Lines;
}

// Text lines, each followed by its line end.
inline std::string TextLines(const std::vector<std::string> &Texts) {
  std::string Lines;
  for (const auto &t : Texts)
    Lines += t + "\n";
  return Lines;
}

// The whole listing of a program whose header gives no xdef line (no
// comment, main or exit, CalcFlags 0): the header's empty lines, the texts
// the reader puts at offset 0, two more empty lines, the body, the texts at
// the end and "\tend".
inline std::string Listing(const std::vector<std::string> &TextsAt0, const std::string &Body,
                           const std::vector<std::string> &TextsAtEnd = {},
                           const std::string &HeaderTexts = "") {
  return HeaderTexts + "\n\n" + TextLines(TextsAt0) + "\n\n" + Body + TextLines(TextsAtEnd) +
         "\tend\n";
}

// The smallest complete program of the tests: moveq #1,d0 at 0x32 and rts at
// 0x34, main at 0x32, no tables (they end at 34, the StartBlock fills 34 to
// 49), for both calculators.
inline Program SmallProgram() {
  Program p;
  p.Main("main");
  p.body.Label("main").Words({0x7001, 0x4E75});
  return p;
}

// The texts at offset 0 of SmallProgram's listing.
inline const std::string SmallProgramHeader = "\txdef _main\n"
                                              "\txdef _ti92plus\n_ti92plus:\n"
                                              "\txdef _ti89\n_ti89:\n"
                                              "\n\n"
                                              "\n\n";

} // namespace fixture
