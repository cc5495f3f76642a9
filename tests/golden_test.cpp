// Golden cases: each folder of tests/golden holds a variable file (prog.89z),
// an optional info file (prog.nfo) and what doorstep must print for them
// (stdout, stderr, status), the records for tools of the same run
// (records) and its GNU as source (source). tools/regen-golden rewrites the expected files of
// a case on purpose; read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "files.h"
#include "run.h"

namespace fs = std::filesystem;

TEST(Golden, EveryCaseMatchesByteForByte) {
  const fs::path Root = fs::path(DOORSTEP_SOURCE_DIR) / "tests" / "golden";
  int Cases = 0;
  for (const auto &Dir : fs::directory_iterator(Root)) {
    if (!Dir.is_directory())
      continue;
    ++Cases;
    const fs::path d = Dir.path();
    auto o = fixture::RunDoorstep({(d / "prog.89z").string(), (d / "prog.nfo").string()});
    EXPECT_EQ(o.Out, fixture::ReadFile(d / "stdout")) << d;
    EXPECT_EQ(o.Err, fixture::ReadFile(d / "stderr")) << d;
    EXPECT_EQ(o.Status, std::stoi(fixture::ReadFile(d / "status"))) << d;
    // The records of the same run, with the listing's standard error and status.
    auto r = fixture::RunDoorstep(
        {"--records", (d / "prog.89z").string(), (d / "prog.nfo").string()});
    EXPECT_EQ(r.Out, fixture::ReadFile(d / "records")) << d;
    EXPECT_EQ(r.Err, fixture::ReadFile(d / "stderr")) << d;
    EXPECT_EQ(r.Status, std::stoi(fixture::ReadFile(d / "status"))) << d;
    // The GNU as source of the same run.
    auto g = fixture::RunDoorstep({"--gas", (d / "prog.89z").string(), (d / "prog.nfo").string()});
    EXPECT_EQ(g.Out, fixture::ReadFile(d / "source")) << d;
    EXPECT_EQ(g.Status, std::stoi(fixture::ReadFile(d / "status"))) << d;
  }
  EXPECT_GT(Cases, 0) << "no golden case found in " << Root;
}

TEST(Golden, ExamplesAreRebuiltByteForByte) {
  const fs::path Examples = fs::path(DOORSTEP_SOURCE_DIR) / "examples";
  const fs::path Out = fixture::TempDir();
  const std::string Command = std::string(MKEXAMPLES_BINARY) + " " + Out.string();
  ASSERT_EQ(std::system(Command.c_str()), 0);
  for (const auto &f : fs::directory_iterator(Out)) {
    const fs::path Committed = Examples / f.path().filename();
    ASSERT_TRUE(fs::exists(Committed)) << Committed << " is not in examples/";
    EXPECT_EQ(fixture::ReadFile(f.path()), fixture::ReadFile(Committed))
        << Committed << " differs from what mkexamples writes";
  }
  fs::remove_all(Out);
}
