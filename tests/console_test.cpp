// The console is cleared only when the listing is shown on it: doorstep runs
// in a session of its own whose controlling terminal is a fresh
// pseudo-terminal, with its standard output on that terminal, in a file or
// in a pipe. Whatever reaches the terminal is read from the master side.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"
#include "run.h"

namespace {

namespace fs = std::filesystem;

const std::string Example = DOORSTEP_SOURCE_DIR "/examples/hello";
const std::string Clear = "\033[2J\033[H";

enum class Where { Terminal, File, Pipe };

struct TerminalRun {
  bool Started = false; // false when no pseudo-terminal could be had
  std::string Terminal; // what reached the terminal
  std::string Out;      // standard output, when it was not the terminal
  std::string Err;
  int Status = -1;
};

// Appends what the descriptor holds now; false at its end.
bool Drain(int Fd, std::string &Into) {
  char Chunk[4096];
  const ssize_t n = read(Fd, Chunk, sizeof Chunk);
  if (n <= 0)
    return false;
  Into.append(Chunk, std::size_t(n));
  return true;
}

TerminalRun RunOnTerminal(const std::vector<std::string> &Args, Where Out) {
  TerminalRun Run;
  const int Master = posix_openpt(O_RDWR | O_NOCTTY);
  if (Master < 0)
    return Run;
  if (grantpt(Master) != 0 || unlockpt(Master) != 0 || !ptsname(Master)) {
    close(Master);
    return Run;
  }
  const std::string Slave = ptsname(Master);
  // Held open here so that the master never reads a hang-up before the
  // child has opened the terminal; the end of the run is the child's exit.
  const int Held = open(Slave.c_str(), O_RDWR | O_NOCTTY);
  const auto Dir = fixture::TempDir();
  const fs::path OutPath = Dir / "stdout", ErrPath = Dir / "stderr";
  int Pipe[2] = {-1, -1};
  if (Held < 0 || (Out == Where::Pipe && pipe(Pipe) != 0)) {
    close(Master);
    if (Held >= 0)
      close(Held);
    return Run;
  }
  std::vector<std::string> Argv{fixture::DoorstepBinary().string()};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char *> Pointers;
  for (auto &a : Argv)
    Pointers.push_back(a.data());
  Pointers.push_back(nullptr);

  const pid_t Child = fork();
  if (Child == 0) {
    // A new session, whose controlling terminal is the slave side.
    setsid();
    const int Tty = open(Slave.c_str(), O_RDWR);
    if (Tty < 0 || ioctl(Tty, TIOCSCTTY, 0) != 0)
      _exit(125);
    const int In = open("/dev/null", O_RDONLY);
    const int ErrFd = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int OutFd = Tty;
    if (Out == Where::File)
      OutFd = open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else if (Out == Where::Pipe)
      OutFd = Pipe[1];
    if (In < 0 || ErrFd < 0 || OutFd < 0 || dup2(In, 0) < 0 || dup2(OutFd, 1) < 0 ||
        dup2(ErrFd, 2) < 0)
      _exit(125);
    for (int Fd : {Master, Held, Tty, In, ErrFd, OutFd, Pipe[0], Pipe[1]})
      if (Fd > 2)
        close(Fd);
    execv(Pointers[0], Pointers.data());
    _exit(126);
  }
  if (Pipe[1] >= 0)
    close(Pipe[1]);
  if (Child < 0) {
    close(Master);
    close(Held);
    if (Pipe[0] >= 0)
      close(Pipe[0]);
    return Run;
  }

  // Reads the terminal and the pipe while the child runs (a long listing
  // would fill either), then what is left once it has exited.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int Wait = 0;
  bool Exited = false;
  while (std::chrono::steady_clock::now() < Deadline) {
    pollfd Fds[2] = {{Master, POLLIN, 0}, {Pipe[0], POLLIN, 0}};
    // The terminal passes on what the child wrote a moment later: after
    // its exit, the reading ends once both have been quiet for a while.
    const int Ready = poll(Fds, Pipe[0] >= 0 ? 2 : 1, Exited ? 200 : 50);
    bool Read = false;
    if (Ready > 0 && (Fds[0].revents & POLLIN))
      Read |= Drain(Master, Run.Terminal);
    if (Ready > 0 && Pipe[0] >= 0 && (Fds[1].revents & (POLLIN | POLLHUP)))
      Read |= Drain(Pipe[0], Run.Out);
    if (Exited && !Read)
      break;
    if (!Exited && waitpid(Child, &Wait, WNOHANG) == Child)
      Exited = true;
  }
  if (!Exited) {
    kill(Child, SIGKILL);
    waitpid(Child, &Wait, 0);
  }
  close(Master);
  close(Held);
  if (Pipe[0] >= 0)
    close(Pipe[0]);
  Run.Started = WIFEXITED(Wait) && WEXITSTATUS(Wait) < 125;
  Run.Status = WIFEXITED(Wait) ? WEXITSTATUS(Wait) : -1;
  if (Out == Where::File)
    Run.Out = fixture::ReadFile(OutPath);
  Run.Err = fixture::ReadFile(ErrPath);
  fs::remove_all(Dir);
  return Run;
}

struct ConsoleCase {
  const char *Name;
  std::vector<std::string> Args;
};

const ConsoleCase Cases[] = {
    {"listing", {Example + ".89z", Example + ".nfo"}},
    {"missing file", {Example + ".missing", Example + ".nfo"}},
    {"records", {"--records", Example + ".89z", Example + ".nfo"}},
};

// A listing in a file or a pipe: nothing reaches the terminal, and the
// streams and status are those of a run without any terminal.
TEST(Console, RedirectedListingLeavesTheTerminal) {
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Name);
    const fixture::Outcome Plain = fixture::RunDoorstep(c.Args);
    for (Where Out : {Where::File, Where::Pipe}) {
      SCOPED_TRACE(Out == Where::File ? "file" : "pipe");
      const TerminalRun Run = RunOnTerminal(c.Args, Out);
      if (!Run.Started)
        GTEST_SKIP() << "no pseudo-terminal to run doorstep on";
      EXPECT_EQ(Run.Terminal, "");
      EXPECT_EQ(Run.Out, Plain.Out);
      EXPECT_EQ(Run.Err, Plain.Err);
      EXPECT_EQ(Run.Status, Plain.Status);
    }
  }
}

// A listing shown on the terminal: the console is cleared first, and the
// listing follows (the terminal turns each line end into CR LF).
TEST(Console, ListingOnTheTerminalClearsItFirst) {
  for (const auto &c : Cases) {
    SCOPED_TRACE(c.Name);
    const fixture::Outcome Plain = fixture::RunDoorstep(c.Args);
    const TerminalRun Run = RunOnTerminal(c.Args, Where::Terminal);
    if (!Run.Started)
      GTEST_SKIP() << "no pseudo-terminal to run doorstep on";
    std::string Shown;
    for (char ch : Plain.Out)
      Shown += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(Run.Terminal, Clear + Shown);
    EXPECT_EQ(Run.Err, Plain.Err);
    EXPECT_EQ(Run.Status, Plain.Status);
  }
}

} // namespace
