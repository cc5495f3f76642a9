// The benchmark's floor: the least that any listing program has to do for an
// input. It reads the variable file and the info file whole, then writes as
// many bytes to standard output and to standard error as doorstep wrote for
// that input (the bytes it read, repeated), in writes of 64 KB at most.
//
//   benchfloor VARFILE INFOFILE OUTBYTES ERRBYTES
//
// Exit status 0, or 1 when a file cannot be read or an output not written.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t Block = 64 * 1024;

bool ReadWhole(const char *Path, std::string &Into) {
  const int Fd = open(Path, O_RDONLY);
  if (Fd < 0)
    return false;
  char Buffer[Block];
  ssize_t n;
  while ((n = read(Fd, Buffer, sizeof Buffer)) > 0)
    Into.append(Buffer, static_cast<std::size_t>(n));
  close(Fd);
  return n == 0;
}

bool WriteCount(int Fd, const std::string &Chunk, unsigned long long Count) {
  while (Count > 0) {
    const std::size_t Want = Count < Chunk.size() ? std::size_t(Count) : Chunk.size();
    const ssize_t n = write(Fd, Chunk.data(), Want);
    if (n <= 0)
      return false;
    Count -= static_cast<unsigned long long>(n);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: benchfloor VARFILE INFOFILE OUTBYTES ERRBYTES\n");
    return 2;
  }
  std::string Read;
  if (!ReadWhole(argv[1], Read) || !ReadWhole(argv[2], Read)) {
    std::fprintf(stderr, "benchfloor: cannot read the input\n");
    return 1;
  }
  // One block of the bytes read, repeated to 64 KB (spaces if both are empty).
  const std::string Source = Read.empty() ? std::string(" ") : Read;
  std::string Chunk;
  while (Chunk.size() < Block)
    Chunk.append(Source, 0, Block - Chunk.size());
  const unsigned long long Out = std::strtoull(argv[3], nullptr, 10);
  const unsigned long long Err = std::strtoull(argv[4], nullptr, 10);
  return WriteCount(1, Chunk, Out) && WriteCount(2, Chunk, Err) ? 0 : 1;
}
