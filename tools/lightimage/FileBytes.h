// Whole files as bytes, for the tools and the tests that keep seed files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Writes beside the target and renames, so a failed write leaves no half file.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace gwtools
