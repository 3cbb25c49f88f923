/*
 * Carries out the profile calls on host files: the file name becomes a host path, the whole file
 * is loaded into lines, and the text functions do the searching and editing. A read ends with the
 * value's integer form. A section write renders all lines again and swaps the result into place.
 * Nothing is kept between calls, so each one sees the file as it is on disk.
 */
#include "Platform/Win32/Win32Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32ProfileText.h"

namespace {

// A read needs kRead; a section write goes on after anything but kFailed.
enum class Load { kRead, kAbsent, kNotText, kFailed };

// Reads the file's text; a file that is not profile text loads as empty.
Load LoadProfile(const std::string& host, Win32ProfileText* text) {
  text->lines.clear();
  text->utf16 = false;
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a file that does not exist counts as absent. Any other error must stop a write, which
  // would otherwise replace a file whose content was never seen.
  if (fd < 0) return errno == ENOENT ? Load::kAbsent : Load::kFailed;
  struct stat st;
  // Opening a directory for reading succeeds, so the type is checked before the first read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Load::kFailed;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return Load::kFailed;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    // The bytes are now over the limit, so the parser refuses them and the result is kNotText. A
    // huge file costs at most one chunk beyond the limit.
    if (bytes.size() > kWin32ProfileMaxBytes) break;  // too large to be read
  }
  close(fd);
  return Win32ParseProfileText(bytes.data(), bytes.size(), text) ? Load::kRead : Load::kNotText;
}

bool WriteWhole(int fd, const std::string& bytes) {
  std::size_t done = 0;
  // One write may take fewer bytes than asked, so the rest is offered again until all are out.
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Writes the bytes to a new file beside the target and moves it into the target's place.
bool ReplaceFile(const std::string& host, const std::string& bytes) {
  // The same folder means the same file system, which rename needs to replace the target in one
  // step.
  std::string temp = host + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return false;
  }
  // The data is flushed before the rename, so the target's name is not given to content that is
  // still unwritten.
  const bool written = WriteWhole(fd, bytes) && fsync(fd) == 0;
  const int err = errno;
  // close stands first so that the descriptor is released even when writing failed; the rename
  // runs only after both succeeded.
  if (close(fd) != 0 || !written || rename(temp.c_str(), host.c_str()) != 0) {
    unlink(temp.c_str());
    SetLastError(err == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace

UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName) {
  const UINT fallback = static_cast<UINT>(defaultValue);
  if (!appName || !keyName || !fileName) return fallback;
  std::string host;
  if (!Win32ToHostPath(fileName, &host)) return fallback;
  Win32ProfileText text;
  if (LoadProfile(host, &text) != Load::kRead) return fallback;
  std::u16string value;
  if (!Win32FindProfileValue(text, appName, keyName, &value)) return fallback;
  // A negative value wraps: "-1" comes back as 0xFFFFFFFF.
  return static_cast<UINT>(Win32ProfileValueToInt(value));
}

BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR text, LPCWSTR fileName) {
  if (!appName || !text || !fileName || !appName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> lines;
  std::size_t total = 0;
  // The text "a=1", zero, "b=2", zero, zero gives two lines. The 2 added to each length stands for
  // the line end written later. An empty text gives no lines and leaves the section with its
  // header alone.
  for (const char16_t* p = text; *p;) {
    std::u16string line(p);
    p += line.size() + 1;
    total += line.size() + 2;
    if (total > kWin32ProfileMaxBytes) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    lines.push_back(std::move(line));
  }
  std::string host;
  if (!Win32ToHostPath(fileName, &host)) return FALSE;
  Win32ProfileText profile;
  // An absent or unreadable text arrives here as an empty profile, so the new section becomes the
  // whole file.
  if (LoadProfile(host, &profile) == Load::kFailed) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  Win32ReplaceProfileSection(&profile, appName, lines);
  const std::string bytes = Win32RenderProfileText(profile);
  // The new lines may fit alone but not together with the other sections or once encoded; a larger
  // file could not be loaded again.
  if (bytes.size() > kWin32ProfileMaxBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return ReplaceFile(host, bytes) ? TRUE : FALSE;
}
