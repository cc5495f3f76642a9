// ReadImported on the lists, in the process: the items it returns, the
// entry points of exports and the order of its texts, which the listing does
// not show whole. Generated label numbers are shared by the
// whole process, so these tests never rely on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "doorsos/doorsos.h"
#include "driver/doorstep.h"
#include "fixture.h"

using namespace fixture;

namespace {

// The image of a program as the loader makes it, installed as the global
// Buffer, with the header labels, entry points and texts that the run
// records before the reader.
struct Loaded {
  Bytes File;
  Bytes Flags;
  tBuffer Image{};

  explicit Loaded(const Program &p) : File(p.Data()), Flags(File.size(), FlagProgram) {
    Image.File = File.data();
    Image.Flags = Flags.data();
    std::memset(Image.Name, 0, sizeof Image.Name);
    std::strncpy(Image.Name, p.VarName.c_str(), 8);
    Image.Size = static_cast<word>(File.size());
    Buffer = &Image;
    for (List *l : {&ListLabels, &ListImported, &ListEntryPoints, &ListStopPoints, &ListDisas,
                    &ListFirst})
      l->Free();
    if (p.IsLibrary)
      ListFirst.Add(TypeTexte, 0, "\txdef _library\n_library:", 0);
    if (const word Main = ToWord(Image.File + 12)) {
      ListLabels.Add(TypeLabel, Main, "_main", 0);
      ListEntryPoints.Add(TypeEntryPoint, Main, "_main", 0);
      ListFirst.Add(TypeTexte, 0, "\txdef _main", 0);
    }
    ListFirst.Add(TypeTexte, 0, "\n", 0);
  }
  ~Loaded() { Buffer = nullptr; }
};

std::string Item(tItemType Type, word Offset, const std::string &Label, word PointTo) {
  char Text[64];
  std::snprintf(Text, sizeof Text, "%d $%04X $%04X ", Type, Offset, PointTo);
  return Text + Label;
}

std::vector<std::string> Items(List &l) {
  std::vector<std::string> Out;
  for (sListItem *p = l.First; p; p = p->Next)
    Out.push_back(Item(p->Type, p->Offset, p->Label ? p->Label : "(null)", p->PointTo));
  return Out;
}

} // namespace

TEST(ReadImported, EveryReferenceBecomesOneItemInTableOrder) {
  Program p;
  p.Main("main");
  p.Libraries = {{"mylib", {{5, {"i"}}}}};
  p.RomCalls = CallTable{{{0x2A, {"rom"}}}};
  p.RamCalls = CallTable{{{0xC005, {"ram"}}}};
  p.Relocs = {"rel"};
  p.Bss = BssTable{0x20, {"bss"}};
  p.body.Label("i").L(0).Label("rom").L(0).Label("ram").W(0);
  p.body.Label("rel").LRef("main").Label("bss").LRef(0x18);
  p.body.Label("main").W(0x4E75);
  Loaded l(p);

  List Ret = ReadImported(Buffer);
  const word Main = p.Offset("main");
  EXPECT_EQ(Items(Ret), (std::vector<std::string>{
                            Item(TypeImported, p.Offset("i"), "mylib@0005", 5),
                            Item(TypeROM_CALL, p.Offset("rom"), "_ROM_CALL_02A", 0x2A),
                            Item(TypeRAM_CALL, p.Offset("ram"), "_RAM_CALL_005", 0xC005),
                            Item(TypeReloc, p.Offset("rel"), "_main", Main),
                            Item(TypeBSS, p.Offset("bss"), "BSS0018", 0x18),
                        }));
  // A relocation to main takes the label already there: no new label.
  EXPECT_EQ(Items(ListLabels), std::vector<std::string>{Item(TypeLabel, Main, "_main", 0)});
  Ret.Free();
}

// Names are not cut at any length; the type byte of a variable does not
// change its line.
TEST(ReadImported, Db92NamesAreHeldWhole) {
  const std::string Label(150, 'x'), Variable(300, 'y');
  Program p;
  p.Main("main");
  p.body.Label("d").B(0).Label("e").B(0);
  p.Dinf(std::vector<Db92Name>{{Label, "d"}},
         std::vector<Db92Name>{{Variable, "e", std::nullopt, 0, 7}});
  p.body.Label("main").W(0x4E75);
  Loaded l(p);

  List Ret = ReadImported(Buffer);
  EXPECT_EQ(Items(ListLabels), (std::vector<std::string>{
                                   Item(TypeLabel, p.Offset("main"), "_main", 0),
                                   Item(TypeLabel, p.Offset("d"), Label, 0),
                                   Item(TypeLabel, p.Offset("e"), Variable, 0),
                               }));
  const word Labs = p.Offset("d") + 2, Vars = Labs + 4 + 150 + 2;
  EXPECT_EQ(Items(ListFirst), (std::vector<std::string>{
                                  Item(TypeTexte, 0, "\txdef _main", 0),
                                  Item(TypeTexte, 0, "\n", 0),
                                  Item(TypeTexte, p.Offset("main"), "\tdb92_symbols", 0),
                                  Item(TypeTexte, 0, "\tinclude\tsymb.inc", 0),
                                  Item(TypeTexte, Labs, "\tdbl_begin", 0),
                                  Item(TypeTexte, Labs, "\t dbl_add " + Label, 0),
                                  Item(TypeTexte, Vars - 2, "\tdbl_end", 0),
                                  Item(TypeTexte, Vars, "\tdbv_begin", 0),
                                  Item(TypeTexte, Vars, "\t dbv_add " + Variable + ",dbv_BYTE", 0),
                                  Item(TypeTexte, Vars + 5 + 300, "\tdbv_end", 0),
                              }));
  Ret.Free();
}

// Exports of a library are named after its variable name and numbered from
// 0: a label, an entry point carrying the number, and an xdef line at offset
// 0 after those already there (the header's and the DB92 include). An export
// at main gives main a second label.
TEST(ReadImported, ExportsAreLabelsEntryPointsAndXdefLines) {
  Program p;
  p.Library();
  p.VarName = "mylib";
  p.Main("main");
  p.Exports = std::vector<Ref>{"main", "f1"};
  p.Dinf(std::nullopt, std::nullopt);
  p.body.Label("main").W(0x4E75).Label("f1").W(0x4E75);
  Loaded l(p);

  List Ret = ReadImported(Buffer);
  const word Main = p.Offset("main"), F1 = p.Offset("f1");
  EXPECT_EQ(Items(ListLabels), (std::vector<std::string>{
                                   Item(TypeLabel, Main, "_main", 0),
                                   Item(TypeLabel, Main, "mylib@0000", 0),
                                   Item(TypeLabel, F1, "mylib@0001", 0),
                               }));
  EXPECT_EQ(Items(ListEntryPoints), (std::vector<std::string>{
                                        Item(TypeEntryPoint, Main, "_main", 0),
                                        Item(TypeEntryPoint, Main, "mylib@0000", 0),
                                        Item(TypeEntryPoint, F1, "mylib@0001", 1),
                                    }));
  EXPECT_EQ(Items(ListFirst), (std::vector<std::string>{
                                  Item(TypeTexte, 0, "\txdef _library\n_library:", 0),
                                  Item(TypeTexte, 0, "\txdef _main", 0),
                                  Item(TypeTexte, 0, "\n", 0),
                                  Item(TypeTexte, Main, "\tdb92_symbols", 0),
                                  Item(TypeTexte, 0, "\tinclude\tsymb.inc", 0),
                                  Item(TypeTexte, 0, "\txdef\tmylib@0000", 0),
                                  Item(TypeTexte, 0, "\txdef\tmylib@0001", 0),
                              }));
  EXPECT_TRUE(Ret.First == nullptr);

  // An export count of 0 adds nothing.
  p.Exports = std::vector<Ref>{};
  Loaded Again(p);
  ReadImported(Buffer);
  EXPECT_EQ(ListEntryPoints.card(), 1u);
  EXPECT_EQ(ListLabels.card(), 1u);
}
