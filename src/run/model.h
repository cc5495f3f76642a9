// The model of one program, as doorstep knows it once the program has been
// read and traced: every listed line, the labels, and the DoorsOS structure
// as data. The listing, the records for tools and every other output are
// views of it.
//
// Where each part lives:
//   the lines       ListDisas (run.h): one item per instruction or data line,
//                   its text, offset and length (PointTo), whose bytes the
//                   decoder gives again as data (m68k/decode.h); Model.Shown:
//                   the stored references each line shows by name
//   the labels      ListLabels (run.h)
//   the texts       ListFirst (run.h): the listing's header, table and BSS texts
//   the tables      Model.Tables, below, filled by the DoorsOS reader
//   the image       Buffer (run.h): the bytes, and which of them are the format's
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/types.h"

// How an instruction changes the flow of control (the decoder's answer).
enum tFlow : std::uint8_t {
  FlowNext,        // goes on with the next instruction (rte, rtr and trap too)
  FlowReturn,      // rts: the flow ends
  FlowBranch,      // bra: goes to its target only
  FlowConditional, // Bcc, DBcc: to its target or on
  FlowCall,        // bsr, jsr: to its target, and back to the next instruction
  FlowJump,        // jmp: goes to its target only
};

// A stored reference that a line shows by name: Site is where the reference
// is stored, Line the offset of the line that shows it.
struct sShownReference {
  word Line;
  word Site;
};

enum tTable : std::uint8_t { TableImport, TableRomCall, TableRamCall, TableReloc, TableBss };

// The DoorsOS structure as numbers; the names that the listing gives its
// parts are made from them (and from the image, which holds the library and
// DB92 names) by whoever shows them.
struct sLibrary {
  word Slot;       // offset of its 10-byte name slot
  word NameLength; // up to the slot's first NUL, or all 10 bytes
};

struct sCall { // an imported function, a ROM call or a RAM call
  word Library; // imports: index into Libraries
  word Number;  // function number, ROM-call number, or the RAM-call word
                // (bit 15: references stored as words)
  std::uint32_t FirstSite, NbSites; // its references, in Sites
};

struct sReference { // a relocation or a BSS reference
  word Site;
  word Entry; // a relocation's target; the offset into the BSS area
};

struct sExport {
  word Number;
  word Offset;
};

struct sDb92Entry {
  word Entry;  // offset of the entry in its table
  word Length; // its bytes: the displacement, the length word and what it counts
  word Target; // the offset it names
  byte Type;   // variables: the type byte on the calculator
  word NameAt, NameLength; // the name, in the image
};

struct sRange {
  std::size_t From;
  std::size_t To;
};

struct sDoorsTables {
  bool Read = false; // the reader went through them
  bool Library = false;
  word CommentOffset = 0, MainOffset = 0, ExitOffset = 0, Calculators = 0;
  bool BssTable = false, ExportTable = false;
  // The presence words of the ROM-call and RAM-call tables as stored (0: the
  // table is absent), and where the last table ends.
  word RomCallWord = 0, RamCallWord = 0;
  std::size_t TablesEnd = 0;
  std::vector<sLibrary> Libraries;
  std::vector<sCall> Imports;
  std::vector<sCall> RomCalls;
  std::vector<sCall> RamCalls;
  std::vector<word> Sites; // the references of the calls, each call's in a run
  std::vector<sReference> Relocations;
  std::vector<sReference> Bss;
  longword BssSize = 0;
  std::vector<sExport> Exports;
  bool Db92 = false;
  word Db92Block = 0;
  // Each DB92 table's first entry and its end word 0; From 0 when the block
  // names no table.
  sRange Db92LabelTable{0, 0}, Db92VariableTable{0, 0};
  std::vector<sDb92Entry> Db92Labels;
  std::vector<sDb92Entry> Db92Variables;
  sRange StartBlock{0, 0};
  sRange Trailer{0, 0};
};

struct sModel {
  std::vector<sShownReference> Shown;
  sDoorsTables Tables;
};

extern sModel Model;

// Empties the model, for another run.
void ResetModel();
