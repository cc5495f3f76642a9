// The variable files that this project writes, read by the link software's
// own file library (libtifiles2) as a computer link program reads them:
//
//   varfile_check SCRATCH FILE...
//
// Each FILE (a .89z) and a few files of the fixture builder, written into
// SCRATCH, must be 90 + L bytes long, as the file size at 76 says, and read
// as a TI-89 file of exactly one entry: an assembly program (type 0x21) with
// the file's name, whose contents are the length word at 86 and the L bytes
// of program data after it (the calculator keeps a variable's size word in
// front of its data), and whose checksum, stored little-endian after the
// data, agrees with the sum of those bytes. The library only warns on
// standard error about a wrong checksum and still reads the file, so the
// checksum is compared here, by the library's sum and by our own. Files
// damaged on purpose show that each check can fail.
//
// Without libtifiles2 the program says so and exits 77 (skipped).
#include <cstdio>

#ifndef DOORSTEP_HAVE_TIFILES

int main() {
  std::puts("libtifiles2 is not installed: the variable files are not read by it");
  return 77;
}

#else

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

// The library's headers are C: its character-set header spells C's restrict,
// which C++ compilers know as __restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include "fixture.h"

namespace {

using fixture::Bytes;

struct Expected {
  CalcModel Model;
  std::string Name;
  Bytes Data; // the program data
};

std::string Hex(unsigned v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%X", v);
  return s;
}

unsigned Little(const Bytes &f, std::size_t At, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = v << 8 | f[At + i];
  return v;
}

// The name and data that the file's own bytes give (false when its data
// does not fit in it).
bool ReadOwn(const Bytes &f, Expected &e) {
  if (f.size() < 88)
    return false;
  const std::size_t L = std::size_t(f[86]) << 8 | f[87];
  if (f.size() < 88 + L)
    return false;
  e.Name.clear();
  for (std::size_t i = 64; i < 72 && f[i] != 0; ++i)
    e.Name += static_cast<char>(f[i]);
  e.Data.assign(f.begin() + 88, f.begin() + 88 + static_cast<std::ptrdiff_t>(L));
  return true;
}

// The faults of the file's layout, "" for none: its size, the file size at
// 76, the checksum after the data.
std::string OwnFault(const Bytes &f, const Expected &e) {
  const std::size_t L = e.Data.size();
  if (f.size() != 90 + L)
    return "holds " + std::to_string(f.size()) + " bytes, not 90 + L = " +
           std::to_string(90 + L);
  if (Little(f, 76, 4) != f.size())
    return "says at 76 that it holds " + std::to_string(Little(f, 76, 4)) + " bytes";
  unsigned Sum = f[86] + f[87];
  for (auto b : e.Data)
    Sum += b;
  if (Little(f, 88 + L, 2) != (Sum & 0xFFFF))
    return "stores the checksum " + Hex(Little(f, 88 + L, 2)) + ", not " + Hex(Sum & 0xFFFF);
  return "";
}

// The faults that libtifiles2 finds in the file, "" for none.
std::string LibraryFault(const std::filesystem::path &Path, const Expected &e) {
  FileContent *c = tifiles_content_create_regular(CALC_TI89);
  if (!c)
    return "the library gave no content";
  std::string Fault;
  const int Status = tifiles_file_read_regular(Path.c_str(), c);
  if (Status != 0) {
    // A file that the library cannot read leaves the content freed by the
    // library itself: it is not deleted again.
    return "not read by the library (status " + std::to_string(Status) + ")";
  }
  if (c->model != e.Model) {
    Fault = "read as calculator model " + std::to_string(c->model) + ", not " +
            std::to_string(e.Model);
  } else if (c->num_entries != 1 || !c->entries || !c->entries[0]) {
    Fault = "read as " + std::to_string(c->num_entries) + " entries, not 1";
  } else {
    const VarEntry &v = *c->entries[0];
    const std::size_t L = e.Data.size();
    Bytes Contents(2 + L);
    Contents[0] = static_cast<std::uint8_t>(L >> 8);
    Contents[1] = static_cast<std::uint8_t>(L & 0xFF);
    std::copy(e.Data.begin(), e.Data.end(), Contents.begin() + 2);
    if (v.type != 0x21)
      Fault = "an entry of type " + Hex(v.type) + ", not 0x21 (assembly program)";
    else if (std::string(v.name) != e.Name)
      Fault = "an entry named \"" + std::string(v.name) + "\", not \"" + e.Name + "\"";
    else if (v.size != Contents.size())
      Fault = "an entry of " + std::to_string(v.size) + " bytes, not L + 2 = " +
              std::to_string(Contents.size());
    else if (!v.data || !std::equal(Contents.begin(), Contents.end(), v.data))
      Fault = "an entry whose bytes are not the length word and the program data";
    else if (c->checksum != c->stored_checksum)
      Fault = "a checksum mismatch for the library: it sums " + Hex(c->checksum) +
              ", the file stores " + Hex(c->stored_checksum);
  }
  tifiles_content_delete_regular(c);
  return Fault;
}

struct Faults {
  std::string Own, Library;
};

Faults Check(const std::filesystem::path &Path, CalcModel Model) {
  Bytes f;
  try {
    const std::string Raw = fixture::ReadFile(Path);
    f.assign(Raw.begin(), Raw.end());
  } catch (const std::exception &x) {
    return {x.what(), x.what()};
  }
  Expected e{Model, "", {}};
  if (!ReadOwn(f, e))
    return {"its data does not fit in it", "not read: its data does not fit in it"};
  return {OwnFault(f, e), LibraryFault(Path, e)};
}

fixture::Program SmallProgram() {
  fixture::Program p;
  p.VarName = "small";
  p.Main("main");
  p.body.Label("main").Words({0x7001, 0x4E75}); // moveq #1,d0; rts
  return p;
}

fixture::Program Library() {
  fixture::Program p;
  p.Library();
  p.VarName = "eightchr";
  p.Exports = std::vector<fixture::Ref>{"one", "two"};
  p.body.Label("one").W(0x4E75).Label("two").Words({0x7002, 0x4E75});
  return p;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs("usage: varfile_check SCRATCH FILE...\n", stderr);
    return 2;
  }
  tifiles_library_init();
  const std::filesystem::path Dir = argv[1];
  std::filesystem::create_directories(Dir);

  struct Case {
    std::filesystem::path Path;
    CalcModel Model;
  };
  std::vector<Case> Good;
  for (int i = 2; i < argc; ++i)
    Good.push_back({argv[i], CALC_TI89});
  auto Write = [&](const std::string &Name, const Bytes &f) {
    fixture::WriteFile(Dir / Name, f);
    return Dir / Name;
  };
  fixture::Program Plus = SmallProgram();
  Plus.Signature = fixture::Ti92PlusSignature;
  // 1000 bytes of 0xFF: a sum past 16 bits, of which the file keeps the low ones.
  Bytes Ones(1000, 0xFF);
  Ones.push_back(0xF3);
  Good.push_back({Write("small.89z", SmallProgram().VarFile()), CALC_TI89});
  Good.push_back({Write("library.89z", Library().VarFile()), CALC_TI89});
  Good.push_back({Write("plus.9xz", Plus.VarFile()), CALC_TI92P});
  Good.push_back({Write("tag.89z", fixture::VarFile("tag", {0xF3})), CALC_TI89});
  Good.push_back({Write("ones.89z", fixture::VarFile("ones", Ones)), CALC_TI89});

  // Damaged copies: which of the two readings must find the fault.
  const Bytes Small = SmallProgram().VarFile();
  Bytes Data = Small, Size = Small, Type = Small, Tail = Small;
  Data[90] ^= 0x01;             // a program byte changed: the stored checksum is wrong
  Size[76] += 2;                // the file size at 76 counts two bytes more
  Type[72] = 0x1C;              // another type of variable
  Tail.resize(Tail.size() - 2); // no checksum
  const struct {
    Case c;
    bool Own, Library;
  } Bad[] = {
      {{Write("bad-data.89z", Data), CALC_TI89}, true, true},
      {{Write("bad-size.89z", Size), CALC_TI89}, true, true},
      {{Write("bad-type.89z", Type), CALC_TI89}, false, true},
      {{Write("no-checksum.89z", Tail), CALC_TI89}, true, true},
      // A TI-92 Plus file is not the TI-89 file it should be.
      {{Dir / "plus.9xz", CALC_TI89}, false, true},
  };

  int Failed = 0;
  for (const auto &c : Good) {
    const Faults f = Check(c.Path, c.Model);
    for (const auto *Fault : {&f.Own, &f.Library})
      if (!Fault->empty()) {
        std::printf("%s: %s\n", c.Path.c_str(), Fault->c_str());
        ++Failed;
      }
  }
  for (const auto &b : Bad) {
    const Faults f = Check(b.c.Path, b.c.Model);
    if (b.Own && f.Own.empty()) {
      std::printf("%s: damaged, yet its own bytes look right\n", b.c.Path.c_str());
      ++Failed;
    }
    if (b.Library && f.Library.empty()) {
      std::printf("%s: damaged, yet the library reads it as a good file\n", b.c.Path.c_str());
      ++Failed;
    }
  }
  tifiles_library_exit();
  if (Failed)
    return 1;
  std::printf("%zu files read as one assembly program each, %zu damaged ones refused\n",
              Good.size(), std::size(Bad));
  return 0;
}

#endif
