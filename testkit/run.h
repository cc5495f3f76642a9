// Runs the real doorstep binary and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fixture {

struct Outcome {
  std::string Out;  // standard output
  std::string Err;  // standard error
  int Status = -1;  // exit status, or -1 when the process did not exit normally
};

// The doorstep binary under test.
std::filesystem::path DoorstepBinary();

// Where a standard stream of the run goes: into a file that is read back
// into the outcome, onto /dev/full (every write fails with "no space"), or
// nowhere (the descriptor is closed; the outcome holds nothing for it).
enum class Stream { Captured, Full, Closed };

// Runs doorstep with the given arguments (no standard input).
Outcome RunDoorstep(const std::vector<std::string> &Args, Stream Out = Stream::Captured,
                    Stream Err = Stream::Captured);

// A fresh empty folder for one test's files.
std::filesystem::path TempDir();

// The standard error text of one sort whose passes made these exchanges.
std::string SortLines(std::initializer_list<unsigned> Passes);
std::string SortLines(const std::vector<unsigned> &Passes);

} // namespace fixture
