// The run as a whole: loading the variable file, the info file and its echo,
// the signature, the header labels and texts, the symbol dump and the exit
// statuses. Every case runs the real binary and compares all it prints.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "listing.h"
#include "run.h"

using namespace fixture;

namespace {

// Runs the doorstep binary on files built in a temporary directory and checks standard output,
// standard error and exit status against text put together from shared lines. RunWith writes the
// files and starts the program; Expect compares the Outcome with a Case. The shared lines carry
// the offsets $0032 and $0034, so they hold only for the layout of SmallProgram. Expect does not
// read Info, and the single checks leave it and Name empty.
struct Case {
  const char *Name;
  std::string Info;
  std::string Out;
  std::string Err;
  int Status;
};

const std::string &HeaderTexts = SmallProgramHeader;
const std::string MainLabel = "_main:\t\t\t\t\t; Offset : $0032\n";
const std::string Moveq = "\tmoveq.l\t#$1,d0\t\t\t; Offset : $0032 : 7001 \n";
const std::string Rts = "\trts\t\t\t\t; Offset : $0034 : 4E75 \n";
const std::string End = "\tend\n";

// A null Info leaves prog.nfo unwritten but still passes its path, which is how a missing file is
// tested; an empty string writes an empty file.
Outcome RunWith(const Bytes &VarFile, const std::string *Info) {
  auto Dir = TempDir();
  WriteFile(Dir / "prog.89z", VarFile);
  if (Info)
    WriteText(Dir / "prog.nfo", *Info);
  return RunDoorstep({(Dir / "prog.89z").string(), (Dir / "prog.nfo").string()});
}

void Expect(const Outcome &o, const Case &c) {
  EXPECT_EQ(o.Out, c.Out) << c.Name;
  EXPECT_EQ(o.Err, c.Err) << c.Name;
  EXPECT_EQ(o.Status, c.Status) << c.Name;
}

} // namespace

// An accepted record shows twice: as an echo on standard error and, for an entry or stop point, as
// a generated label in the listing. Refused records leave both outputs as they are for an empty
// file. Values are hexadecimal, so 34 names the rts at $0034.
TEST(RunSequence, InfoFileRecords) {
  const std::string Listing = HeaderTexts + MainLabel + Moveq + Rts + End;
  // The numbers depend on the lines and on the order they were gathered in: one more label gives
  // {4, 2, 1, 0} when it stands at $0034 but {4, 0} at $0032.
  const std::string Sorted = SortLines({3, 0});
  // If the key were split after these 99 characters, the rest would read as a valid EntryPoint
  // record and add an echo and a label.
  const std::string LongKey(99, 'x');
  // Generated labels are numbered in the order of the records, not of the offsets: with StopPoint
  // =40 read before EntryPoint =34, $0040 gets L000 and $0034 gets L001, although the listing
  // shows L001 first. A stop point turns code into bytes, so 4E75 at $0034 becomes $4E and $75.
  const Case Cases[] = {
      {"empty info file", "", Listing, Sorted, 0},
      {"white space only", " \n\t\n\n", Listing, Sorted, 0},
      {"no blank before the equals sign", "EntryPoint=34\n", Listing, Sorted, 0},
      {"keys are case-sensitive", "entrypoint =34\n", Listing, Sorted, 0},
      {"unknown key", "Something =34\n", Listing, Sorted, 0},
      {"blanks on both sides", "EntryPoint = 34\n",
       HeaderTexts + MainLabel + Moveq + "L000:\t\t\t\t\t; Offset : $0034\n" + Rts + End,
       "Got from .nfo : EntryPoint at $0034\n" + SortLines({4, 2, 1, 0}), 0},
      {"entry point at main: generated label first", "EntryPoint =32\n",
       HeaderTexts + "L000:\t\t\t\t\t; Offset : $0032\n" + MainLabel + Moveq + Rts + End,
       "Got from .nfo : EntryPoint at $0032\n" + SortLines({4, 0}), 0},
      {"stop point: labelled, and its bytes are data", "StopPoint =34\n",
       HeaderTexts + MainLabel + Moveq + "L000:\t\t\t\t\t; Offset : $0034\n" +
           "\tdc.b\t$4E\t\t\t; Offset : $0034\n\tdc.b\t$75\t\t\t; Offset : $0035\n" + End,
       "Got from .nfo : StopPoint at $0034\n" + SortLines({5, 2, 0}), 0},
      {"a second record for one offset reuses its label",
       "StopPoint =40\nEntryPoint =34\nEntryPoint =40\nEntryPoint =34\n",
       HeaderTexts + MainLabel + Moveq + "L001:\t\t\t\t\t; Offset : $0034\n" + Rts +
           "L000:\t\t\t\t\t; Offset : $0040\n" + End,
       "Got from .nfo : StopPoint at $0040\nGot from .nfo : EntryPoint at $0034\n"
       "Got from .nfo : EntryPoint at $0040\nGot from .nfo : EntryPoint at $0034\n" +
           SortLines({5, 4, 2, 1, 0}),
       0},
      {"a number that cannot be read leaves the record out", "EntryPoint =zz\nStopPoint = 32\n",
       HeaderTexts + "L000:\t\t\t\t\t; Offset : $0032\n" + MainLabel +
           "\tdc.b\t$70\t\t\t; Offset : $0032\n\tdc.b\t$01\t\t\t; Offset : $0033\n"
           "\tdc.b\t$4E\t\t\t; Offset : $0034\n\tdc.b\t$75\t\t\t; Offset : $0035\n" +
           End,
       "Got from .nfo : StopPoint at $0032\n" + SortLines({6, 0}), 0},
      {"a key longer than its buffer is one key", LongKey + "EntryPoint =34\n", Listing, Sorted,
       0},
      {"values keep their low 16 bits", "StopPoint =10034\n",
       HeaderTexts + MainLabel + Moveq + "L000:\t\t\t\t\t; Offset : $0034\n" +
           "\tdc.b\t$4E\t\t\t; Offset : $0034\n\tdc.b\t$75\t\t\t; Offset : $0035\n" + End,
       "Got from .nfo : StopPoint at $0034\n" + SortLines({5, 2, 0}), 0},
  };
  for (const Case &c : Cases)
    Expect(RunWith(SmallProgram().VarFile(), &c.Info), c);
}

TEST(RunSequence, MissingInfoFileGoesOnWithoutKeys) {
  auto o = RunWith(SmallProgram().VarFile(), nullptr);
  Expect(o, {"", "", HeaderTexts + MainLabel + Moveq + Rts + End, SortLines({3, 0}), 0});
  // Without a second argument the run goes on the same way.
  auto Dir = TempDir();
  // RunWith always passes two paths, so the call with one argument is spelled out here.
  WriteFile(Dir / "prog.89z", SmallProgram().VarFile());
  o = RunDoorstep({(Dir / "prog.89z").string()});
  Expect(o, {"", "", HeaderTexts + MainLabel + Moveq + Rts + End, SortLines({3, 0}), 0});
}

TEST(RunSequence, SymbolDump) {
  const std::string Info = "DumpSymbols =1\nFindStrings =0\n";
  const std::string Prefix = " \xB3  \xC3\xC4";
  // Some literals are split after \xC4 because a hex escape takes in every hex digit that follows:
  // the E of Entry and the D of Disassembled would become part of it.
  const std::string Dump = "Dump of the program symbol table\n"
                           " \xC3\xC4Labels\n" +
                           Prefix + MainLabel +
                           " \xC3\xC4Imported symboles\n"
                           " \xC3\xC4"
                           "Entry points\n"
                           " \xC3\xC4"
                           "Disassembled code\n" +
                           Prefix + Moveq + Prefix + Rts + "\n\n";
  auto o = RunWith(SmallProgram().VarFile(), &Info);
  Expect(o, {"", "", Dump + HeaderTexts + MainLabel + Moveq + Rts + End,
             "Got from .nfo : DumpSymbols at $0001\nGot from .nfo : FindStrings at $0000\n" +
                 SortLines({0}) + SortLines({0}) + SortLines({0}) + SortLines({0}) +
                 SortLines({3, 0}),
             0});
}

TEST(RunSequence, HeaderLabelsAndTexts) {
  // A library with a comment and an exit routine, for no calculator.
  Program Lib;
  Lib.Library();
  Lib.CalcFlags = 0x0100; // only bits 0 and 1 name calculators
  Lib.Comment = Ref("comment");
  Lib.Exit("exit");
  // Hi takes three bytes with its NUL, $4C to $4E, which puts exit at the odd offset $4F; its rts
  // is expected as an instruction all the same.
  Lib.body.Label("comment").Str("Hi").Label("exit").W(0x4E75);
  // Tables end at 34, the library StartBlock is 40 bytes and a word 0: the body
  // starts at 76.
  auto o = RunWith(Lib.VarFile(), nullptr);
  Expect(o, {"", "",
             "\txdef _library\n_library:\n"
             "\txdef _comment\n"
             "\txdef _exit\n"
             "\n\n\n\n"
             "_comment:\t\t\t\t; Offset : $004C\n"
             "\tdc.b\t$48\t\t\t; Offset : $004C\n"
             "\tdc.b\t$69\t\t\t; Offset : $004D\n"
             "\tdc.b\t$00\t\t\t; Offset : $004E\n"
             "_exit:\t\t\t\t\t; Offset : $004F\n"
             "\trts\t\t\t\t; Offset : $004F : 4E75 \n"
             "\tend\n",
             SortLines({6, 3, 3, 0}), 0});

  // Only the TI-89.
  Program p = SmallProgram();
  // The value 2 sets bit 1 alone, which leaves _ti89 as the one calculator label in the header.
  p.CalcFlags = 2;
  o = RunWith(p.VarFile(), nullptr);
  Expect(o, {"", "",
             "\txdef _main\n\txdef _ti89\n_ti89:\n\n\n\n\n" + MainLabel + Moveq + Rts + End,
             SortLines({3, 0}), 0});
}

TEST(RunSequence, UnusableFiles) {
  // The echo of this record tells how far a run got: files refused while loading leave standard
  // error empty, while those refused for their signature or header size fail after the echo.
  const std::string Info = "EntryPoint =34\n";
  Bytes Good = SmallProgram().VarFile();

  Bytes Short(Good.begin(), Good.begin() + 87);
  // The file ends with the data's last byte, the tag, then the two checksum bytes.
  const std::size_t Tag = Good.size() - 3;
  // The copies below are cut or patched at Tag, so a wrong position must end the test here instead
  // of letting them check some other byte.
  ASSERT_EQ(Good[Tag], 0xF3);
  Bytes Truncated(Good.begin(), Good.begin() + Tag); // length word larger than the data
  Bytes BadTag = Good;
  BadTag[Tag] = 0xF4;
  Bytes Trailing = Good;
  Trailing.push_back(0x55);
  Bytes WrongSignature = Good;
  WrongSignature[88 + 7] = 'X';
  // Signature and end tag are right here, so the length of 11 bytes alone causes the refusal.
  Bytes TooShortForHeader = VarFile("tiny", {0x60, 0x00, 0x00, 0x0E, '6', '8', 'k', 'P', 0, 0, 0xF3});

  const std::string Gone = "Error on file openning.\n";
  const std::string NotDoors = "Error : not a DoorsOS file.\n";
  const std::string Echo = "Got from .nfo : EntryPoint at $0034\n";
  const struct {
    const char *Name;
    Bytes File;
    std::string Out, Err;
    int Status;
  } Cases[] = {
      {"ends before the data", Short, Gone, "", 1},
      {"fewer data bytes than the length word says", Truncated, Gone, "", 1},
      {"last data byte is not the tag", BadTag, Gone, "", 1},
      {"wrong signature, after the info file", WrongSignature, NotDoors, Echo, 1},
      {"data too short for the header", TooShortForHeader, NotDoors, Echo, 1},
  };
  for (const auto &c : Cases) {
    auto o = RunWith(c.File, &Info);
    EXPECT_EQ(o.Out, c.Out) << c.Name;
    EXPECT_EQ(o.Err, c.Err) << c.Name;
    EXPECT_EQ(o.Status, c.Status) << c.Name;
  }

  // Bytes after the program data are not read.
  auto o = RunWith(Trailing, nullptr);
  EXPECT_EQ(o.Status, 0);
  EXPECT_EQ(o.Out, HeaderTexts + MainLabel + Moveq + Rts + End);

  Expect(RunDoorstep({}), {"", "", Gone, "", 1});
}

TEST(RunSequence, LengthWordZeroRunsOutOfMemory) {
  // The data block would be 0 bytes long: the allocator refuses it and lists
  // what was gathered so far, which is nothing yet.
  const std::string Info = "DumpSymbols =1\n";
  auto o = RunWith(VarFile("empty", {}), &Info);
  // DumpSymbols gets no echo in the expected text, so the run stops before the info file has any
  // effect; the single 0 comes from sorting the empty list.
  Expect(o, {"", "", "Error allocating memory, already 32 bytes allocated.\nAnd 0 Disas.\nErreur !!!!\n",
             SortLines({0}), 1});
}
