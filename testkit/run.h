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

// Runs doorstep with the given arguments (no standard input).
Outcome RunDoorstep(const std::vector<std::string> &Args);

// A fresh empty folder for one test's files.
std::filesystem::path TempDir();

// The standard error text of one sort whose passes made these exchanges.
std::string SortLines(std::initializer_list<unsigned> Passes);
std::string SortLines(const std::vector<unsigned> &Passes);

} // namespace fixture
