#include "base/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "base/pages.h"
#include "base/text.h"

namespace {
// The buffers are zero-filled storage of their own, not part of the streams'
// initialised data, so that the program file holds no copy of them.
char OutData[tOutStream::Capacity];
char ErrData[tOutStream::Capacity];
} // namespace

tOutStream Out{1, 0, 0, OutData};
tOutStream Err{2, 0, 0, ErrData};
void (*ExitHook)(int Status) = nullptr;
void (*TrialExit)(int Status) = nullptr;

namespace {

// A standard descriptor that is closed when the process starts is a stream
// that cannot be written; it is never written to, since the number may since
// have been given to a file the run opened for reading.
void CheckDescriptors() {
  for (tOutStream *s : {&Out, &Err})
    if (fcntl(s->Fd, F_GETFD) < 0)
      s->Error = EBADF;
}

[[maybe_unused]] const bool DescriptorsChecked = (CheckDescriptors(), true);

} // namespace

void tOutStream::Flush() {
  const char *From = Data;
  std::size_t Left = Used;
  Used = 0;
  while (Left && !Error) {
    const ssize_t Written = write(Fd, From, Left);
    if (Written < 0) {
      if (errno != EINTR)
        Error = errno;
      continue;
    }
    From += Written;
    Left -= static_cast<std::size_t>(Written);
  }
}

void tOutStream::PutLong(const char *Text, std::size_t Count) {
  while (Count) {
    if (Used == Capacity)
      Flush();
    std::size_t Part = Capacity - Used;
    if (Part > Count)
      Part = Count;
    std::memcpy(Data + Used, Text, Part);
    Used += Part;
    Text += Part;
    Count -= Part;
  }
}

int FinishOutput(int Status) {
  Out.Flush();
  Err.Flush();
  const int Failed = Out.Error ? Out.Error : Err.Error;
  if (!Failed)
    return Status;
  char Line[256];
  TextWriter Message(Line);
  Message << "doorstep: cannot write the listing: ";
  Message.Text(std::strerror(Failed)).Char('\n');
  if (!Err.Error) {
    Err.Put(Line, Message.Length());
    Err.Flush();
  }
  return 1;
}

void ExitRun(int Status) {
  if (TrialExit)
    TrialExit(Status);
  Status = FinishOutput(Status);
  if (ExitHook)
    ExitHook(Status);
  std::exit(Status);
}

void ExpectLongOutput() {
  // In the run's region when there is one, whose large pages the run touches
  // anyway; what the buffers hold so far goes with them.
  for (tOutStream *s : {&Out, &Err}) {
    if (InRegion(s->Data))
      continue;
    if (void *Room = FromRegion(tOutStream::Capacity)) {
      std::memcpy(Room, s->Data, s->Used);
      s->Data = static_cast<char *>(Room);
    } else {
      PrepareForWriting(s->Data, tOutStream::Capacity);
    }
  }
}

void ResetOutput() {
  // The buffers of their own again: the region of the run may go.
  Out.Data = OutData;
  Err.Data = ErrData;
  Out.Used = Err.Used = 0;
  Out.Error = Err.Error = 0;
  CheckDescriptors();
}
