// The build-time writers' output files: a generated file is written only when its bytes
// change, so that a generator run again (its program relinked, its inputs touched) leaves
// the file and everything built from it as they are. A file that is written goes to a
// temporary file beside it first and takes its place whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gwtools {

// Writes the bytes to path unless the file there holds exactly them already. False, with
// the reason in *error (when given), when the file cannot be read or written; the old file
// (or none) is left then, never a part of the new one. *written (when given) says whether
// the file was written.
bool WriteFileIfChanged(const std::string& path, const void* bytes, std::size_t size, std::string* error,
                        bool* written = nullptr);
inline bool WriteFileIfChanged(const std::string& path, const std::string& bytes, std::string* error,
                               bool* written = nullptr) {
  return WriteFileIfChanged(path, bytes.data(), bytes.size(), error, written);
}

// Files that are read together (an archive's data and the header that indexes it),
// replaced as one: every changed file is first written whole to a temporary file beside
// it; only when all of them are written do they take their places, in the order given
// (the data before the header that names it). A file that cannot be written, or one that
// cannot take its place after others did (a folder standing at its path), leaves every file
// as it was (the ones already replaced get their old bytes back) and no temporary behind.
// False with the reason in *error.
struct OutFileBytes {
  std::string path;
  const std::string* bytes;
};
bool WriteFilesIfChanged(const std::vector<OutFileBytes>& files, std::string* error);

}  // namespace gwtools
