// Whole files read into memory and written from it, for the tests, the tools,
// the benchmark and the fuzz seeds. Every failure throws std::runtime_error
// naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a file, as they are on disk.
std::string ReadFile(const std::filesystem::path &Path);

// Replaces the file with these bytes.
void WriteFile(const std::filesystem::path &Path, const Bytes &Contents);
void WriteText(const std::filesystem::path &Path, std::string_view Text);

} // namespace fixture
