#include "tools/outfile/OutFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gwtools {

namespace {

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text + " (" + std::strerror(errno) + ")";
  return false;
}

// Whether the file at path holds exactly these bytes (false when it is missing or differs).
bool Holds(const std::string& path, const unsigned char* bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size;
  std::vector<unsigned char> piece(1 << 16);
  std::size_t at = 0;
  while (same && at < size) {
    const ssize_t got = ::read(fd, piece.data(), std::min(piece.size(), size - at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || std::memcmp(piece.data(), bytes + at, static_cast<std::size_t>(got)) != 0) {
      same = false;
      break;
    }
    at += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return same;
}

}  // namespace

namespace {

// Writes the bytes whole to a temporary file beside path; its name in *temporary.
bool WriteTemporary(const std::string& path, const unsigned char* bytes, std::size_t size, std::string* temporary,
                    std::string* error) {
  *temporary = path + ".writing." + std::to_string(::getpid());
  const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot write " + *temporary);
  std::size_t at = 0;
  while (at < size) {
    const ssize_t put = ::write(fd, bytes + at, size - at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      const int why = errno;
      ::close(fd);
      ::unlink(temporary->c_str());
      errno = why;
      return Fail(error, "cannot write " + *temporary);
    }
    at += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) {
    const int why = errno;
    ::unlink(temporary->c_str());
    errno = why;
    return Fail(error, "cannot write " + *temporary);
  }
  return true;
}

}  // namespace

bool WriteFileIfChanged(const std::string& path, const void* data, std::size_t size, std::string* error,
                        bool* written) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (written) *written = false;
  if (Holds(path, bytes, size)) return true;
  std::string temporary;
  if (!WriteTemporary(path, bytes, size, &temporary, error)) return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int why = errno;
    ::unlink(temporary.c_str());
    errno = why;
    return Fail(error, "cannot replace " + path);
  }
  if (written) *written = true;
  return true;
}

bool WriteFilesIfChanged(const std::vector<OutFileBytes>& files, std::string* error) {
  struct Pending {
    std::string path;
    std::string temporary;
    // The old file, linked under a name of its own until the whole set is in place (empty
    // when there was none).
    std::string old;
  };
  std::vector<Pending> pending;
  // Removes the temporary files from `from` on and the links to the old files.
  auto dropAll = [&pending](std::size_t from) {
    const int why = errno;
    for (std::size_t i = from; i < pending.size(); ++i) ::unlink(pending[i].temporary.c_str());
    for (const Pending& p : pending) {
      if (!p.old.empty()) ::unlink(p.old.c_str());
    }
    errno = why;
  };
  for (const OutFileBytes& file : files) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.bytes->data());
    if (Holds(file.path, bytes, file.bytes->size())) continue;
    std::string temporary;
    if (!WriteTemporary(file.path, bytes, file.bytes->size(), &temporary, error)) {
      dropAll(0);
      return false;
    }
    pending.push_back({file.path, temporary, std::string()});
    // The old file stays reachable under a second name, so that a later file that cannot
    // take its place puts this one back. A folder in the way is never replaced (its rename
    // fails), so it never needs putting back.
    struct stat st;
    const bool present = ::lstat(file.path.c_str(), &st) == 0;
    if (!present && errno != ENOENT) {
      dropAll(0);
      return Fail(error, "cannot look at " + file.path);
    }
    if (present && !S_ISDIR(st.st_mode)) {
      const std::string old = file.path + ".old." + std::to_string(::getpid());
      ::unlink(old.c_str());
      if (::link(file.path.c_str(), old.c_str()) != 0) {
        dropAll(0);
        return Fail(error, "cannot keep the old " + file.path + " while it is replaced");
      }
      pending.back().old = old;
    }
  }
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (::rename(pending[i].temporary.c_str(), pending[i].path.c_str()) == 0) continue;
    const int why = errno;
    // The files already replaced get their old bytes back (or go, where there were none):
    // the set stays the old one.
    bool restored = true;
    for (std::size_t j = 0; j < i; ++j) {
      const Pending& p = pending[j];
      const bool back = p.old.empty() ? ::unlink(p.path.c_str()) == 0 : ::rename(p.old.c_str(), p.path.c_str()) == 0;
      restored = restored && back;
    }
    dropAll(i);
    errno = why;
    if (!restored) {
      return Fail(error, "cannot replace " + pending[i].path + ", and the files before it could not be put back");
    }
    return Fail(error, "cannot replace " + pending[i].path);
  }
  dropAll(pending.size());
  return true;
}

}  // namespace gwtools
