// libFuzzer target over the whole run of doorstep.
//
// One input holds both files of a run: the bytes before the first separator
// "\n--nfo--\n" are the calculator variable file, the bytes after it the info
// file (an input without the separator gives an empty info file). Each file
// lives in an anonymous in-memory file and is handed to the run by its
// /proc/self/fd path, so that the run opens, seeks and reads it exactly as it
// reads a file on disk.
//
// A run that ends with status 1 goes through ExitRun; the hook installed here
// throws, the target catches it and ResetRun() makes the process ready for the
// next input. Anything else, a status other than 0 or 1, a sanitizer report,
// a leak between runs or a run that takes too long, is a finding.
//
// Each input is run four times: as the listing, as the records for tools, as
// the proposal of an info file (whose trials come back from every stop of a
// run inside the proposer) and as the GNU as source.
// Standard output goes to /dev/null; the messages on standard
// error are best silenced with -close_fd_mask=2, which keeps libFuzzer's own
// reports (tools/fuzz does so).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/doorstep.h"

namespace {

constexpr std::string_view Separator = "\n--nfo--\n";

struct RunExit {
  int Status;
};

[[noreturn]] void ThrowExit(int Status) { throw RunExit{Status}; }

struct MemoryFile {
  int Fd = -1;
  std::string Path;

  explicit MemoryFile(const char *Name) {
    Fd = memfd_create(Name, 0);
    if (Fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    Path = "/proc/self/fd/" + std::to_string(Fd);
  }

  void Fill(const std::uint8_t *Data, std::size_t Size) {
    if (ftruncate(Fd, 0) != 0 ||
        (Size && pwrite(Fd, Data, Size, 0) != static_cast<ssize_t>(Size))) {
      std::perror("memory file");
      std::abort();
    }
  }
};

MemoryFile *VarFile;
MemoryFile *InfoFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // The run clears the console through /dev/tty; a fuzzer started from a
  // terminal lets go of it so that its own progress stays readable.
  int Tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (Tty >= 0) {
    ioctl(Tty, TIOCNOTTY);
    close(Tty);
  }
  int Null = open("/dev/null", O_WRONLY);
  if (Null >= 0) {
    dup2(Null, STDOUT_FILENO);
    close(Null);
  }
  VarFile = new MemoryFile("doorstep-var");
  InfoFile = new MemoryFile("doorstep-nfo");
  ExitHook = ThrowExit;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  const std::string_view Input(reinterpret_cast<const char *>(Data), Size);
  const std::size_t Split = Input.find(Separator);
  const std::size_t VarSize = Split == std::string_view::npos ? Size : Split;
  VarFile->Fill(Data, VarSize);
  if (Split == std::string_view::npos)
    InfoFile->Fill(nullptr, 0);
  else
    InfoFile->Fill(Data + Split + Separator.size(), Size - Split - Separator.size());

  // The listing, the records for tools, the proposal and the GNU as source
  // of the same files.
  char Program[] = "doorstep";
  char Records[] = "--records";
  char *Listing[] = {Program, VarFile->Path.data(), InfoFile->Path.data(), nullptr};
  char *AsRecords[] = {Program, Records, VarFile->Path.data(), InfoFile->Path.data(), nullptr};
  char Propose[] = "--propose";
  char *AsProposal[] = {Program, Propose, VarFile->Path.data(), InfoFile->Path.data(), nullptr};
  char Gas[] = "--gas";
  char *AsSource[] = {Program, Gas, VarFile->Path.data(), InfoFile->Path.data(), nullptr};
  for (char **Argv : {Listing, AsRecords, AsProposal, AsSource}) {
    int Status;
    try {
      Status = RunDoorstep(Argv == Listing ? 3 : 4, Argv);
    } catch (const RunExit &Exit) {
      Status = Exit.Status;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    ResetRun();
    // doorstep ends with 0 or 1 and nothing else.
    if (Status != 0 && Status != 1)
      __builtin_trap();
  }
  return 0;
}
