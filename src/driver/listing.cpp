// The final listing, and the dump of the symbol tables before it.
#include "driver/doorstep.h"

namespace {

// Code page 437 tree drawing: branch, horizontal and vertical lines.
const char DumpTitle[] = " \xC3\xC4";
const char DumpPrefix[] = " \xB3  \xC3\xC4";

template <std::size_t N> void DumpSection(const char (&Title)[N], List &Section) {
  Out << DumpTitle;
  Out << Title;
  Section.SortFollowingToOffset();
  Section.Print(DumpPrefix, Buffer);
}

} // namespace

void DumpSymboles() {
  List Output;
  if (DumpSymbols) {
    Out << "Dump of the program symbol table\n";
    DumpSection("Labels\n", ListLabels);
    DumpSection("Imported symboles\n", ListImported);
    DumpSection("Entry points\n", ListEntryPoints);
    DumpSection("Disassembled code\n", ListDisas);
    Out << "\n\n";
  }
  Output.Merge(ListFirst);
  Output.Merge(ListLabels);
  Output.Merge(ListDisas);
  Output.SortFollowingToOffset();
  Output.Print("", Buffer);
  Output.Free();
}
