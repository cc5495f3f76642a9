/*
 * Starts the doorstep binary as a child process with its standard streams redirected, waits for
 * it, and returns its output and status. Captured streams go through files in a fresh folder,
 * which are read back only after the child has ended and are then deleted with it. A separate
 * helper builds the expected progress text of a sort.
 */
#include "run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "files.h"

extern char **environ;

namespace fixture {

std::filesystem::path DoorstepBinary() { return DOORSTEP_BINARY; }

std::filesystem::path TempDir() {
  static std::atomic<int> Serial{0};
  // The process id keeps parallel test processes apart, the serial number the calls within one.
  auto Dir = std::filesystem::temp_directory_path() /
             ("doorstep-test-" + std::to_string(getpid()) + "-" + std::to_string(Serial++));
  // An earlier process with the same id may have left this folder behind.
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  return Dir;
}

Outcome RunDoorstep(const std::vector<std::string> &Args, Stream Out, Stream Err) {
  auto Dir = TempDir();
  const std::filesystem::path Paths[2] = {Dir / "stdout", Dir / "stderr"};
  const Stream Where[2] = {Out, Err};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
  // Index k stands for descriptor k + 1: 0 is standard output, 1 is standard error.
  for (int k = 0; k < 2; ++k) {
    if (Where[k] == Stream::Closed)
      posix_spawn_file_actions_addclose(&Actions, k + 1);
    else
      posix_spawn_file_actions_addopen(&Actions, k + 1,
                                       Where[k] == Stream::Full ? "/dev/full" : Paths[k].c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  std::string Binary = DoorstepBinary().string();
  std::vector<char *> Argv{Binary.data()};
  // argv takes writable pointers, so they point into this copy, which must stay unchanged until
  // the spawn.
  std::vector<std::string> Copy = Args;
  for (auto &a : Copy)
    Argv.push_back(a.data());
  Argv.push_back(nullptr);
  pid_t Pid;
  if (posix_spawn(&Pid, Binary.c_str(), &Actions, nullptr, Argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + Binary);
  posix_spawn_file_actions_destroy(&Actions);
  int WaitStatus = 0;
  waitpid(Pid, &WaitStatus, 0);
  Outcome o;
  if (Out == Stream::Captured)
    o.Out = ReadFile(Paths[0]);
  if (Err == Stream::Captured)
    o.Err = ReadFile(Paths[1]);
  // A child ended by a signal has no exit status and gives -1.
  o.Status = WIFEXITED(WaitStatus) ? WEXITSTATUS(WaitStatus) : -1;
  std::filesystem::remove_all(Dir);
  return o;
}

std::string SortLines(std::initializer_list<unsigned> Passes) {
  // Naming the vector type selects the other overload; passing the list itself would recurse
  // without end.
  return SortLines(std::vector<unsigned>(Passes));
}

std::string SortLines(const std::vector<unsigned> &Passes) {
  std::string s = "Sorting (number of swaps is displayed for each iteration) :\n";
  // Passes {3, 0} add "\r3   \r0   ", each count overwriting the last on a terminal.
  for (unsigned p : Passes)
    s += "\r" + std::to_string(p) + "   ";
  return s + "\rEnd of sort.\n";
}

} // namespace fixture
