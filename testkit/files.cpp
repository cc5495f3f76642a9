/*
 * Moves whole files in binary mode, so bytes pass untranslated; WriteFile only views its bytes as
 * text for WriteText.
 */
#include "files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixture {

std::string ReadFile(const std::filesystem::path &Path) {
  std::ifstream i(Path, std::ios::binary);
  std::string s;
  // Stays false when the file doesn't open or reading throws, so both end in the one error below.
  bool Read = false;
  if (i) {
    // The stream buffer throws when the read itself fails (a folder, say).
    try {
      s.assign(std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>());
      Read = !i.bad();
    } catch (const std::exception &) {
    }
  }
  if (!Read)
    throw std::runtime_error("cannot read " + Path.string());
  return s;
}

void WriteText(const std::filesystem::path &Path, std::string_view Text) {
  std::ofstream o(Path, std::ios::binary | std::ios::trunc);
  o.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  // Closing flushes the buffered bytes, so a failure in that last write still shows in the test
  // below.
  o.close();
  if (!o)
    throw std::runtime_error("cannot write " + Path.string());
}

void WriteFile(const std::filesystem::path &Path, const Bytes &Contents) {
  WriteText(Path,
            std::string_view(reinterpret_cast<const char *>(Contents.data()), Contents.size()));
}

} // namespace fixture
