/*
 * Covers the file operations needed to save data by writing a temporary file and moving it over
 * the old one, along with making nested folders and asking for free space. Results are
 * cross-checked on the host side with stat and statvfs, so a call that only reports success is
 * caught.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <string>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

// Names go to the calls under test in their Win32 form and to the host checks through
// scratch_.Path, both for the same folder.
class Win32FileReplace : public ::testing::Test {
 protected:
  std::u16string Z(const std::string& name) { return scratch_.Z(name); }
  gwtest::ScratchFolder scratch_{"gw-win32-replace"};
};

TEST_F(Win32FileReplace, AReplacingMoveSwapsTheFileInOneStepAndRefusesFolders) {
  gwtest::WriteFile(scratch_.Path("old.bin"), "old");
  HANDLE file = CreateFileW(Z("new.tmp").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "newer", 5, &done, nullptr));
  // Flushing before the move puts the new contents on disk before the name starts to point at
  // them.
  EXPECT_TRUE(FlushFileBuffers(file));
  CloseHandle(file);
  EXPECT_FALSE(FlushFileBuffers(file));
  // Without the flag an existing name is not replaced.
  EXPECT_FALSE(MoveFileExW(Z("new.tmp").c_str(), Z("old.bin").c_str(), 0));
  EXPECT_EQ("old", gwtest::ReadFile(scratch_.Path("old.bin")));
  // The target is spelled OLD.bin, yet old.bin must be the file replaced, not joined by a second
  // one.
  EXPECT_TRUE(MoveFileExW(Z("new.tmp").c_str(), Z("OLD.bin").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ("newer", gwtest::ReadFile(scratch_.Path("old.bin")));
  struct stat st;
  EXPECT_NE(0, stat(scratch_.Path("new.tmp").c_str(), &st));
  // A folder is neither replaced nor moved over a file.
  ASSERT_TRUE(CreateDirectoryW(Z("dir").c_str(), nullptr));
  gwtest::WriteFile(scratch_.Path("x.bin"), "x");
  EXPECT_FALSE(MoveFileExW(Z("x.bin").c_str(), Z("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
  EXPECT_FALSE(MoveFileExW(Z("dir").c_str(), Z("x.bin").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(MoveFileExW(Z("missing").c_str(), Z("x.bin").c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(Win32FileReplace, FolderLevelsAreMadePrivateAndMixedSeparatorsFold) {
  // The path mixes both slashes, doubles one and ends with one, yet must give just the three
  // levels a, a/b and a/b/c.
  const std::u16string path = Z("a") + u"/b\\\\c/";
  EXPECT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, path.c_str(), nullptr));
  for (const char* level : {"a", "a/b", "a/b/c"}) {
    struct stat st;
    ASSERT_EQ(0, stat(scratch_.Path(level).c_str(), &st)) << level;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777) << level;
  }
  EXPECT_EQ(ERROR_ALREADY_EXISTS, SHCreateDirectoryExW(nullptr, Z("a\\b\\c").c_str(), nullptr));
  gwtest::WriteFile(scratch_.Path("file"), "f");
  // A plain file stands where a folder level is needed, so nothing can be made beneath it.
  EXPECT_EQ(ERROR_PATH_NOT_FOUND, SHCreateDirectoryExW(nullptr, Z("file\\sub").c_str(), nullptr));
  EXPECT_EQ(ERROR_INVALID_NAME, SHCreateDirectoryExW(nullptr, u"", nullptr));
}

TEST_F(Win32FileReplace, FreeSpaceIsTheNamedFoldersVolume) {
  ULARGE_INTEGER free{0}, total{0}, totalFree{0};
  ASSERT_TRUE(GetDiskFreeSpaceExW(Z("").c_str(), &free, &total, &totalFree));
  struct statvfs vfs;
  ASSERT_EQ(0, statvfs(scratch_.Path().c_str(), &vfs));
  EXPECT_EQ(static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize, total.QuadPart);
  // The first figure is what the caller may use; it can be smaller than the volume's free space
  // when blocks are reserved.
  EXPECT_LE(free.QuadPart, totalFree.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(Z("missing\\deeper").c_str(), &free, nullptr, nullptr));
}

}  // namespace
