// A listing that cannot be written is a failed run: a full disk or a closed
// descriptor on either stream gives a message and status 1, and what the
// other stream carries is unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run.h"

namespace {

using fixture::RunDoorstep;
using fixture::Stream;

const std::string Example = DOORSTEP_SOURCE_DIR "/examples/hello";
const std::vector<std::string> Args{Example + ".89z", Example + ".nfo"};

TEST(WriteErrors, ListingThatCannotBeWritten) {
  const fixture::Outcome Normal = RunDoorstep(Args);
  ASSERT_EQ(Normal.Status, 0);
  ASSERT_FALSE(Normal.Out.empty());
  ASSERT_FALSE(Normal.Err.empty());

  const fixture::Outcome Full = RunDoorstep(Args, Stream::Full);
  EXPECT_EQ(Full.Err, Normal.Err + "doorstep: cannot write the listing: No space left on device\n");
  EXPECT_EQ(Full.Status, 1);

  const fixture::Outcome Closed = RunDoorstep(Args, Stream::Closed);
  EXPECT_EQ(Closed.Err, Normal.Err + "doorstep: cannot write the listing: Bad file descriptor\n");
  EXPECT_EQ(Closed.Status, 1);
}

TEST(WriteErrors, StandardErrorThatCannotBeWritten) {
  const fixture::Outcome Normal = RunDoorstep(Args);
  for (Stream Err : {Stream::Full, Stream::Closed}) {
    const fixture::Outcome s = RunDoorstep(Args, Stream::Captured, Err);
    EXPECT_EQ(s.Out, Normal.Out); // the listing is whole
    EXPECT_EQ(s.Status, 1);
  }
}

TEST(WriteErrors, FailedRunWhoseMessageCannotBeWritten) {
  // The message of a file that cannot be opened goes to standard output.
  const std::vector<std::string> Missing{"/nonexistent.89z", "/nonexistent.nfo"};
  const fixture::Outcome s = RunDoorstep(Missing, Stream::Full);
  EXPECT_EQ(s.Err, "doorstep: cannot write the listing: No space left on device\n");
  EXPECT_EQ(s.Status, 1);
  EXPECT_EQ(RunDoorstep(Missing).Out, "Error on file openning.\n");
}

} // namespace
