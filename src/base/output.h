// The two output streams of a run, each with one buffer of 64 KB that goes
// to its file descriptor when it is full, before a run ends and before the
// messages of a failure. Nothing else writes to standard output or standard
// error, so each stream carries its bytes in the order they were put.
//
// A write that fails (a full disk, a closed descriptor) is remembered and the
// stream writes nothing more; the end of the run reports it and makes the
// exit status 1. A pipe closed by its reader still ends the process through
// the signal the system sends.
#pragma once

#include <cstddef>
#include <cstring>

struct tOutStream {
  static constexpr std::size_t Capacity = 64 * 1024;
  int Fd;
  int Error;        // errno of the first write that failed, 0 while none has
  std::size_t Used; // bytes waiting in Data
  char *Data;       // Capacity bytes, zero-filled storage of its own

  void Put(const char *Text, std::size_t Count) {
    if (Count <= Capacity - Used) {
      std::memcpy(Data + Used, Text, Count);
      Used += Count;
    } else {
      PutLong(Text, Count);
    }
  }
  template <std::size_t N> void operator<<(const char (&Literal)[N]) { Put(Literal, N - 1); }
  // Room for Count bytes right in the buffer, written out first if need be;
  // null when the buffer cannot hold that many. Wrote then keeps what was
  // written there, up to End.
  char *Room(std::size_t Count) {
    if (Count > Capacity - Used) {
      if (Count > Capacity)
        return nullptr;
      Flush();
    }
    return Data + Used;
  }
  void Wrote(const char *End) { Used = static_cast<std::size_t>(End - Data); }
  void Flush();

private:
  void PutLong(const char *Text, std::size_t Count);
};

extern tOutStream Out; // standard output: the listing, the dump, the messages of a failed load
extern tOutStream Err; // standard error: the echo, the sort's progress, warnings

// Writes out both streams. When a write failed, reports it on standard error
// ("doorstep: cannot write the listing: <reason>") if that can be written and
// gives 1; otherwise gives Status.
int FinishOutput(int Status);

// Ends the run with Status after FinishOutput. A harness that runs doorstep
// in-process may install ExitHook, which must not return (it may throw), to
// take the exit instead.
[[noreturn]] void ExitRun(int Status);
extern void (*ExitHook)(int Status);

// A trial run inside the process (the proposer's, driver/propose.cpp)
// installs TrialExit: ExitRun then calls it first, before anything is
// written, so that both buffers still hold what the run put in them (its
// message). TrialExit must not return: it throws back to the proposer, which
// reads the buffers, empties them with ResetOutput and goes on. Null in an
// ordinary run, whose exit stays as above.
extern void (*TrialExit)(int Status);

// A long run is coming (a large program): the buffers move into the run's
// region (base/pages.h), or else their pages are asked for at once rather
// than one fault at a time as the output first reaches them.
void ExpectLongOutput();

// Empties both buffers, back in storage of their own, and forgets any
// failure, for another run in the same process; before the run's region is
// closed.
void ResetOutput();
