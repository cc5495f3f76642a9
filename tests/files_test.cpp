// Whole files read and written by the support library: every byte kept as
// it is (NUL, 0xFF, CR LF, no final newline), a file replaced rather than
// appended to, and a failure that names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "files.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {

TEST(Files, BytesComeBackAsWritten) {
  const fs::path Dir = fixture::TempDir();
  const struct {
    const char *Name;
    fixture::Bytes Contents;
  } Cases[] = {
      {"empty", {}},
      {"nul-and-high", {0x00, 0xFF, 0x80, 0x00}},
      {"cr-lf", {'a', '\r', '\n', 'b'}},
      {"no-final-newline", {'e', 'n', 'd'}},
      {"header", {'*', '*', 'T', 'I', '8', '9', '*', '*', 0x01, 0x00}},
  };
  for (const auto &c : Cases) {
    fixture::WriteFile(Dir / c.Name, c.Contents);
    const std::string Got = fixture::ReadFile(Dir / c.Name);
    // The expected string is built from the iterator range, so its length comes from the vector:
    // nul-and-high compares all 4 bytes, where a C string would end at the first NUL.
    EXPECT_EQ(Got, std::string(c.Contents.begin(), c.Contents.end())) << c.Name;
  }
  fs::remove_all(Dir);
}

TEST(Files, WritingReplacesTheFile) {
  const fs::path Dir = fixture::TempDir();
  fixture::WriteText(Dir / "f", "a longer first text\n");
  // The first text must be the longer one: 20 bytes, then 5. Overwriting without truncation would
  // leave "shortger first text", and appending would keep both.
  fixture::WriteText(Dir / "f", "short");
  EXPECT_EQ(fixture::ReadFile(Dir / "f"), "short");
  fs::remove_all(Dir);
}

TEST(Files, FailuresNameTheFile) {
  const fs::path Dir = fixture::TempDir();
  // The folder "absent" is never created, so reading and writing both fail here. Two levels deep,
  // the path also lets the folder case get back to Dir with two parent_path() calls.
  const fs::path Missing = Dir / "absent" / "f";
  const struct {
    const char *What;
    void (*Do)(const fs::path &);
  } Cases[] = {
      {"read a missing file", [](const fs::path &p) { fixture::ReadFile(p); }},
      {"read a folder",
       [](const fs::path &p) { fixture::ReadFile(p.parent_path().parent_path()); }},
      {"write into a missing folder", [](const fs::path &p) { fixture::WriteText(p, "x"); }},
  };
  for (const auto &c : Cases) {
    try {
      c.Do(Missing);
      ADD_FAILURE() << c.What << ": no failure";
    } catch (const std::runtime_error &e) {
      // Only Dir is searched for, since the folder case fails on Dir itself and the other paths
      // begin with it.
      EXPECT_NE(std::string(e.what()).find(Dir.string()), std::string::npos)
          << c.What << ": " << e.what();
    }
  }
  fs::remove_all(Dir);
}

} // namespace
