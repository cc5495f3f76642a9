/*
 * Builds program images and variable files from a description held in memory. The Blob methods
 * append to one growing run of bytes and note labels and fixups by their position in it.
 * Program::Data writes header, tables and start block, then appends a copy of the body with its
 * fixups resolved. TablesSize and BodyStart work out the layout without writing anything, so
 * tables can name body labels before the body is placed. VarFile wraps such data in a file header
 * and a checksum.
 */
#include "fixture.h"

#include <stdexcept>

namespace fixture {

Blob &Blob::B(std::uint8_t v) {
  Data.push_back(v);
  return *this;
}
// High byte first: W(0x1234) appends 12 34, and L keeps the same order through W.
Blob &Blob::W(std::uint16_t v) { return B(v >> 8).B(v & 0xFF); }
Blob &Blob::L(std::uint32_t v) { return W(v >> 16).W(v & 0xFFFF); }
Blob &Blob::Words(std::initializer_list<std::uint16_t> ws) {
  for (auto w : ws)
    W(w);
  return *this;
}
Blob &Blob::Raw(const Bytes &bs) {
  Data.insert(Data.end(), bs.begin(), bs.end());
  return *this;
}
Blob &Blob::Str(std::string_view s, bool Nul) {
  for (char c : s)
    B(static_cast<std::uint8_t>(c));
  if (Nul)
    B(0);
  return *this;
}
Blob &Blob::Fill(std::size_t n, std::uint8_t v) {
  Data.insert(Data.end(), n, v);
  return *this;
}
Blob &Blob::Label(const std::string &Name) {
  if (!Labels.emplace(Name, Here()).second)
    throw std::logic_error("fixture label defined twice: " + Name);
  return *this;
}
Blob &Blob::WRef(const Ref &r) {
  // Here() is taken before the zero word goes in, so the fixup points at the placeholder that
  // Data() fills later.
  Fixups.push_back({Here(), r, false});
  return W(0);
}
Blob &Blob::WDisp(const Ref &Target) {
  Fixups.push_back({Here(), Target, true});
  return W(0);
}
Blob &Blob::LRef(const Ref &r) {
  // The reference is 16 bits wide, so the high word stays 0 and the fixup falls on the low one.
  W(0);
  return WRef(r);
}

namespace {

// An absent table is a single zero word. A present one has a presence word and a count word, then
// for each entry its number, its references and a closing zero word.
std::size_t CallTableSize(const std::optional<CallTable> &t) {
  if (!t)
    return 2;
  std::size_t n = 4;
  for (const auto &e : t->Entries)
    n += 4 + 2 * e.Refs.size();
  return n;
}

} // namespace

// Must agree with what Data() writes, since every label offset rests on it. The 28 is the fixed
// header up to and including the library count. For OneOfEachTable: 28 + 10 for the name slot, 8
// for imports, 10 for each call table, 4 for relocations, 8 for BSS and 4 for exports make 82.
std::size_t Program::TablesSize() const {
  std::size_t n = 28 + 10 * Libraries.size();
  for (const auto &lib : Libraries) {
    n += 2;
    for (const auto &f : lib.Functions)
      n += 4 + 2 * f.Refs.size();
  }
  n += CallTableSize(RomCalls) + CallTableSize(RamCalls);
  n += 2 * Relocs.size() + 2;
  if (Bss)
    n += 4 + 2 * Bss->Refs.size() + 2;
  if (Exports)
    n += 2 + 2 * Exports->size();
  return n;
}

// A given start block replaces only the default 40 or 16 bytes; a library's extra words and their
// closing zero are counted either way.
std::size_t Program::BodyStart() const {
  std::size_t Start = TablesSize();
  if (StartBlock)
    return Start + StartBlock->size() + (IsLibrary ? 2 * StartBlockWords.size() + 2 : 0);
  return Start + (IsLibrary ? 40 + 2 * StartBlockWords.size() + 2 : 16);
}

std::uint16_t Program::Offset(const std::string &Label) const {
  auto it = body.Labels.find(Label);
  if (it == body.Labels.end())
    throw std::logic_error("fixture label not defined: " + Label);
  return static_cast<std::uint16_t>(BodyStart() + it->second);
}

void Program::Dinf(const std::optional<std::vector<Db92Name>> &Labs,
                   const std::optional<std::vector<Db92Name>> &Vars) {
  // A number per call keeps the label names apart, as Blob::Label throws on a repeated name.
  static int Serial = 0;
  const std::string Tag = "__db92_" + std::to_string(Serial++);
  auto Table = [&](const std::vector<Db92Name> &Names, bool IsVars, const std::string &Name) {
    body.Label(Name);
    for (const auto &e : Names) {
      body.WDisp(e.Target);
      // The length is two more than name and padding, and a variable's type byte adds one: an
      // unpadded four-letter name gives 6 for a label, 7 for a variable.
      std::size_t n = e.Name.size() + e.Padding + (IsVars ? 3 : 2);
      body.W(e.LengthWord ? *e.LengthWord : static_cast<std::uint16_t>(n));
      if (IsVars)
        body.B(e.VarType);
      body.Str(e.Name, false);
      body.Fill(e.Padding);
    }
    body.W(0);
  };
  if (Labs)
    Table(*Labs, false, Tag + "_labs");
  if (Vars)
    Table(*Vars, true, Tag + "_vars");
  // VarsDisplacement, LabsDisplacement, "dinf"; a displacement that makes the
  // table's offset 0 marks it absent.
  body.Label(Tag + "_block");
  if (Vars)
    body.WDisp(Ref(Tag + "_vars"));
  else
    body.WDisp(Ref(0));
  if (Labs)
    body.WDisp(Ref(Tag + "_labs"));
  else
    body.WDisp(Ref(0));
  body.Str("dinf", false);
}

Bytes Program::Data() const {
  const std::size_t Base = BodyStart();
  // A reference without a name is a plain number; a named one is the label's offset plus Add, cut
  // to 16 bits.
  auto Resolve = [&](const Ref &r) -> std::uint16_t {
    if (r.Name.empty())
      return r.Value;
    return static_cast<std::uint16_t>(Offset(r.Name) + r.Add);
  };

  Blob d;
  d.W(0x6000);      // bra.w to the StartBlock
  // The displacement counts from offset 2, just after the opcode: with 82 bytes of tables it is
  // 80.
  d.W(BranchDisplacement ? *BranchDisplacement : static_cast<std::uint16_t>(TablesSize() - 2));
  d.Str(IsLibrary ? "68kL" : "68kP", false);
  d.W(0);
  d.W(Comment ? Resolve(*Comment) : 0);
  d.W(MainRef ? Resolve(*MainRef) : 0);
  d.W(ExitRef ? Resolve(*ExitRef) : 0);
  d.W(CalcFlags);
  d.W(0);
  d.W(Bss ? 1 : 0);
  d.W(Exports ? 1 : 0);
  d.W(0);
  d.W(static_cast<std::uint16_t>(Libraries.size()));
  for (const auto &lib : Libraries) {
    // Shorter names are padded with zeros and longer ones cut at 10 bytes; a name of 10 or more
    // leaves no NUL in the slot.
    Bytes Slot(10, 0);
    for (std::size_t i = 0; i < lib.Name.size() && i < 10; ++i)
      Slot[i] = static_cast<std::uint8_t>(lib.Name[i]);
    d.Raw(Slot);
  }
  auto Refs = [&](const std::vector<Ref> &rs) {
    for (const auto &r : rs)
      d.W(Resolve(r));
    d.W(0);
  };
  for (const auto &lib : Libraries) {
    // The stored count is one less than the number of functions, so an empty list gives 0xFFFF
    // unless CountWord replaces it.
    d.W(lib.CountWord ? *lib.CountWord : static_cast<std::uint16_t>(lib.Functions.size() - 1));
    for (const auto &f : lib.Functions) {
      d.W(f.Number);
      Refs(f.Refs);
    }
  }
  for (const auto *t : {&RomCalls, &RamCalls}) {
    if (!*t) {
      d.W(0);
      continue;
    }
    d.W(1);
    d.W((*t)->CountWord ? *(*t)->CountWord
                        : static_cast<std::uint16_t>((*t)->Entries.size() - 1));
    for (const auto &e : (*t)->Entries) {
      d.W(e.Number);
      Refs(e.Refs);
    }
  }
  Refs(Relocs);
  if (Bss) {
    d.L(Bss->BssSize);
    Refs(Bss->Refs);
  }
  if (Exports) {
    d.W(static_cast<std::uint16_t>(Exports->size()));
    for (const auto &r : *Exports)
      d.W(Resolve(r));
  }
  // Catches a change made to the writing above but not to TablesSize, which would shift every
  // resolved label.
  if (d.Here() != TablesSize())
    throw std::logic_error("fixture table size mismatch");

  if (StartBlock)
    d.Raw(*StartBlock);
  else
    d.Fill(IsLibrary ? 40 : 16);
  if (IsLibrary) {
    for (auto w : StartBlockWords)
      d.W(w);
    d.W(0);
  }

  Bytes Out = d.Data;
  // Fixups go into a copy, so the const Data() can be called again and the placeholders in body
  // stay as they were.
  Bytes Body = body.Data;
  for (const auto &f : body.Fixups) {
    std::uint16_t v = Resolve(f.Target);
    // A relative value counts from the word's own place in the image: a target of 0 from a word at
    // 0x0100 is stored as 0xFF00.
    if (f.Relative)
      v = static_cast<std::uint16_t>(v - (Base + f.At));
    PutWord(Body, f.At, v);
  }
  Out.insert(Out.end(), Body.begin(), Body.end());
  Out.push_back(0);
  Out.push_back(0);
  for (auto w : TrailerWords) {
    Out.push_back(static_cast<std::uint8_t>(w >> 8));
    Out.push_back(static_cast<std::uint8_t>(w & 0xFF));
  }
  Out.push_back(0xF3);
  return Out;
}

// Writes high byte first; at() throws when either byte lies outside Data instead of growing it.
void PutWord(Bytes &Data, std::size_t At, std::uint16_t Value) {
  Data.at(At) = static_cast<std::uint8_t>(Value >> 8);
  Data.at(At + 1) = static_cast<std::uint8_t>(Value & 0xFF);
}

// The qualified name is needed: inside the class, a bare VarFile would find this member and not
// the free function.
Bytes Program::VarFile() const { return fixture::VarFile(VarName, Data(), Signature); }

Bytes VarFile(std::string_view Name, const Bytes &Data, std::string_view Signature) {
  if (Signature.size() != 8)
    throw std::logic_error("a variable file signature has 8 characters");
  if (Name.size() > 8)
    throw std::logic_error("a variable name has at most 8 characters");
  // The length field at 86 has only two bytes.
  if (Data.size() > 0xFFFF)
    throw std::logic_error("a variable holds at most 65535 bytes of data");
  // 88 header bytes before the data and 2 checksum bytes after it.
  const auto Size = static_cast<std::uint32_t>(90 + Data.size());
  // The numbers of the file and entry headers are little-endian.
  auto Little = [](Bytes &f, std::size_t At, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
      f[At + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto Text = [](Bytes &f, std::size_t At, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i)
      f[At + i] = static_cast<std::uint8_t>(s[i]);
  };
  Bytes f(88, 0);
  Text(f, 0, Signature);
  f[8] = 0x01;            // 01 00
  Text(f, 10, "main");    // folder, zero-padded; the comment at 18 stays empty
  Little(f, 58, 1, 2);    // one entry
  Little(f, 60, 82, 4);   // its data: from the zero bytes at 82
  Text(f, 64, Name);      // variable name, zero-padded
  f[72] = 0x21;           // type: assembly program; attribute 0 at 73
  Little(f, 76, Size, 4); // the whole file, checksum included
  f[80] = 0xA5;
  f[81] = 0x5A;
  f[86] = static_cast<std::uint8_t>(Data.size() >> 8); // big-endian data length
  f[87] = static_cast<std::uint8_t>(Data.size() & 0xFF);
  f.insert(f.end(), Data.begin(), Data.end());
  // The low 16 bits of the sum of the length word and the data bytes.
  std::uint32_t Sum = f[86] + f[87];
  for (auto b : Data)
    Sum += b;
  f.push_back(static_cast<std::uint8_t>(Sum & 0xFF));
  f.push_back(static_cast<std::uint8_t>((Sum >> 8) & 0xFF));
  return f;
}

Program OneOfEachTable() {
  Program p;
  p.Libraries = {{"mylib", {{1, {"a"}}}}};
  p.RomCalls = CallTable{{{0x10, {"b"}}}};
  p.RamCalls = CallTable{{{0x20, {"c"}}}};
  p.Relocs = {8};
  p.Bss = BssTable{0x10, {8}};
  p.Exports = std::vector<Ref>{"f"};
  // Each call reference gets a zeroed long of its own, at body offsets 0, 4 and 8; the exported
  // byte follows at 12.
  p.body.Label("a").L(0).Label("b").L(0).Label("c").L(0).Label("f").B(0x11);
  return p;
}

Bytes OneOfEachTableWith(std::size_t At, std::uint16_t Value) {
  // The data is built anew for each call, so a patched word doesn't carry over to the next.
  Bytes d = OneOfEachTable().Data();
  PutWord(d, At, Value);
  return d;
}

// Keeps the first Count bytes and closes them with the 0xF3 that Data() also ends with, giving
// Count + 1 bytes; a Count beyond the data pads with zeros.
Bytes CutData(Bytes Data, std::size_t Count) {
  Data.resize(Count);
  Data.push_back(0xF3);
  return Data;
}

} // namespace fixture
