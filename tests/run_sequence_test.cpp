// The run as a whole: loading, the info file, the signature and the header.
#include <gtest/gtest.h>

#include "fixture.h"
#include "run.h"

using namespace fixture;

TEST(RunSequence, MissingVariableFile) {
  auto o = RunDoorstep({"/nonexistent/file.89z", "/nonexistent/info"});
  EXPECT_EQ(o.Out, "Error on file openning.\n");
  EXPECT_EQ(o.Err, "");
  EXPECT_EQ(o.Status, 1);
}
