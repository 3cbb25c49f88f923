/*
 * Carries out Windows file, directory and disk calls on POSIX ones, reporting failures mostly
 * through the thread's last error, or errno for the narrow calls. A path passes through FullPath,
 * which makes it absolute under the single drive Z:, then ExactHostPath, which gives it POSIX
 * form, and ResolveHostPath, which finds existing names regardless of ASCII case. Open files and
 * searches live in FileObject and FindObject, kernel objects that callers reach through handles.
 * Transfers finish before ReadFile or WriteFile returns, even on overlapped handles; for
 * unbuffered ones the result is merely shown later.
 */
#include "Platform/Win32/Win32File.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Win32/Win32CFile.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32KernelObject.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Utf8.h"

namespace {

constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD kBytesPerSector = 512;
// 100-nanosecond units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ull;

std::atomic<UINT> g_errorMode{0};

// The false also converts to FALSE, so a caller can set the error and return in one statement;
// functions with a numeric result write "Fail(error), 0" instead.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// POSIX has the single ENOENT where Windows tells a missing file from a missing folder, so callers
// pass parentMissing from the path lookup, or true where a missing folder is the expected cause,
// as with mkdir. Codes without a case become ERROR_GEN_FAILURE.
DWORD ErrnoToWin32(int e, bool parentMissing = false) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    // A read-only file system is the read-only medium's error, as on Windows.
    case EROFS: return ERROR_WRITE_PROTECT;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP: return ERROR_INVALID_NAME;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    default: return ERROR_GEN_FAILURE;
  }
}

// ---- text ----

// A path's text as the host's bytes: those of a host name come back unchanged (see
// Win32HostNameToUtf16).
bool ToUtf8(const std::u16string& s, std::string* out) { return Win32Utf16ToHostName(s, out); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char16_t AsciiLower16(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Works on bytes and folds A to Z alone: "Save" equals "SAVE", while the bytes of other UTF-8
// letters must match exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    // Compared as unsigned bytes because char may be signed: the lead byte 0xC3 would then be
    // negative and sort before ASCII names.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

// ---- paths ----

std::u16string HostToWindows(const std::string& host) {
  // Maps "/home/a" to "Z:\home\a". An empty or relative path gains the root separator, so the
  // result starts with "Z:\" and callers may cut off three characters.
  std::u16string w = u"Z:";
  std::u16string rest = Win32HostNameToUtf16(host);
  for (char16_t& c : rest) {
    if (c == u'/') c = u'\\';
  }
  if (rest.empty() || rest[0] != u'\\') w.push_back(u'\\');
  return w + rest;
}

// The full form "Z:\a\b" of a Windows path: separators unified, relative paths
// joined to the working directory, "." and ".." folded (never above the root). A
// trailing separator is kept.
bool FullPath(LPCWSTR path, std::u16string* out) {
  if (path == nullptr || path[0] == 0) return Fail(ERROR_INVALID_NAME);
  std::size_t n = 0;
  while (path[n] != 0) ++n;
  const auto at = [&](std::size_t i) { return path[i] == u'/' ? u'\\' : path[i]; };
  if (n >= 2 && at(0) == u'\\' && at(1) == u'\\') return Fail(ERROR_INVALID_NAME);  // UNC and device forms
  std::size_t from = 0;
  bool rooted = false;
  if (n >= 2 && path[1] == u':') {
    // Z is the one drive there is, in either case; another letter is reported as a missing path
    // rather than a malformed name.
    if (AsciiLower16(path[0]) != u'z') return Fail(ERROR_PATH_NOT_FOUND);
    from = 2;
    // "Z:a" has a drive but no root, so like "a" it is joined to the working directory; "Z:\a" is
    // rooted.
    rooted = n > 2 && at(2) == u'\\';
  } else {
    rooted = at(0) == u'\\';
  }
  // Built in place: "Z:\" and the components joined by separators; a ".." cuts the
  // last one (never the root).
  std::u16string full = u"Z:\\";
  full.reserve(n + 3);
  const auto add = [&](const char16_t* part, std::size_t length) {
    if (full.size() > 3) full.push_back(u'\\');
    full.append(part, length);
  };
  if (!rooted) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return Fail(ErrnoToWin32(errno));
    // Dropping "Z:\" leaves the components alone; for the root directory that is an empty text and
    // the loop adds nothing.
    const std::u16string base = HostToWindows(cwd).substr(3);
    std::size_t start = 0;
    while (start <= base.size()) {
      std::size_t end = base.find(u'\\', start);
      if (end == std::u16string::npos) end = base.size();
      if (end > start) add(base.data() + start, end - start);
      start = end + 1;
    }
  }
  const bool trailing = n > from && at(n - 1) == u'\\';
  std::size_t start = from;
  while (start <= n) {
    std::size_t end = start;
    while (end < n && at(end) != u'\\') ++end;
    const char16_t* part = path + start;
    const std::size_t length = end - start;
    start = end + 1;
    if (length == 0 || (length == 1 && part[0] == u'.')) continue;
    if (length == 2 && part[0] == u'.' && part[1] == u'.') {
      if (full.size() > 3) {
        // From "Z:\a\b" the last separator is at 4 and "Z:\a" remains; from "Z:\a" it is at 2,
        // where cutting would damage the root, so 3 characters are kept.
        const std::size_t cut = full.rfind(u'\\');
        full.resize(cut > 2 ? cut : 3);
      }
      continue;
    }
    // POSIX would take a colon as an ordinary name character, so a second one after the drive has
    // to be refused by hand.
    if (std::char_traits<char16_t>::find(part, length, u':') != nullptr) return Fail(ERROR_INVALID_NAME);
    add(part, length);
  }
  if (trailing && full.size() > 3) full.push_back(u'\\');
  *out = std::move(full);
  return true;
}

// The POSIX form "/a/b" of a path under its exact names ("/" for the root), or false with
// the error set when the path is malformed or too long.
bool ExactHostPath(LPCWSTR path, std::string* exact) {
  std::u16string full;
  if (!FullPath(path, &full)) return false;
  // MAX_PATH counts the terminating zero, so the longest path accepted has MAX_PATH - 1
  // characters. The limit applies to the UTF-16 form, not to the host's bytes.
  if (full.size() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  std::string utf8;
  if (!ToUtf8(full.substr(3), &utf8)) return Fail(ERROR_INVALID_NAME);
  // The full form has no empty component; only a trailing separator is dropped.
  if (!utf8.empty() && utf8.back() == '\\') utf8.pop_back();
  exact->clear();
  exact->reserve(utf8.size() + 1);
  exact->push_back('/');
  for (const char c : utf8) exact->push_back(c == '\\' ? '/' : c);
  return true;
}

// The POSIX path of a full Windows path. Each component that does not exist under
// its exact name takes the first name of its folder that matches ignoring ASCII
// case. parentMissing tells whether a folder on the way does not exist.
// When found is given, it tells whether the exact path's own lookup found an entry that
// is no symbolic link, and *found's stat then holds what stat() of the host path gives.
struct FoundEntry {
  bool known = false;
  struct stat st {};
};
bool ResolveHostPath(const std::string& exact, std::string* host, bool* parentMissing = nullptr,
                     FoundEntry* found = nullptr) {
  std::string result;
  bool missing = false;
  std::size_t start = 1;
  std::vector<std::string> parts;
  while (start <= exact.size()) {
    std::size_t end = exact.find('/', start);
    if (end == std::string::npos) end = exact.size();
    if (end > start) parts.push_back(exact.substr(start, end - start));
    start = end + 1;
  }
  // The common case first: when the whole path exists under its exact names, so does
  // every folder on the way, and one lookup stands for one per component.
  if (!parts.empty()) {
    struct stat st;
    // Using lstat rather than stat, a link whose target is gone still counts as found and isn't
    // replaced by another name differing in case.
    if (lstat(exact.c_str(), &st) == 0) {
      *host = exact;
      if (parentMissing) *parentMissing = false;
      if (found && !S_ISLNK(st.st_mode)) {
        found->known = true;
        found->st = st;
      }
      return true;
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string folder = result.empty() ? "/" : result;
    std::string candidate = result + "/" + parts[i];
    struct stat st;
    // Once a folder is missing nothing below it can exist, so the remaining components are
    // appended as written without touching the disk.
    if (!missing && lstat(candidate.c_str(), &st) != 0) {
      bool found = false;
      if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
          // With both "Data" and "DATA" in the folder and "data" asked for, the one readdir
          // returns first wins, an order the file system decides.
          if (EqualsNoCase(entry->d_name, parts[i])) {
            candidate = result + "/" + entry->d_name;
            found = true;
            break;
          }
        }
        closedir(dir);
      }
      // A missing last component is no missing folder: for "/a/new" with "/a" present the result
      // is "/a/new", ready to be created.
      if (!found && i + 1 < parts.size()) missing = true;
    }
    result = candidate;
  }
  if (result.empty()) result = "/";
  *host = result;
  if (parentMissing) *parentMissing = missing;
  return true;
}

// True means a well-formed path, not an existing file, because ResolveHostPath succeeds for
// missing names too; callers still have to look.
bool HostPath(LPCWSTR path, std::string* host, bool* parentMissing = nullptr, FoundEntry* found = nullptr) {
  std::string exact;
  if (!ExactHostPath(path, &exact)) return false;
  return ResolveHostPath(exact, host, parentMissing, found);
}

void ToFileTime(const timespec& t, FILETIME* out) {
  // One second after the POSIX epoch is 116444736000000000 + 10000000 = 116444736010000000, which
  // is then split into two 32-bit halves. Fractions under 100 nanoseconds are dropped.
  const std::uint64_t v = kUnixEpochFileTime + static_cast<std::uint64_t>(t.tv_sec) * 10000000ull +
                          static_cast<std::uint64_t>(t.tv_nsec) / 100;
  out->dwLowDateTime = static_cast<DWORD>(v);
  out->dwHighDateTime = static_cast<DWORD>(v >> 32);
}

DWORD AttributesOf(const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  // Read-only means that nobody has a write bit, so a file writable by its group alone doesn't
  // count, whatever the caller's own rights are.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) a |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is valid only when no other attribute is set, so it replaces zero and
  // isn't combined.
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// ---- kernel objects ----

class FileObject : public Win32Detail::KernelObject {
 public:
  static constexpr Win32Detail::ObjectKind kKind = Win32Detail::ObjectKind::kFile;
  // Takes ownership of fd, which is closed when the last reference goes. A transfer holding a
  // reference thus keeps the descriptor number from being reused under it.
  explicit FileObject(int fd) : KernelObject(kKind), fd(fd) {}
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
  // Transfers are complete by the time a call returns, so a wait on a file handle has nothing to
  // wait for.
  bool IsSignaled(DWORD) const override { return true; }

  int fd;
  bool canRead = false;
  bool canWrite = false;
  bool overlapped = false;
  bool noBuffering = false;
  bool directory = false;
};

struct FindEntry {
  std::string name;
  WIN32_FIND_DATAW data;
};

// Holds a whole listing taken by FindFirstFileW, so files added or removed during the search don't
// disturb it. Once the handle exists, next changes under the object's lock.
class FindObject : public Win32Detail::KernelObject {
 public:
  static constexpr Win32Detail::ObjectKind kKind = Win32Detail::ObjectKind::kFind;
  FindObject() : KernelObject(kKind) {}
  bool IsSignaled(DWORD) const override { return true; }
  std::vector<FindEntry> entries;
  std::size_t next = 0;
};

template <class T>
std::shared_ptr<T> SharedLookup(HANDLE handle) {
  std::shared_ptr<Win32Detail::KernelObject> object = Win32Detail::LookupObject(handle);
  // The kind must match before the static cast, or a search object would be used as a FileObject.
  // A failed lookup and a wrong kind both give null.
  if (!object || object->kind != T::kKind) return nullptr;
  return std::static_pointer_cast<T>(std::move(object));
}

// Repeats until count bytes are in, because one read may deliver fewer. A non-negative offset uses
// pread and leaves the descriptor's position alone; -1 uses and advances it. End of file is
// success with done below count, and on an error done still tells what arrived.
bool ReadAll(int fd, void* buffer, DWORD count, std::int64_t offset, DWORD* done) {
  DWORD total = 0;
  while (total < count) {
    ssize_t n = offset >= 0 ? pread(fd, static_cast<char*>(buffer) + total, count - total, offset + total)
                            : read(fd, static_cast<char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return false;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  *done = total;
  return true;
}

// Continues after a short write: with 4096 bytes asked and 1000 accepted, the next call starts at
// byte 1000 and asks for 3096. The offset works as in ReadAll.
bool WriteAll(int fd, const void* buffer, DWORD count, std::int64_t offset, DWORD* done) {
  DWORD total = 0;
  while (total < count) {
    ssize_t n = offset >= 0 ? pwrite(fd, static_cast<const char*>(buffer) + total, count - total, offset + total)
                            : write(fd, static_cast<const char*>(buffer) + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return false;
    }
    total += static_cast<DWORD>(n);
  }
  *done = total;
  return true;
}

// Buffer address, length and file offset must all be multiples of 512: a count of 1000 fails, 1024
// passes if the other two fit.
bool Aligned(const void* buffer, DWORD count, std::int64_t offset) {
  return reinterpret_cast<std::uintptr_t>(buffer) % kBytesPerSector == 0 && count % kBytesPerSector == 0 &&
         offset % kBytesPerSector == 0;
}

std::int64_t OffsetOf(const OVERLAPPED* overlapped) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // OffsetHigh 1 and Offset 0x10 give 0x100000010.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// Finishes an overlapped transfer: buffered handles report it at once, unbuffered
// ones report it pending and show it done at the first poll.
BOOL CompleteOverlapped(const FileObject& file, OVERLAPPED* overlapped, DWORD status, DWORD count, LPDWORD done) {
  overlapped->Internal = status;
  overlapped->InternalHigh = count;
  // An unbuffered handle reports pending even when the transfer failed; the real error then waits
  // in Internal for GetOverlappedResult.
  if (file.noBuffering) {
    if (done) *done = 0;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
  }
  if (done) *done = count;
  if (status != ERROR_SUCCESS) {
    SetLastError(status);
    return FALSE;
  }
  return TRUE;
}

// Here * takes a run of characters, also an empty one at the pattern's end, and ? exactly one. For
// "*.TXT" on "a.txt" the tail ".TXT" is tried at "a", fails, then matches at ".txt". The whole
// name has to be used up, so "a" doesn't match "ab".
bool MatchPattern(const char16_t* p, const char16_t* s) {
  for (; *p; ++p) {
    if (*p == u'*') {
      while (p[1] == u'*') ++p;
      if (!p[1]) return true;
      for (const char16_t* t = s; *t; ++t) {
        if (MatchPattern(p + 1, t)) return true;
      }
      return MatchPattern(p + 1, s + std::char_traits<char16_t>::length(s));
    }
    if (!*s) return false;
    if (*p != u'?' && AsciiLower16(*p) != AsciiLower16(*s)) return false;
    ++s;
  }
  return *s == 0;
}

bool FillFindData(const std::string& folder, const std::string& name, WIN32_FIND_DATAW* data) {
  // Zeroing also terminates cFileName, since the name copied below is shorter than MAX_PATH.
  std::memset(data, 0, sizeof *data);
  const std::u16string wide = Win32HostNameToUtf16(name);
  // A name that can't fit makes the entry unusable, and FindFirstFileW leaves it out of the
  // listing.
  if (wide.size() >= MAX_PATH) return false;
  struct stat st;
  if (stat((folder + "/" + name).c_str(), &st) == 0) {
    data->dwFileAttributes = AttributesOf(st);
    ToFileTime(st.st_ctim, &data->ftCreationTime);
    ToFileTime(st.st_atim, &data->ftLastAccessTime);
    ToFileTime(st.st_mtim, &data->ftLastWriteTime);
    if (!S_ISDIR(st.st_mode)) {
      data->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
      data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    }
  } else {
    // stat fails for a link whose target is gone; the entry is still listed, as a normal file with
    // zero size and times.
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  std::copy(wide.begin(), wide.end(), data->cFileName);
  return true;
}

// The per-user temporary folder, made and checked: a directory (not a link) of the
// user's own, mode 0700.
bool TempFolder(std::string* out) {
  // TMPDIR counts only as an absolute path; otherwise /tmp is used. The user number in the name
  // gives each user a separate folder below the shared one.
  const char* base = std::getenv("TMPDIR");
  std::string folder = (base && base[0] == '/') ? base : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/gloamward-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Fail(ErrnoToWin32(errno, true));
  // The checks run on one open descriptor, so the folder can't be exchanged for something else
  // between them. O_NOFOLLOW makes the open fail if the last component is a link.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
  // The umask may have cut mkdir's mode and an older folder may have another one, so the mode is
  // set exactly.
  if (ok && (st.st_mode & 07777) != 0700) ok = fchmod(fd, 0700) == 0;
  close(fd);
  if (!ok) return Fail(ERROR_ACCESS_DENIED);
  *out = folder;
  return true;
}

DWORD CopyOut(const std::u16string& text, DWORD bufferLength, LPWSTR buffer) {
  const DWORD length = static_cast<DWORD>(text.size());
  // The return value tells the outcomes apart: for the six characters "Z:\tmp" a buffer of 7 gets
  // the text and returns 6, while one of 6 stays untouched and returns 7, the size needed with the
  // terminator.
  if (buffer == nullptr || bufferLength <= length) return length + 1;
  std::copy(text.begin(), text.end(), buffer);
  buffer[length] = 0;
  return length;
}

}  // namespace

bool Win32ToHostPath(LPCWSTR path, std::string* host) { return HostPath(path, host); }

std::u16string Win32FromHostPath(const std::string& host) { return HostToWindows(host); }

namespace {

// The handle of a descriptor just opened (owned by the handle from here on).
HANDLE InsertFile(int fd, bool read, bool write, DWORD flags, bool directory, DWORD status) {
  auto file = std::make_shared<FileObject>(fd);
  file->canRead = read;
  file->canWrite = write;
  file->overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
  file->noBuffering = (flags & FILE_FLAG_NO_BUFFERING) != 0;
  file->directory = directory;
  HANDLE handle = Win32Detail::InsertObject(file);
  // The descriptor needs no close here, because the FileObject's destructor sees to it.
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  SetLastError(status);
  return handle;
}

}  // namespace

// Share mode, security attributes and template handle have no effect. Plain reads of existing
// files try a direct open; the rest is decided from a lookup, because the errors Windows callers
// expect don't follow from the open flags alone. Failure is INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creation, DWORD flags, HANDLE) {
  std::string exact;
  if (!ExactHostPath(path, &exact)) return INVALID_HANDLE_VALUE;
  if (creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
      (creation == TRUNCATE_EXISTING && (access & GENERIC_WRITE) == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  // An existing entry opened only for reading: when its exact name opens, the open is the
  // lookup, and the descriptor tells what it opened. Anything else (no such exact name, a
  // dangling link, a failed open) takes the lookup below, which gives the same handle or
  // the same error as ever.
  if (creation == OPEN_EXISTING && read && !write && exact.size() > 1) {
    const int fd = open(exact.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0) {
        const bool directory = S_ISDIR(st.st_mode);
        // O_RDONLY opens directories too, so the rule that a directory needs
        // FILE_FLAG_BACKUP_SEMANTICS is applied by hand.
        if (directory && (flags & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
          close(fd);
          SetLastError(ERROR_ACCESS_DENIED);
          return INVALID_HANDLE_VALUE;
        }
        return InsertFile(fd, read, write, flags, directory, ERROR_SUCCESS);
      }
      close(fd);
    }
  }
  std::string host;
  bool parentMissing = false;
  FoundEntry found;
  ResolveHostPath(exact, &host, &parentMissing, &found);
  // The path's own lookup already found a plain entry: its stat is stat()'s.
  struct stat st = found.st;
  const bool exists = found.known || stat(host.c_str(), &st) == 0;
  int oflags = O_CLOEXEC;
  if (exists && S_ISDIR(st.st_mode)) {
    if ((flags & FILE_FLAG_BACKUP_SEMANTICS) == 0 || write) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (creation == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    oflags |= O_RDONLY | O_DIRECTORY;
  } else {
    if (exists && creation == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    if (!exists && (creation == OPEN_EXISTING || creation == TRUNCATE_EXISTING)) {
      SetLastError(parentMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    // Decided by the mode bits, because a privileged process could open a read-only file for
    // writing all the same.
    if (exists && write && IsReadOnly(st)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    oflags |= (read && write) ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // O_EXCL makes the kernel refuse a file created since the stat above, which a separate check
    // couldn't.
    if (creation == CREATE_NEW) oflags |= O_CREAT | O_EXCL;
    if (creation == CREATE_ALWAYS) oflags |= O_CREAT | O_TRUNC;
    if (creation == OPEN_ALWAYS) oflags |= O_CREAT;
    if (creation == TRUNCATE_EXISTING) oflags |= O_TRUNC;
    // With neither access right, an existing file is opened as a bare reference: O_PATH needs no
    // read permission and still allows the fstat of GetFileInformationByHandle, but no transfers.
    if (!read && !write && exists) oflags = O_PATH | O_CLOEXEC;
  }
  const int fd = open(host.c_str(), oflags, 0666);
  if (fd < 0) {
    SetLastError(ErrnoToWin32(errno, parentMissing));
    return INVALID_HANDLE_VALUE;
  }
  // An existing file opened by CREATE_ALWAYS or OPEN_ALWAYS gives a valid handle together with
  // ERROR_ALREADY_EXISTS, so callers must judge success by the handle.
  return InsertFile(fd, read, write, flags, exists && S_ISDIR(st.st_mode),
                    (exists && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)) ? ERROR_ALREADY_EXISTS
                                                                                         : ERROR_SUCCESS);
}

namespace {

// ReadFile's transfer on a handle opened with FILE_FLAG_OVERLAPPED.
__attribute__((noinline)) BOOL ReadOverlapped(const FileObject& file, void* buffer, DWORD count, LPDWORD read,
                                              OVERLAPPED* overlapped) {
  if (overlapped == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::int64_t offset = OffsetOf(overlapped);
  if (file.noBuffering && !Aligned(buffer, count, offset)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  if (!ReadAll(file.fd, buffer, count, offset, &done)) {
    return CompleteOverlapped(file, overlapped, ErrnoToWin32(errno), done, read);
  }
  // End of file is an error only when bytes were wanted and none came: a read of 100 bytes with 40
  // left succeeds with 40.
  return CompleteOverlapped(file, overlapped, (done == 0 && count > 0) ? ERROR_HANDLE_EOF : ERROR_SUCCESS, done, read);
}

}  // namespace

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, LPDWORD read, OVERLAPPED* overlapped) {
  // The reference is held for the whole transfer: a close meanwhile leaves the file's
  // descriptor open until it goes.
  const std::shared_ptr<Win32Detail::KernelObject> object = Win32Detail::LookupObject(handle);
  if (read) *read = 0;
  if (!object || object->kind != FileObject::kKind) return Fail(ERROR_INVALID_HANDLE);
  const FileObject& file = static_cast<const FileObject&>(*object);
  if (!file.canRead || file.directory) return Fail(ERROR_ACCESS_DENIED);
  if (file.overlapped) return ReadOverlapped(file, buffer, count, read, overlapped);
  DWORD done = 0;
  // The structure is optional on this kind of handle: with it the read goes to its offset and the
  // position stays, without it the read continues at the position. At end of file the call returns
  // TRUE with zero bytes.
  const bool ok = ReadAll(file.fd, buffer, count, overlapped ? OffsetOf(overlapped) : -1, &done);
  if (read) *read = done;
  if (!ok) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

// The shared reference holds the descriptor through the transfer, as in ReadFile. No directory
// test is needed, since CreateFileW refuses to open directories for writing.
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, LPDWORD written, OVERLAPPED* overlapped) {
  std::shared_ptr<FileObject> file = SharedLookup<FileObject>(handle);
  if (written) *written = 0;
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (file->overlapped) {
    if (overlapped == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    const std::int64_t offset = OffsetOf(overlapped);
    if (file->noBuffering && !Aligned(buffer, count, offset)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD done = 0;
    const bool ok = WriteAll(file->fd, buffer, count, offset, &done);
    return CompleteOverlapped(*file, overlapped, ok ? ERROR_SUCCESS : ErrnoToWin32(errno), done, written);
  }
  DWORD done = 0;
  const bool ok = WriteAll(file->fd, buffer, count, overlapped ? OffsetOf(overlapped) : -1, &done);
  if (written) *written = done;
  if (!ok) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

// The last parameter, the wait request, has no effect, as the structure already holds the result.
// The count is given before the status is judged, so a failed transfer still reports what it
// moved.
BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, LPDWORD transferred, BOOL) {
  if (!SharedLookup<FileObject>(handle)) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (overlapped->Internal != ERROR_SUCCESS) return Fail(static_cast<DWORD>(overlapped->Internal));
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG low, LONG* high, DWORD method) {
  std::shared_ptr<FileObject> file = SharedLookup<FileObject>(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With high given, the halves form one signed 64-bit distance and low is unsigned: high 0 and
  // low -1 mean 4294967295. Without high, low alone is signed, so -1 is one byte back.
  const std::int64_t distance =
      high ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(*high)) << 32) |
                                       static_cast<std::uint32_t>(low))
           : static_cast<std::int64_t>(low);
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
  const off_t at = lseek(file->fd, distance, whence);
  if (at < 0) {
    // The method is known to be valid here, so EINVAL from lseek points to a position before the
    // start of the file.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrnoToWin32(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (high) *high = static_cast<LONG>(static_cast<std::uint64_t>(at) >> 32);
  // 0xFFFFFFFF is both the failure value and a possible low half of a large position, so the error
  // is cleared for callers to tell them apart.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at);
}

BOOL SetEndOfFile(HANDLE handle) {
  std::shared_ptr<FileObject> file = SharedLookup<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // The current position becomes the length: at 100, a 300-byte file loses 200 bytes and a 40-byte
  // one grows with zeroes.
  const off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  std::shared_ptr<FileObject> file = SharedLookup<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (fsync(file->fd) != 0) return Fail(ErrnoToWin32(errno));
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
  std::shared_ptr<FileObject> file = SharedLookup<FileObject>(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (information == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrnoToWin32(errno));
  std::memset(information, 0, sizeof *information);
  information->dwFileAttributes = AttributesOf(st);
  ToFileTime(st.st_ctim, &information->ftCreationTime);
  ToFileTime(st.st_atim, &information->ftLastAccessTime);
  ToFileTime(st.st_mtim, &information->ftLastWriteTime);
  // Device and inode numbers together identify a file, so two handles on the same file give equal
  // serial and index values.
  information->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
  if (!S_ISDIR(st.st_mode)) {
    information->nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    information->nFileSizeLow = static_cast<DWORD>(st.st_size);
  }
  information->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  information->nFileIndexHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_ino) >> 32);
  information->nFileIndexLow = static_cast<DWORD>(st.st_ino);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string host;
  bool parentMissing = false;
  if (!HostPath(path, &host, &parentMissing)) return FALSE;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(ErrnoToWin32(errno, parentMissing));
  // unlink asks for write permission on the folder, not the file, so the read-only rule has to be
  // applied here. A link is exempt, as its own mode bits say nothing about the target.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && IsReadOnly(st))) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(host.c_str()) != 0) return Fail(ErrnoToWin32(errno, parentMissing));
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string host;
  bool parentMissing = false;
  if (!HostPath(path, &host, &parentMissing)) return FALSE;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(ErrnoToWin32(errno, parentMissing));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // POSIX lets rmdir report a non-empty folder as EEXIST or ENOTEMPTY; the first would otherwise
  // become ERROR_ALREADY_EXISTS.
  if (rmdir(host.c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToWin32(errno));
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*) {
  std::string host;
  bool parentMissing = false;
  if (!HostPath(path, &host, &parentMissing)) return FALSE;
  // The lookup has turned "Data" into an existing "data", so mkdir then fails as already existing
  // instead of making a second folder.
  if (mkdir(host.c_str(), 0777) != 0) return Fail(ErrnoToWin32(errno, true));
  return TRUE;
}

BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName) {
  std::string from, to;
  bool parentMissing = false;
  if (!HostPath(existing, &from, &parentMissing)) return FALSE;
  struct stat st;
  // The source is checked before the new name is resolved, since that call overwrites
  // parentMissing.
  if (lstat(from.c_str(), &st) != 0) return Fail(ErrnoToWin32(errno, parentMissing));
  if (!HostPath(newName, &to, &parentMissing)) return FALSE;
  // RENAME_NOREPLACE makes the test for an existing target and the rename one step; a plain rename
  // could silently replace it.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    return Fail(ErrnoToWin32(errno, true));
  }
  return TRUE;
}

namespace {

// Puts the folder that holds the host path on the device.
bool SyncFolderOf(const std::string& host) {
  const std::size_t cut = host.rfind('/');
  // "/save/a" gives "/save", "/a" gives "/", and a name without a slash gives the working
  // directory.
  const std::string folder = cut == std::string::npos ? std::string(".") : cut == 0 ? std::string("/") : host.substr(0, cut);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // A rename changes the folder's entries, so it is the folder that needs the fsync, not the file.
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
  if ((flags & MOVEFILE_REPLACE_EXISTING) == 0) {
    if (!MoveFileW(existing, newName)) return FALSE;
  } else {
    std::string from, to;
    bool parentMissing = false;
    if (!HostPath(existing, &from, &parentMissing)) return FALSE;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return Fail(ErrnoToWin32(errno, parentMissing));
    if (!HostPath(newName, &to, &parentMissing)) return FALSE;
    struct stat target;
    // rename could also replace an empty directory, so an existing target is refused when either
    // side is a directory.
    if (lstat(to.c_str(), &target) == 0 && (S_ISDIR(target.st_mode) || S_ISDIR(st.st_mode))) {
      return Fail(ERROR_ACCESS_DENIED);
    }
    if (rename(from.c_str(), to.c_str()) != 0) return Fail(ErrnoToWin32(errno, true));
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    std::string from, to;
    // The move has already happened here, so a failure below returns FALSE although the file has
    // its new name.
    if (!HostPath(newName, &to)) return FALSE;
    if (!SyncFolderOf(to)) return Fail(ErrnoToWin32(errno));
    // The old folder needs its own sync only when it differs: a move from "/a/x" to "/b/x" syncs
    // "/b", then "/a".
    if (HostPath(existing, &from) && from.substr(0, from.rfind('/')) != to.substr(0, to.rfind('/')) &&
        !SyncFolderOf(from)) {
      return Fail(ErrnoToWin32(errno));
    }
  }
  return TRUE;
}

// The result is the return value: zero when at least one folder was made, ERROR_ALREADY_EXISTS
// when all were there. Folders already made stay when a deeper level fails.
int SHCreateDirectoryExW(void*, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  std::u16string full;
  if (path == nullptr || path[0] == 0) return ERROR_INVALID_NAME;
  if (!FullPath(path, &full)) return static_cast<int>(GetLastError());
  while (full.size() > 3 && full.back() == u'\\') full.pop_back();
  bool created = false;
  // Each level from the drive's root down: "Z:\a", "Z:\a\b" ...
  for (std::size_t at = 3; at <= full.size(); ++at) {
    if (at != full.size() && full[at] != u'\\') continue;
    const std::u16string level = full.substr(0, at);
    std::string host;
    if (!HostPath(level.c_str(), &host)) return static_cast<int>(GetLastError());
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
      continue;
    }
    // EEXIST is no error, since another process may have made the folder after the stat.
    if (mkdir(host.c_str(), 0700) != 0 && errno != EEXIST) return static_cast<int>(ErrnoToWin32(errno, true));
    created = true;
  }
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  std::u16string full;
  if (!FullPath(pattern, &full)) return INVALID_HANDLE_VALUE;
  const std::size_t cut = full.rfind(u'\\');
  // Wildcards work in the last component alone: "Z:\dir\*.sav" splits into the folder "Z:\dir\"
  // and the pattern "*.sav".
  std::u16string name = full.substr(cut + 1);
  if (name.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string folderPath = full.substr(0, cut + 1);
  std::string folder;
  if (!HostPath(folderPath.c_str(), &folder)) return INVALID_HANDLE_VALUE;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
    return INVALID_HANDLE_VALUE;
  }
  // "*.*" means every name on Windows, even one without a dot, which MatchPattern would refuse.
  const bool all = name == u"*.*" || name == u"*";
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string entryName = entry->d_name;
    if (all || MatchPattern(name.c_str(), Win32HostNameToUtf16(entryName).c_str())) names.push_back(entryName);
  }
  closedir(dir);
  // readdir promises no order, so the names are sorted, with the two dot entries first.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int ra = a == "." ? 0 : a == ".." ? 1 : 2;
    const int rb = b == "." ? 0 : b == ".." ? 1 : 2;
    if (ra != rb) return ra < rb;
    return LessNoCase(a, b);
  });
  auto find = std::make_shared<FindObject>();
  for (const std::string& n : names) {
    FindEntry entry;
    entry.name = n;
    if (FillFindData(folder, n, &entry.data)) find->entries.push_back(entry);
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0].data;
  find->next = 1;
  HANDLE handle = Win32Detail::InsertObject(find);
  if (handle == nullptr) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  std::shared_ptr<FindObject> find = SharedLookup<FindObject>(handle);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  // Guards next, so that threads sharing a search handle each get a different entry.
  std::lock_guard<std::mutex> guard(find->lock);
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *data = find->entries[find->next++].data;
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The kind is checked first, so that a file handle given here is refused rather than closed.
  if (!SharedLookup<FindObject>(handle)) return Fail(ERROR_INVALID_HANDLE);
  return CloseHandle(handle);
}

DWORD GetFullPathNameW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  std::u16string full;
  if (!FullPath(path, &full)) return 0;
  const DWORD result = CopyOut(full, bufferLength, buffer);
  // The result equals the text's length only when the text was copied; otherwise there is nothing
  // to point into and filePart stays unwritten.
  if (filePart && result == full.size()) {
    const std::size_t cut = full.rfind(u'\\');
    *filePart = (cut + 1 < full.size()) ? buffer + cut + 1 : nullptr;
  }
  return result;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  std::string folder;
  if (!TempFolder(&folder)) return 0;
  return CopyOut(HostToWindows(folder) + u"\\", bufferLength, buffer);
}

UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (path == nullptr || tempFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER), 0;
  std::u16string base(path);
  if (base.empty() || (base.back() != u'\\' && base.back() != u'/')) base.push_back(u'\\');
  std::u16string start = base;
  // At most three characters of the prefix count: "save" with the number 0x2F gives "sav2F.TMP".
  if (prefix) start += std::u16string(prefix).substr(0, 3);
  auto nameOf = [&](UINT number) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
      digits.insert(digits.begin(), kHex[number & 0xF]);
      number >>= 4;
    } while (number);
    return start + digits + u".TMP";
  };
  auto copyName = [&](const std::u16string& name) {
    if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    std::copy(name.begin(), name.end(), tempFileName);
    tempFileName[name.size()] = 0;
    return true;
  };
  // A number from the caller just forms the name: no file is created or looked for.
  if (unique != 0) {
    unique &= 0xFFFF;
    return copyName(nameOf(unique)) ? unique : 0;
  }
  // Time and process number spread the starting points, so that programs running together are less
  // likely to try the same names.
  UINT number = static_cast<UINT>((std::time(nullptr) ^ (getpid() << 4)) & 0xFFFF);
  for (UINT tries = 0; tries < 0xFFFF; ++tries) {
    // Zero is skipped because a zero result means failure: 0xFFFF is followed by 0x10000, which
    // masks to 0 and becomes 1.
    number = (number & 0xFFFF) ? (number & 0xFFFF) : 1;
    const std::u16string name = nameOf(number);
    std::string host;
    if (!HostPath(name.c_str(), &host)) return 0;
    // O_EXCL creates the file or fails in one step, so success claims the name. EEXIST alone leads
    // to the next number.
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      if (!copyName(name)) {
        unlink(host.c_str());
        return 0;
      }
      return number;
    }
    if (errno != EEXIST) return Fail(ErrnoToWin32(errno, true)), 0;
    ++number;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetModuleFileNameW(void* module, LPWSTR buffer, DWORD size) {
  if (module != nullptr || buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER), 0;
  char exe[4096];
  // readlink writes no terminator, hence the byte kept free and the zero added below.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return Fail(ErrnoToWin32(errno)), 0;
  exe[n] = 0;
  const std::u16string path = HostToWindows(exe);
  if (size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER), 0;
  const DWORD copied = std::min<DWORD>(static_cast<DWORD>(path.size()), size - 1);
  std::copy(path.begin(), path.begin() + copied, buffer);
  buffer[copied] = 0;
  // A buffer too small gets a cut but terminated path: with size 5, "Z:\game" becomes "Z:\g" and 5
  // is returned. A full copy returns less than size.
  if (copied < path.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return copied;
}

UINT GetDriveTypeW(LPCWSTR root) {
  if (root == nullptr || root[0] == u'\\' || root[0] == u'/') return DRIVE_FIXED;
  if (root[0] != 0 && root[1] == u':') return AsciiLower16(root[0]) == u'z' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
  return DRIVE_NO_ROOT_DIR;
}

BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
                       LPDWORD totalClusters) {
  if (GetDriveTypeW(root) != DRIVE_FIXED) return Fail(ERROR_PATH_NOT_FOUND);
  struct statvfs vfs;
  if (statvfs("/", &vfs) != 0) return Fail(ErrnoToWin32(errno));
  // The block counts are in units of f_frsize; f_bsize serves when that is zero.
  const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // A 4096-byte unit gives 8 sectors per cluster. A unit smaller than a sector gives 1, and the
  // counts below are rescaled: 1000 units of 256 bytes are 500 clusters.
  const DWORD sectors = static_cast<DWORD>(std::max<std::uint64_t>(1, unit / kBytesPerSector));
  const std::uint64_t cluster = static_cast<std::uint64_t>(sectors) * kBytesPerSector;
  auto clamp = [](std::uint64_t v) { return static_cast<DWORD>(std::min<std::uint64_t>(v, 0xFFFFFFFFu)); };
  if (sectorsPerCluster) *sectorsPerCluster = sectors;
  if (bytesPerSector) *bytesPerSector = kBytesPerSector;
  if (freeClusters) *freeClusters = clamp(vfs.f_bavail * unit / cluster);
  if (totalClusters) *totalClusters = clamp(vfs.f_blocks * unit / cluster);
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  std::string host;
  if (folder == nullptr || folder[0] == 0 || !HostPath(folder, &host)) return Fail(ERROR_PATH_NOT_FOUND);
  struct statvfs vfs;
  if (statvfs(host.c_str(), &vfs) != 0) return Fail(ErrnoToWin32(errno, true));
  const std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, while f_bfree counts them, so
  // totalFree may be larger.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
  if (total) total->QuadPart = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
  if (totalFree) totalFree->QuadPart = static_cast<std::uint64_t>(vfs.f_bfree) * unit;
  return TRUE;
}

// Returns the former mode in the same atomic step, so a caller can put it back.
UINT SetErrorMode(UINT mode) { return g_errorMode.exchange(mode); }

namespace {

// A narrow Windows path (code page 932) as its host path; errno set on failure.
bool NarrowHostPath(const char* path, std::string* host, bool* parentMissing = nullptr) {
  if (path == nullptr || path[0] == 0) {
    errno = EINVAL;
    return false;
  }
  bool exact = true;
  // Goes through UTF-8 to UTF-16 so that narrow paths share the wide calls' lookup. An inexact
  // conversion is refused, as it could name a different file.
  const std::u16string wide = Win32Utf8ToUtf16(Win32ShiftJisToUtf8(path, &exact));
  if (!exact) {
    errno = EINVAL;
    return false;
  }
  if (!HostPath(wide.c_str(), host, parentMissing)) {
    errno = GetLastError() == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : EINVAL;
    return false;
  }
  return true;
}

}  // namespace

std::FILE* Win32OpenFileA(const char* path, const char* mode) {
  if (mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  bool parentMissing = false;
  if (!NarrowHostPath(path, &host, &parentMissing)) return nullptr;
  const bool writes = std::strpbrk(mode, "wa+") != nullptr;
  struct stat st;
  // fopen alone would let a privileged process write to a read-only file. The plus in "wa+"
  // catches "r+", which writes without a w or an a.
  if (writes && stat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && IsReadOnly(st)) {
    errno = EACCES;
    return nullptr;
  }
  return std::fopen(host.c_str(), mode);
}

bool Win32CreateTempFileA(const char* folder, const char* prefix, std::string* path) {
  const std::string start = prefix != nullptr ? prefix : "";
  if (path == nullptr || start.find_first_of("\\/") != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  std::string hostFolder;
  std::string narrowFolder;
  if (folder == nullptr || folder[0] == 0) {
    if (!TempFolder(&hostFolder)) {
      errno = EACCES;
      return false;
    }
    for (const char16_t c : HostToWindows(hostFolder)) {
      if (c >= 0x80) {
        errno = EINVAL;
        return false;
      }
      narrowFolder.push_back(static_cast<char>(c));
    }
  } else {
    if (!NarrowHostPath(folder, &hostFolder)) return false;
    narrowFolder = folder;
  }
  bool exact = true;
  const std::string hostPrefix = Win32ShiftJisToUtf8(start.c_str(), &exact);
  if (!exact) {
    errno = EINVAL;
    return false;
  }
  static std::atomic<unsigned> s_counter{0};
  // The counter gives calls within the same second different starting numbers, which time and
  // process number alone wouldn't.
  unsigned number = static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 12) ^
                    (s_counter.fetch_add(0x9E37u) * 0x10001u);
  for (int tries = 0; tries < 0x10000; ++tries, ++number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X.TMP", number & 0xFFFFFu);
    const std::string host = hostFolder + "/" + hostPrefix + digits;
    // Created exclusively and closed at once, so the caller receives a name, not an open file, and
    // has to remove the file itself.
    const int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      *path = narrowFolder + "\\" + start + digits;
      return true;
    }
    // Another error, such as a missing folder, would not go away with a new number, so the search
    // ends and open's errno stays for the caller.
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

std::FILE* Win32ReopenFileA(const char* path, const char* mode) {
  int flags = 0;
  if (mode != nullptr && std::strcmp(mode, "rb") == 0) {
    flags = O_RDONLY;
  } else if (mode != nullptr && std::strcmp(mode, "r+b") == 0) {
    flags = O_RDWR;
  } else if (mode != nullptr && std::strcmp(mode, "w+b") == 0) {
    flags = O_RDWR;
  } else {
    errno = EINVAL;
    return nullptr;
  }
  std::string host;
  if (!NarrowHostPath(path, &host)) return nullptr;
  // O_NONBLOCK keeps the open from hanging on a pipe without a partner, which the type check then
  // refuses. Without O_CREAT, a missing file is an error even for "w+b".
  const int fd = open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    errno = EACCES;
    return nullptr;
  }
  // Emptied only once it is known to be the user's own regular file.
  if (mode[0] == 'w' && ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  // The flag served the open alone; the stream gets an ordinary blocking descriptor.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode);
  // On success the stream owns fd and fclose closes it; a failed fdopen leaves that to this
  // function.
  if (file == nullptr) close(fd);
  return file;
}

bool Win32RemoveFileA(const char* path) {
  std::string host;
  if (!NarrowHostPath(path, &host)) return false;
  return unlink(host.c_str()) == 0;
}
