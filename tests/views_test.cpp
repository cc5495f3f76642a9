// The views that show an instruction's parts (the records, the GNU as
// source) read the decoding that the trace keeps beside each line's text,
// and decode the instruction again where none was kept, as in the listing's
// own runs. Both ways must print the same bytes: each view is run in this
// process on the example programs with and without the kept decodings.
#include <gtest/gtest.h>

#include <string>

#include "driver/doorstep.h"
#include "m68k/disasm.h"

namespace {

enum tView { Listing, Records, Source };

// Standard output and error of one view of the program, with or without the
// decodings kept.
std::string ViewOf(const std::string &Name, tView View, bool Keep) {
  const std::string Var = std::string(DOORSTEP_SOURCE_DIR) + "/examples/" + Name + ".89z";
  const std::string Info = std::string(DOORSTEP_SOURCE_DIR) + "/examples/" + Name + ".nfo";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int Status = LoadRun(Var.c_str(), Info.c_str(), nullptr);
  if (Status == 0) {
    KeepDecodings = Keep;
    ComputeFlags();
    KeepDecodings = true;
    if (View == Records)
      PrintRecords();
    else if (View == Source)
      PrintSource();
    else
      DumpSymboles();
  }
  Out.Flush();
  Err.Flush();
  ResetRun();
  std::string Text = testing::internal::GetCapturedStdout();
  Text += "\n--- standard error ---\n" + testing::internal::GetCapturedStderr();
  EXPECT_EQ(Status, 0) << Name;
  return Text;
}

TEST(Views, SameWithAndWithoutKeptDecodings) {
  for (const char *Name : {"hello", "mathlib", "usemath"})
    for (tView View : {Listing, Records, Source}) {
      const std::string Kept = ViewOf(Name, View, true);
      EXPECT_GT(Kept.size(), 200u) << Name << " view " << View;
      EXPECT_EQ(ViewOf(Name, View, false), Kept) << Name << " view " << View;
    }
}

} // namespace
