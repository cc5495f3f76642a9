// Fixture builder: calculator variable files holding DoorsOS programs and
// libraries, described part by part so that a test reads like the file.
//
//   fixture::Program p;                 // a "68kP" program
//   p.Main("main").Exit("exit");
//   p.body.Label("main").W(0x4E75);     // rts
//   p.body.Label("exit").W(0x4E75);
//   fixture::WriteFile(dir / "t.89z", p.VarFile());
//
// Offsets in the tables and in the body may be numbers or the names of body
// labels; names are resolved when the program is built.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace fixture {

// A program offset, given as a number or as the name of a body label
// (optionally with a byte distance added: Ref("str", 2)).
struct Ref {
  std::uint16_t Value = 0;
  std::string Name;
  int Add = 0;
  Ref(std::uint16_t v) : Value(v) {}
  Ref(int v) : Value(static_cast<std::uint16_t>(v)) {}
  Ref(const char *n, int add = 0) : Name(n), Add(add) {}
  Ref(std::string n, int add = 0) : Name(std::move(n)), Add(add) {}
};

// Big-endian bytes with named positions and words to fill in later.
class Blob {
public:
  Bytes Data;

  std::size_t Here() const { return Data.size(); }
  Blob &B(std::uint8_t v);
  Blob &W(std::uint16_t v);
  Blob &L(std::uint32_t v);
  Blob &Words(std::initializer_list<std::uint16_t> ws);
  Blob &Raw(const Bytes &bs);
  Blob &Str(std::string_view s, bool Nul = true); // the characters, then a 0 byte
  Blob &Fill(std::size_t n, std::uint8_t v = 0);
  Blob &Label(const std::string &Name);
  // A word holding the offset of a label (or a number).
  Blob &WRef(const Ref &r);
  // A word holding Target - (offset of this word): a 16-bit displacement.
  Blob &WDisp(const Ref &Target);
  // A longword whose low word holds the offset (high word 0), as relocated
  // and BSS references are stored.
  Blob &LRef(const Ref &r);

  struct Fixup {
    std::size_t At;
    Ref Target;
    bool Relative; // store Target - position of the word
  };
  std::map<std::string, std::size_t> Labels;
  std::vector<Fixup> Fixups;
};

struct Entry { // a ROM call, RAM call or library function with its references
  std::uint16_t Number;
  std::vector<Ref> Refs;
};

struct LibraryImport {
  std::string Name;            // written into the 10-byte slot
  std::vector<Entry> Functions;
  std::optional<std::uint16_t> CountWord = std::nullopt; // stored count word; default size-1
};

struct CallTable { // ROM or RAM calls
  std::vector<Entry> Entries;
  std::optional<std::uint16_t> CountWord = std::nullopt; // default size-1 (0xFFFF when empty)
};

struct BssTable {
  std::uint32_t BssSize = 0;
  std::vector<Ref> Refs;
};

struct Db92Name {
  std::string Name;
  Ref Target;
  // Damaged or unusual entries: a stored length word other than the one the
  // name needs, NUL bytes after the name inside its field, and the type byte
  // of a variable entry.
  std::optional<std::uint16_t> LengthWord = std::nullopt;
  std::size_t Padding = 0;
  std::uint8_t VarType = 0;
};

// The first 8 bytes of a variable file, naming the calculator it is for.
inline constexpr std::string_view Ti89Signature = "**TI89**";     // .89z
inline constexpr std::string_view Ti92PlusSignature = "**TI92P*"; // .9xz

class Program {
public:
  bool IsLibrary = false;
  std::string VarName = "test";
  std::string_view Signature = Ti89Signature; // of the variable file
  std::uint16_t CalcFlags = 3;
  std::optional<Ref> Comment, MainRef, ExitRef;
  std::vector<LibraryImport> Libraries;
  std::optional<CallTable> RomCalls; // absent: presence word 0
  std::optional<CallTable> RamCalls;
  std::vector<Ref> Relocs;
  std::optional<BssTable> Bss;
  std::optional<std::vector<Ref>> Exports;
  // The StartBlock right after the tables: 16 bytes for a program, 40 bytes
  // and a word list ended by 0 for a library (zeros unless given). In a
  // program the reader also hides the 4 bytes after it when the first of them
  // is 0x4E, so a body that starts with such a byte loses its first 4 bytes
  // to the format.
  std::optional<Bytes> StartBlock;
  std::vector<std::uint16_t> StartBlockWords; // library only, before the 0
  std::vector<std::uint16_t> TrailerWords;    // nonzero words after the word 0
  // The word at offset 2 (the bra.w displacement to the StartBlock); by
  // default it reaches the StartBlock right after the tables.
  std::optional<std::uint16_t> BranchDisplacement;
  Blob body;

  Program &Main(const Ref &r) { MainRef = r; return *this; }
  Program &Exit(const Ref &r) { ExitRef = r; return *this; }
  Program &Library() { IsLibrary = true; return *this; }

  // Writes, into the body, the DB92 tables and then the 8-byte block that
  // must stand right before the main routine (call it just before the label
  // of main).
  // A table left out (nullopt) gets a displacement that makes its offset 0,
  // which marks it absent.
  void Dinf(const std::optional<std::vector<Db92Name>> &Labs,
            const std::optional<std::vector<Db92Name>> &Vars);

  std::size_t TablesSize() const;      // header, library names and tables
  std::size_t BodyStart() const;       // offset of the first body byte
  std::uint16_t Offset(const std::string &Label) const; // a body label's offset

  Bytes Data() const;                  // the program data, tag included
  Bytes VarFile() const;               // the variable file around Data()
};

// A program with every table, one entry each:
//   28 mylib's slot, 38 imports (count 0, function 1, a, 0),
//   46 ROM calls (presence, count 0, 0x10, b, 0), 56 RAM calls (the same
//   with 0x20, c), 66 relocations (8, 0), 70 BSS (size 0x10, 8, 0),
//   78 exports (count 1, f); then the StartBlock and the body from 98 to 111,
//   the trailer 111 to 113. The relocation and the BSS reference are the
//   header longword at 8, so that data cut short after them still holds
//   their low words.
Program OneOfEachTable();
// Its data with the word at At changed to Value.
Bytes OneOfEachTableWith(std::size_t At, std::uint16_t Value);
// The first Count bytes of Data, then the tag.
Bytes CutData(Bytes Data, std::size_t Count);

// Puts a big-endian word into program data, to damage or bend a built file.
void PutWord(Bytes &Data, std::size_t At, std::uint16_t Value);

// The calculator variable file around program data (used as given), whole as
// link software writes it: the 64-byte file header (signature, folder "main",
// an empty comment, one entry whose data starts at 82), the entry header (the
// name, type 0x21, no attribute, the file size), the big-endian length at 86,
// the data from 88, then the checksum. 90 + Data.size() bytes.
Bytes VarFile(std::string_view Name, const Bytes &Data,
              std::string_view Signature = Ti89Signature);

} // namespace fixture
