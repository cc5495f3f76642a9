/* The benchmark's floor: the least that any listing program has to do for an
 * input. It reads the variable file and the info file whole, then writes as
 * many bytes to standard output and to standard error as doorstep wrote for
 * that input (the bytes it read, repeated), in writes of 64 KB at most.
 *
 *   benchfloor VARFILE INFOFILE OUTBYTES ERRBYTES
 *
 * Exit status 0, or 1 when a file cannot be read or an output not written.
 *
 * Plain C on the system calls, linked statically: nothing is loaded or set up
 * that the work itself does not need, so its time is what reading the two
 * files and writing the bytes costs a process.
 */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { Block = 64 * 1024 };

/* The first 64 KB of what was read (the two files one after the other), and
 * where the bytes past them go. */
static char Chunk[Block];
static size_t Kept;
static char Rest[Block];

static int ReadWhole(const char *Path) {
  const int Fd = open(Path, O_RDONLY);
  ssize_t n;
  if (Fd < 0)
    return 0;
  for (;;) {
    char *Into = Kept < Block ? Chunk + Kept : Rest;
    const size_t Room = Kept < Block ? Block - Kept : Block;
    n = read(Fd, Into, Room);
    if (n <= 0)
      break;
    if (Kept < Block)
      Kept += (size_t)n;
  }
  close(Fd);
  return n == 0;
}

static int WriteCount(int Fd, unsigned long long Count) {
  while (Count > 0) {
    const size_t Want = Count < Block ? (size_t)Count : Block;
    const ssize_t n = write(Fd, Chunk, Want);
    if (n <= 0)
      return 0;
    Count -= (unsigned long long)n;
  }
  return 1;
}

static void Say(const char *Text) {
  if (write(2, Text, strlen(Text)) < 0)
    return;
}

int main(int argc, char **argv) {
  size_t Filled;
  if (argc != 5) {
    Say("usage: benchfloor VARFILE INFOFILE OUTBYTES ERRBYTES\n");
    return 2;
  }
  if (!ReadWhole(argv[1]) || !ReadWhole(argv[2])) {
    Say("benchfloor: cannot read the input\n");
    return 1;
  }
  /* One block of the bytes read, repeated to 64 KB (spaces if both are empty). */
  if (Kept == 0)
    Chunk[Kept++] = ' ';
  for (Filled = Kept; Filled < Block;) {
    const size_t Copy = Block - Filled < Kept ? Block - Filled : Kept;
    memcpy(Chunk + Filled, Chunk, Copy);
    Filled += Copy;
  }
  return WriteCount(1, strtoull(argv[3], NULL, 10)) && WriteCount(2, strtoull(argv[4], NULL, 10))
             ? 0
             : 1;
}
