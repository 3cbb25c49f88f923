/*
 * Checks the Win32 file calls against a real scratch folder, working from both sides: files are
 * planted or inspected with host calls and then opened, read, moved or deleted through the Win32
 * names, or the other way round. Failures are checked together with their error code, read
 * straight after the failing call because a later call may overwrite it. The tests cover handles
 * and their lifetime across threads, name matching without regard to case, links, path folding,
 * temporary files, overlapped reads, and the narrow-path functions that report through errno
 * instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32CFile.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

using gwtest::Narrow;

// Gives each test its own scratch folder and points TMPDIR at it, so temporary files made by the
// code under test land there too.
class Win32File : public ::testing::Test {
 protected:
  std::u16string Z(const std::string& name) { return scratch_.Z(name); }

  // Has to be declared first: the two members below are initialised from its path, and it is
  // destroyed after them.
  gwtest::ScratchFolder scratch_{"gw-win32-file"};
  gwtest::ScopedEnvironment tmpdir_{"TMPDIR", scratch_.Path()};
  const std::string root_ = scratch_.Path();
};

}  // namespace

TEST_F(Win32File, CreatesReadsWritesAndSeeksWithCaseInsensitiveNames) {
  HANDLE file = CreateFileW(Z("Data.Bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  EXPECT_EQ(11u, done);
  LONG high = 0;
  EXPECT_EQ(6u, SetFilePointer(file, 6, &high, FILE_BEGIN));
  // Cuts the file at the current position, so the 11 bytes written shrink to the 6 of "hello ".
  EXPECT_TRUE(SetEndOfFile(file));
  // From position 6, moving back 100 would land at -94, which is refused.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(file, -100, nullptr, FILE_CURRENT));
  EXPECT_EQ(ERROR_NEGATIVE_SEEK, GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_EQ(6u, info.nFileSizeLow);
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, info.dwFileAttributes);
  EXPECT_TRUE(CloseHandle(file));

  // Another spelling of the name finds the same file.
  file = CreateFileW(Z("DATA.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ("hello ", std::string(buffer, done));
  // At the end of the file a plain read still succeeds and reports zero bytes; compare the
  // overlapped read past the end further down, which fails.
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(0u, done);
  EXPECT_FALSE(WriteFile(file, "x", 1, &done, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  CloseHandle(file);

  // CREATE_NEW must also collide with a name that differs only in case, or two files would appear
  // where Win32 code expects one.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(Z("data.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("none").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
  // A missing folder on the way gives a different error from a missing file in an existing folder.
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(Z("no/dir/x").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(u"C:\\Windows\\win.ini", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

// A thread remembers the file handles it read through last; a closed handle still
// fails at once, and its descriptor closes with it.
TEST_F(Win32File, AClosedHandleFailsAndLeavesNoDescriptorOpen) {
  std::ofstream(root_ + "/data") << "0123456789";
  auto openDescriptors = [] {
    int count = 0;
    // F_GETFD fails on a number that is not open, so this counts the open descriptors below 4096
    // without disturbing them.
    for (int fd = 0; fd < 4096; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
  };
  const int before = openDescriptors();
  HANDLE file = CreateFileW(Z("data").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char buffer[4] = {};
  DWORD done = 0;
  // Two reads of 4 bytes without an offset record advance the file position, so the buffer ends up
  // with bytes 4 to 7. They also leave this thread remembering the handle when it is closed.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
    EXPECT_EQ(4u, done);
  }
  EXPECT_EQ("4567", std::string(buffer, done));
  EXPECT_TRUE(CloseHandle(file));
  // Remembering the handle must not keep its descriptor alive.
  EXPECT_EQ(before, openDescriptors());
  EXPECT_FALSE(ReadFile(file, buffer, 4, &done, nullptr));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_FALSE(CloseHandle(file));
}

// Positioned reads on other threads while the handle is closed: each read either gets its
// bytes or fails with ERROR_INVALID_HANDLE, none succeeds after one has failed, and the
// descriptor closes once the last read through it ends.
TEST_F(Win32File, ReadsOnOtherThreadsWhileTheHandleCloses) {
  std::string bytes(64 * 1024, '\0');
  // The i / 509 term shifts the pattern as it goes, so it does not simply repeat every 256 bytes
  // and a read from the wrong offset shows up as wrong data.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 509) & 0xFF);
  std::ofstream(root_ + "/data", std::ios::binary) << bytes;
  auto openDescriptors = [] {
    int count = 0;
    for (int fd = 0; fd < 4096; ++fd) count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return count;
  };
  const int before = openDescriptors();
  for (int trial = 0; trial < 20; ++trial) {
    HANDLE file = CreateFileW(Z("data").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    // Holds the readers back until all three exist, so that their reads overlap with the close.
    std::atomic<bool> start{false};
    // Counts outcomes that break the rules; the readers only add to it, and it is checked once
    // they have been joined.
    std::atomic<int> odd{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
      readers.emplace_back([&, t] {
        while (!start) std::this_thread::yield();
        bool failed = false;
        char buffer[700];
        for (int n = 0; n < 300; ++n) {
          // Spreads the reads over the file while leaving room for a whole buffer. For t = 1 and n
          // = 10 it is (79190 + 3307) % 64836 = 17661, and the largest possible start still ends
          // inside the file.
          const size_t at = static_cast<size_t>(n * 7919 + t * 3307) % (bytes.size() - sizeof(buffer));
          // Each read carries its own offset, so the threads do not depend on the file position
          // they share.
          OVERLAPPED where = {};
          where.Offset = static_cast<DWORD>(at);
          DWORD done = 0;
          if (ReadFile(file, buffer, sizeof(buffer), &done, &where)) {
            // Success after a failure counts as odd as well: once a thread has seen the handle
            // closed, it must stay closed for that thread.
            if (failed || done != sizeof(buffer) || std::string(buffer, done) != bytes.substr(at, done)) ++odd;
          } else {
            if (GetLastError() != ERROR_INVALID_HANDLE) ++odd;
            failed = true;
          }
        }
      });
    }
    start = true;
    std::this_thread::yield();
    EXPECT_TRUE(CloseHandle(file));
    // Join before counting descriptors, since a read still under way may hold the descriptor open
    // after CloseHandle returns.
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(0, odd) << "trial " << trial;
    EXPECT_EQ(before, openDescriptors()) << "trial " << trial;
  }
}

// A privileged user can write to a 0444 file on the host, so the refusal has to come from the
// file's mode and not from the host's own open failing.
TEST_F(Win32File, ReadOnlyFilesRefuseWritingWhoeverAsks) {
  std::ofstream(root_ + "/ro.txt") << "x";
  chmod((root_ + "/ro.txt").c_str(), 0444);
  EXPECT_EQ(INVALID_HANDLE_VALUE,
            CreateFileW(Z("ro.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_FALSE(DeleteFileW(Z("ro.txt").c_str()));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  // Asking for no access at all is enough to query attributes, even on a file that refuses
  // writing.
  HANDLE file = CreateFileW(Z("ro.txt").c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_EQ(FILE_ATTRIBUTE_READONLY, info.dwFileAttributes);
  CloseHandle(file);
}

// Opening judges a symbolic link by what it points to, as opening a plain entry judges
// the entry: a link to a folder is a folder, a link to a read-only file refuses writing,
// a link to nothing is a missing file; a plain file opens at once under its exact name.
TEST_F(Win32File, OpeningJudgesLinksByTheirTargets) {
  ASSERT_TRUE(CreateDirectoryW(Z("folder").c_str(), nullptr));
  std::ofstream(root_ + "/ro.txt") << "x";
  chmod((root_ + "/ro.txt").c_str(), 0444);
  std::ofstream(root_ + "/plain.txt") << "plain";
  ASSERT_EQ(0, symlink((root_ + "/folder").c_str(), (root_ + "/to-folder").c_str()));
  ASSERT_EQ(0, symlink((root_ + "/ro.txt").c_str(), (root_ + "/to-ro").c_str()));
  ASSERT_EQ(0, symlink((root_ + "/nothing").c_str(), (root_ + "/to-nothing").c_str()));

  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, and the link must be treated
  // like the folder it leads to.
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("to-folder").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  HANDLE folder = CreateFileW(Z("to-folder").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, folder);
  CloseHandle(folder);

  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("to-ro").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("to-nothing").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("plain.txt").c_str(), GENERIC_READ, 0, nullptr, CREATE_NEW, 0, nullptr));
  EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());
  HANDLE plain = CreateFileW(Z("plain.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, plain);
  // OPEN_ALWAYS succeeds here but still sets the last error, which is how a caller learns that the
  // file was already there.
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  char text[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(plain, text, sizeof text, &got, nullptr));
  EXPECT_EQ(5u, got);
  EXPECT_STREQ("plain", text);
  CloseHandle(plain);
}

// A name that exists as spelled opens as spelled, even beside another spelling of it; a
// spelling that exists nowhere, in a folder or a file's name, finds the other spelling.
TEST_F(Win32File, TheExactNameWinsAndOtherSpellingsFindTheirMatch) {
  ASSERT_TRUE(CreateDirectoryW(Z("Dir").c_str(), nullptr));
  std::ofstream(root_ + "/Dir/Name.txt") << "upper";
  // Needs a host file system that tells case apart; otherwise this would overwrite Name.txt
  // instead of making a second file.
  std::ofstream(root_ + "/Dir/name.txt") << "lower";
  std::ofstream(root_ + "/Dir/only.txt") << "only";
  // Folds the outcome into one string, either the file's text or "error" and its number, so that
  // success and failure can be compared in the same way.
  const auto contents = [&](const std::string& name) {
    HANDLE file = CreateFileW(Z(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string("error ") + std::to_string(GetLastError());
    char text[16] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, text, sizeof text, &got, nullptr);
    CloseHandle(file);
    return read ? std::string(text, got) : std::string("read failed");
  };
  // Each part of the path is matched on its own: in dir/name.txt the folder is found under another
  // spelling, while the file name inside it still matches exactly.
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"Dir/Name.txt", "upper"}, {"Dir/name.txt", "lower"}, {"dir/name.txt", "lower"},
      {"DIR/Name.txt", "upper"}, {"dir/ONLY.TXT", "only"},  {"Dir/./only.txt", "only"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, contents(c.name)) << c.name;
  // NAME.TXT matches neither file exactly and both without case, so either one is a correct
  // answer.
  const std::string either = contents("Dir/NAME.TXT");
  EXPECT_TRUE(either == "upper" || either == "lower") << either;
  EXPECT_EQ("error " + std::to_string(ERROR_FILE_NOT_FOUND), contents("dir/other.txt"));
  EXPECT_EQ("error " + std::to_string(ERROR_PATH_NOT_FOUND), contents("other/name.txt"));

  // A folder opened for reading is a folder's handle, which reads nothing.
  HANDLE folder = CreateFileW(Z("dir").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, folder);
  char text[4];
  // Starts at 1 so the check below can tell that the failed read reset the count to 0.
  DWORD got = 1;
  EXPECT_FALSE(ReadFile(folder, text, sizeof text, &got, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_EQ(0u, got);
  CloseHandle(folder);
  // Repeats the check with the exact spelling, because a name found at once and a name found by
  // searching must both give a folder's handle.
  folder = CreateFileW(Z("Dir").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, folder);
  EXPECT_FALSE(ReadFile(folder, text, sizeof text, &got, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  CloseHandle(folder);
}

TEST_F(Win32File, FoldersFindAndMove) {
  EXPECT_TRUE(CreateDirectoryW(Z("dir").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(Z("dir").c_str(), nullptr));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFileW(Z("dir").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  std::ofstream(root_ + "/dir/b.txt") << "b";
  std::ofstream(root_ + "/dir/A.txt") << "a";
  std::ofstream(root_ + "/dir/c.bin") << "c";
  WIN32_FIND_DATAW data;
  // The pattern *.* takes in every name, the dot entries included. The expected order ignores
  // case: by byte value A.txt would also come first, but the files were made with b.txt before it.
  HANDLE find = FindFirstFileW(Z("dir/*.*").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  std::string names = Narrow(data.cFileName);
  while (FindNextFileW(find, &data)) names += "," + Narrow(data.cFileName);
  EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
  EXPECT_EQ(".,..,A.txt,b.txt,c.bin", names);
  EXPECT_TRUE(FindClose(find));
  find = FindFirstFileW(Z("dir/*.TXT").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  EXPECT_EQ("A.txt", Narrow(data.cFileName));
  FindClose(find);

  EXPECT_FALSE(RemoveDirectoryW(Z("dir").c_str()));
  EXPECT_EQ(ERROR_DIR_NOT_EMPTY, GetLastError());
  // The target B.TXT clashes with the existing b.txt, while the source a.txt finds A.txt.
  EXPECT_FALSE(MoveFileW(Z("dir/a.txt").c_str(), Z("dir/B.TXT").c_str()));
  EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
  EXPECT_TRUE(MoveFileW(Z("dir/a.txt").c_str(), Z("dir/d.txt").c_str()));
  // The folder can be removed only once it is empty, so the three remaining files go first, among
  // them the renamed d.txt.
  for (const char* name : {"dir/b.txt", "dir/c.bin", "dir/d.txt"}) EXPECT_TRUE(DeleteFileW(Z(name).c_str())) << name;
  EXPECT_TRUE(RemoveDirectoryW(Z("dir").c_str()));
}

TEST_F(Win32File, FullPathsOfRootedRelativeAndRefusedForms) {
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  std::string here = std::string("Z:") + cwd;
  for (char& c : here) {
    if (c == '/') c = '\\';
  }
  // The root "Z:\" is three characters long and keeps its backslash; longer paths must not end in
  // one.
  if (here.size() > 3 && here.back() == '\\') here.pop_back();
  // The lower bound of 3 keeps the root's backslash: "Z:\work" has its last one at index 2 and
  // gives "Z:\", while "Z:\a\b" gives "Z:\a".
  const std::string parent = here.size() > 3 ? here.substr(0, std::max<size_t>(3, here.rfind('\\'))) : here;
  // At the root the separator is already there, so adding another would double it.
  const std::string join = here.size() > 3 ? here + "\\" : here;
  // One row per form of path. The expected error is checked only for refused rows; for the others
  // the returned length must match the text without its terminator.
  struct Case {
    const char16_t* path;
    std::string full;  // empty: refused
    DWORD error;
  } const cases[] = {
      {u"Z:\\a\\b\\", "Z:\\a\\b\\", 0},
      {u"z:/a//b/./c", "Z:\\a\\b\\c", 0},
      {u"\\a\\..\\..\\", "Z:\\", 0},
      {u"Z:\\", "Z:\\", 0},
      {u"/x/..", "Z:\\", 0},
      {u"Z:", here, 0},
      {u".", here, 0},
      {u"a\\..\\b", join + "b", 0},
      {u"Z:b/c/", join + "b\\c\\", 0},
      {u"..", parent, 0},
      {u"Z:\\a:b", "", ERROR_INVALID_NAME},
      {u"C:\\x", "", ERROR_PATH_NOT_FOUND},
      {u"//server/share", "", ERROR_INVALID_NAME},
      {u"", "", ERROR_INVALID_NAME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    char16_t buffer[MAX_PATH] = {};
    SetLastError(0);
    const DWORD n = GetFullPathNameW(c.path, MAX_PATH, buffer, nullptr);
    if (c.full.empty()) {
      EXPECT_EQ(0u, n);
      EXPECT_EQ(c.error, GetLastError());
    } else {
      EXPECT_EQ(c.full, Narrow(buffer));
      EXPECT_EQ(c.full.size(), n);
    }
  }
}

TEST_F(Win32File, FullPathsFoldDotsAndNeverClimbAboveTheRoot) {
  char16_t buffer[MAX_PATH];
  char16_t* name = nullptr;
  // The first two ".." steps remove b and a, and the third has nothing left to remove and stays at
  // the root. That leaves "Z:\c\d.txt", 10 characters, and name points at the part after the last
  // separator.
  const DWORD n = GetFullPathNameW(u"Z:\\a\\.\\b\\..\\..\\..\\c/d.txt", MAX_PATH, buffer, &name);
  EXPECT_EQ("Z:\\c\\d.txt", Narrow(buffer));
  EXPECT_EQ(10u, n);
  ASSERT_NE(nullptr, name);
  EXPECT_EQ("d.txt", Narrow(name));
  // With a buffer that is too small, the result is the size needed, terminator included: 10 + 1.
  EXPECT_EQ(11u, GetFullPathNameW(u"Z:\\c\\d.txt", 5, buffer, nullptr));
  EXPECT_EQ(0u, GetFullPathNameW(u"\\\\server\\share", MAX_PATH, buffer, nullptr));
  EXPECT_EQ(DRIVE_FIXED, GetDriveTypeW(u"Z:"));
  EXPECT_EQ(DRIVE_NO_ROOT_DIR, GetDriveTypeW(u"C:"));
  DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
  EXPECT_TRUE(GetDiskFreeSpaceW(u"Z:\\", &sectors, &bytes, &freeClusters, &total));
  EXPECT_EQ(512u, bytes);
  char16_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  ASSERT_GT(length, 2u);
  EXPECT_EQ("Z:\\", Narrow(module).substr(0, 3));
}

TEST_F(Win32File, TemporaryFilesAreExclusiveAndNeverFollowLinks) {
  char16_t folder[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  ASSERT_GT(n, 0u);
  const std::string posixFolder = root_ + "/gloamward-" + std::to_string(getuid());
  struct stat st;
  ASSERT_EQ(0, lstat(posixFolder.c_str(), &st));
  // The mask takes in the set-id and sticky bits as well, so the mode must be exactly 0700.
  EXPECT_EQ(0700u, st.st_mode & 07777);
  // A link planted under the name the next temporary file would take is not followed.
  char16_t name[MAX_PATH];
  const UINT unique = GetTempFileNameW(folder, u"TL2", 0, name);
  ASSERT_NE(0u, unique);
  char16_t next[MAX_PATH];
  // A number other than zero only composes the name and makes no file, which leaves the name free
  // for the link planted below. The mask wraps the number at 16 bits.
  ASSERT_EQ((unique + 1) & 0xFFFF, GetTempFileNameW(folder, u"TL2", (unique + 1) & 0xFFFF, next));
  // Drops the "Z:" in front; with the slashes turned, the rest is the host path.
  std::string nextPosix = Narrow(next).substr(2);
  for (char& c : nextPosix) {
    if (c == '\\') c = '/';
  }
  ASSERT_EQ(0, symlink((root_ + "/target").c_str(), nextPosix.c_str()));
  char16_t made[MAX_PATH];
  ASSERT_NE(0u, GetTempFileNameW(folder, u"TL2", 0, made));
  EXPECT_NE(Narrow(next), Narrow(made));
  EXPECT_NE(0, lstat((root_ + "/target").c_str(), &st));  // nothing created through the link
  // A folder that is a link is refused.
  rmdir(posixFolder.c_str());
  (void)!system(("rm -rf '" + posixFolder + "'").c_str());
  // The link leads to a real folder of the same user with mode 0700, so being a link is the only
  // thing left to refuse it for.
  mkdir((root_ + "/other").c_str(), 0700);
  ASSERT_EQ(0, symlink((root_ + "/other").c_str(), posixFolder.c_str()));
  EXPECT_EQ(0u, GetTempPathW(MAX_PATH, folder));
}

TEST_F(Win32File, OverlappedTransfers) {
  std::ofstream(root_ + "/o.bin") << std::string(1024, 'q');
  // Buffered overlapped handles complete at once at the record's offset.
  HANDLE file = CreateFileW(Z("o.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  char buffer[16];
  OVERLAPPED overlapped = {};
  // The file has 1024 bytes, so a 16-byte read from 1020 gets the last 4.
  overlapped.Offset = 1020;
  DWORD done = 0;
  EXPECT_TRUE(ReadFile(file, buffer, 16, &done, &overlapped));
  EXPECT_EQ(4u, done);
  overlapped.Offset = 2000;
  EXPECT_FALSE(ReadFile(file, buffer, 16, &done, &overlapped));
  EXPECT_EQ(ERROR_HANDLE_EOF, GetLastError());
  CloseHandle(file);
  // Unbuffered ones report pending and show the result at the first poll.
  file = CreateFileW(Z("o.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // Unbuffered reads need the buffer, offset and length to be multiples of the sector size.
  alignas(512) static char sector[512];
  overlapped = OVERLAPPED{};
  overlapped.Offset = 512;
  // FALSE with ERROR_IO_PENDING means the read was accepted, not that it failed; the byte count
  // comes from GetOverlappedResult.
  EXPECT_FALSE(ReadFile(file, sector, 512, &done, &overlapped));
  EXPECT_EQ(ERROR_IO_PENDING, GetLastError());
  EXPECT_TRUE(GetOverlappedResult(file, &overlapped, &done, FALSE));
  EXPECT_EQ(512u, done);
  EXPECT_EQ('q', sector[511]);
  // 100 bytes is not a whole number of 512-byte sectors.
  EXPECT_FALSE(ReadFile(file, sector, 100, &done, &overlapped));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  CloseHandle(file);
}

TEST_F(Win32File, NarrowShiftJisPathsOpenThroughTheCLibrary) {
  // "テスト.bin" on the host, named in code page 932 and another case.
  std::ofstream(root_ + "/\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.bin") << "abc";
  const std::string folder = Narrow(Z("").c_str());
  // The second bytes 0x65, 0x58 and 0x67 are also the ASCII letters e, X and g. The name must be
  // decoded before case is ignored, or changing the case of single bytes would turn it into other
  // characters.
  std::FILE* file = Win32OpenFileA((folder + "\\\x83\x65\x83\x58\x83\x67.BIN").c_str(), "r+b");
  ASSERT_NE(nullptr, file);
  // One byte longer than the contents and zeroed, so the text stays terminated although the read
  // asks for 4.
  char buffer[4] = {};
  EXPECT_EQ(3u, std::fread(buffer, 1, 4, file));
  EXPECT_EQ("abc", std::string(buffer));
  std::fclose(file);

  file = Win32OpenFileA((folder + "/made.bin").c_str(), "w+b");
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  struct stat st;
  EXPECT_EQ(0, stat((root_ + "/made.bin").c_str(), &st));

  struct Refusal {
    std::string path;
    const char* mode;
    int error;
  };
  std::ofstream(root_ + "/ro.bin") << "x";
  chmod((root_ + "/ro.bin").c_str(), 0444);
  const Refusal refusals[] = {
      {folder + "\\none.bin", "r+b", ENOENT},
      {folder + "\\ro.bin", "r+b", EACCES},
      {"C:\\Windows\\win.ini", "rb", EINVAL},
      {folder + "\\\x83", "rb", EINVAL},  // a lead byte without its trail byte
      {"", "rb", EINVAL},
  };
  for (const Refusal& r : refusals) {
    // A successful call need not clear errno, so it is reset before each attempt.
    errno = 0;
    EXPECT_EQ(nullptr, Win32OpenFileA(r.path.c_str(), r.mode)) << r.path;
    EXPECT_EQ(r.error, errno) << r.path;
  }
  // The same read-only file opens when the mode does not ask for writing.
  file = Win32OpenFileA((folder + "\\ro.bin").c_str(), "rb");
  ASSERT_NE(nullptr, file);
  std::fclose(file);
}

TEST_F(Win32File, NarrowTemporaryFilesAreMadeExclusivelyAndReopenedWithoutLinks) {
  // Made in the per-user temporary folder when no folder is given, mode 0600, empty.
  std::string made;
  ASSERT_TRUE(Win32CreateTempFileA(nullptr, "lb", &made));
  const std::string folder = root_ + "/gloamward-" + std::to_string(getuid());
  std::string posix = made.substr(2);
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  // The three extra characters are the separator and the prefix "lb".
  EXPECT_EQ(folder + "/lb", posix.substr(0, folder.size() + 3));
  struct stat st;
  ASSERT_EQ(0, lstat(posix.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 07777);
  EXPECT_EQ(0, st.st_size);
  // A second name is another file; a given folder is used as given.
  std::string second;
  ASSERT_TRUE(Win32CreateTempFileA(made.substr(0, made.rfind('\\')).c_str(), "lb", &second));
  EXPECT_NE(made, second);
  std::string inScratch;
  ASSERT_TRUE(Win32CreateTempFileA(Narrow(Z("").c_str()).c_str(), "q", &inScratch));
  EXPECT_EQ(0, access((root_ + "/" + inScratch.substr(inScratch.rfind('\\') + 1)).c_str(), F_OK));
  errno = 0;
  // A separator in the prefix could lead the new file into another folder, so it is refused.
  EXPECT_FALSE(Win32CreateTempFileA(nullptr, "a/b", &second));
  EXPECT_EQ(EINVAL, errno);

  // Reopening writes and empties the file; a link in its place is refused.
  std::FILE* file = Win32ReopenFileA(made.c_str(), "w+b");
  ASSERT_NE(nullptr, file);
  std::fputs("abc", file);
  std::fclose(file);
  // Unlike "w+b", this mode keeps the contents, so the text written before is still there to read.
  file = Win32ReopenFileA(made.c_str(), "r+b");
  ASSERT_NE(nullptr, file);
  char text[4] = {};
  EXPECT_EQ(3u, std::fread(text, 1, 3, file));
  EXPECT_STREQ("abc", text);
  std::fclose(file);
  EXPECT_EQ(nullptr, Win32ReopenFileA(made.c_str(), "ab"));
  std::ofstream(root_ + "/victim") << "keep";
  // The real file has to go first, so that a link can take over exactly the name that made still
  // holds.
  ASSERT_TRUE(Win32RemoveFileA(made.c_str()));
  EXPECT_NE(0, lstat(posix.c_str(), &st));
  ASSERT_EQ(0, symlink((root_ + "/victim").c_str(), posix.c_str()));
  // Following the link with "w+b" would empty the victim, so its unchanged text shows that the
  // refusal came before any truncation.
  EXPECT_EQ(nullptr, Win32ReopenFileA(made.c_str(), "w+b"));
  EXPECT_EQ("keep", gwtest::ReadFile(root_ + "/victim"));
  // Removing the link removes the link only.
  EXPECT_TRUE(Win32RemoveFileA(made.c_str()));
  EXPECT_EQ("keep", gwtest::ReadFile(root_ + "/victim"));
  // The link is gone by now, so removing the same name again must report failure.
  EXPECT_FALSE(Win32RemoveFileA(made.c_str()));
}
