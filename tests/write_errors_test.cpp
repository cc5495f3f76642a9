// A listing that cannot be written is a failed run: a full disk or a closed
// descriptor on either stream gives a message and status 1, and what the
// other stream carries is unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "run.h"

extern char **environ;

namespace {

// Where a stream of the run goes.
enum class To { File, Full, Closed };

struct Streams {
  std::string Out, Err;
  int Status = -1;
};

// What a stream written to a file holds; nothing when it was not.
std::string Read(const std::filesystem::path &p) {
  return std::filesystem::exists(p) ? fixture::ReadFile(p) : std::string();
}

Streams RunTo(const std::vector<std::string> &Args, To Out, To Err) {
  const auto Dir = fixture::TempDir();
  const std::filesystem::path Paths[2] = {Dir / "stdout", Dir / "stderr"};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  const To Where[2] = {Out, Err};
  for (int k = 0; k < 2; ++k) {
    if (Where[k] == To::Closed)
      posix_spawn_file_actions_addclose(&Actions, k + 1);
    else
      posix_spawn_file_actions_addopen(&Actions, k + 1,
                                       Where[k] == To::Full ? "/dev/full" : Paths[k].c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  std::string Binary = fixture::DoorstepBinary().string();
  std::vector<std::string> Copy = Args;
  std::vector<char *> Argv{Binary.data()};
  for (auto &a : Copy)
    Argv.push_back(a.data());
  Argv.push_back(nullptr);
  pid_t Pid;
  EXPECT_EQ(posix_spawn(&Pid, Binary.c_str(), &Actions, nullptr, Argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&Actions);
  int WaitStatus = 0;
  waitpid(Pid, &WaitStatus, 0);
  Streams s;
  s.Out = Read(Paths[0]);
  s.Err = Read(Paths[1]);
  s.Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
  std::filesystem::remove_all(Dir);
  return s;
}

const std::string Example = DOORSTEP_SOURCE_DIR "/examples/hello";
const std::vector<std::string> Args{Example + ".89z", Example + ".nfo"};

TEST(WriteErrors, ListingThatCannotBeWritten) {
  const fixture::Outcome Normal = fixture::RunDoorstep(Args);
  ASSERT_EQ(Normal.Status, 0);
  ASSERT_FALSE(Normal.Out.empty());
  ASSERT_FALSE(Normal.Err.empty());

  const Streams Full = RunTo(Args, To::Full, To::File);
  EXPECT_EQ(Full.Err, Normal.Err + "doorstep: cannot write the listing: No space left on device\n");
  EXPECT_EQ(Full.Status, 1);

  const Streams Closed = RunTo(Args, To::Closed, To::File);
  EXPECT_EQ(Closed.Err, Normal.Err + "doorstep: cannot write the listing: Bad file descriptor\n");
  EXPECT_EQ(Closed.Status, 1);
}

TEST(WriteErrors, StandardErrorThatCannotBeWritten) {
  const fixture::Outcome Normal = fixture::RunDoorstep(Args);
  for (To Err : {To::Full, To::Closed}) {
    const Streams s = RunTo(Args, To::File, Err);
    EXPECT_EQ(s.Out, Normal.Out); // the listing is whole
    EXPECT_EQ(s.Status, 1);
  }
}

TEST(WriteErrors, FailedRunWhoseMessageCannotBeWritten) {
  // The message of a file that cannot be opened goes to standard output.
  const std::vector<std::string> Missing{"/nonexistent.89z", "/nonexistent.nfo"};
  const Streams s = RunTo(Missing, To::Full, To::File);
  EXPECT_EQ(s.Err, "doorstep: cannot write the listing: No space left on device\n");
  EXPECT_EQ(s.Status, 1);
  EXPECT_EQ(RunTo(Missing, To::File, To::File).Out, "Error on file openning.\n");
}

} // namespace
