/*
 * Runs the profile calls against a real Game.ini in a scratch folder, then the shell folder lookup
 * against changed environment variables. The profile tests write raw bytes, read or replace a
 * section through the Win32 calls, and compare the numbers or the exact bytes left on disk. The
 * folder tests check the returned drive-form path, then look at the disk through std::filesystem,
 * so a mistake the layer makes the same way in both directions still shows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Profile.h"
#include "Platform/Win32/Win32Shell.h"
#include "Platform/Win32/Win32Sync.h"

namespace profile_test {

class Win32ProfileFile : public ::testing::Test {
 protected:
  std::string Read() { return gwtest::ReadFile(path_); }
  void Write(const std::string& bytes) { gwtest::WriteFile(path_, bytes); }
  // The default of -7 tells a missing key from one whose text reads as 0. The call returns an
  // unsigned number, so the cast lets negative values compare as written.
  int Get(const char16_t* section, const char16_t* key, int fallback = -7) {
    return static_cast<int>(GetPrivateProfileIntW(section, key, fallback, file_.c_str()));
  }
  // A section block is a run of null-terminated lines closed by one more null. Callers pass each
  // line with its own null, and c_str() adds the closing one.
  BOOL Put(const char16_t* section, const std::u16string& block) {
    return WritePrivateProfileSectionW(section, block.c_str(), file_.c_str());
  }

  // Must stay the first member: path_ and file_ are initialised from it, and members are built in
  // declaration order.
  gwtest::ScratchFolder scratch_{"gw-win32-profile"};
  std::string path_ = scratch_.Path("Game.ini");
  std::u16string file_ = scratch_.Z("Game.ini");
};

TEST_F(Win32ProfileFile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Get(u"A", u"x", 5), 5);
  Write("[A]\r\nx=1\r\n");
  // Each lookup has its own default, 5, 6 or 7, so a result left over from another lookup cannot
  // pass.
  EXPECT_EQ(Get(u"B", u"x", 6), 6);
  EXPECT_EQ(Get(u"A", u"y", 7), 7);
}

TEST_F(Win32ProfileFile, NamesMatchIgnoringCaseAndSpaces) {
  // Both sections hold a "left" key, so 3 and 65 show that a lookup stays inside its section. The
  // lines end in a bare LF, which must read as well as CRLF.
  Write("; comment\n[ Display ]\n  Width = 1280 \nLeft=3\n[Keys]\nleft = 65\n");
  EXPECT_EQ(Get(u"display", u"WIDTH"), 1280);
  EXPECT_EQ(Get(u"DISPLAY", u"left"), 3);
  EXPECT_EQ(Get(u"keys", u"Left"), 65);
}

TEST_F(Win32ProfileFile, ValuesReadAsIntegers) {
  struct Case {
    const char* value;
    int expected;
  };
  // Digits are read up to the first character that does not fit, so "12abc" gives 12. A key that
  // is present but has no number gives 0, not the default -7. 4294967295 is 0xFFFFFFFF, which is
  // -1 as a 32-bit int.
  const Case cases[] = {{"42", 42},           {"-5", -5},     {"+9", 9},   {"0x40057", 0x40057},
                        {"0X1f", 31},         {"12abc", 12},  {"abc", 0},  {"", 0},
                        {"4294967295", -1}, {"1048576", 1048576}};
  for (const Case& c : cases) {
    Write(std::string("[S]\nk = ") + c.value + "\n");
    EXPECT_EQ(Get(u"S", u"k"), c.expected) << c.value;
  }
}

TEST_F(Win32ProfileFile, SectionWriteCreatesReplacesAndKeepsOtherSections) {
  // The explicit length keeps the nulls inside the literal, where the plain constructor would stop
  // at the first. "Forward = 87" and its null take 13 characters, "Left = 65" and its null take
  // 10, together 23.
  ASSERT_TRUE(Put(u"Move", std::u16string(u"Forward = 87\0Left = 65\0", 23)));
  EXPECT_EQ(Read(), "[Move]\r\nForward = 87\r\nLeft = 65\r\n");
  Write("[Other]\r\nkeep=1\r\n[move]\r\nForward = 1\r\nExtra = 2\r\n[Tail]\r\nz=3\r\n");
  ASSERT_TRUE(Put(u"Move", std::u16string(u"Forward = 87\0", 13)));
  // The section is replaced as a whole, so Extra disappears, while its place in the file and the
  // header's old spelling "[move]" stay.
  EXPECT_EQ(Read(), "[Other]\r\nkeep=1\r\n[move]\r\nForward = 87\r\n[Tail]\r\nz=3\r\n");
  ASSERT_TRUE(Put(u"New", std::u16string(u"a = 1\0", 6)));
  EXPECT_EQ(Get(u"New", u"a"), 1);
  EXPECT_EQ(Get(u"Other", u"keep"), 1);
  EXPECT_EQ(Get(u"Move", u"Extra", 99), 99);
}

TEST_F(Win32ProfileFile, Utf16FilesAreReadAndStayUtf16) {
  const std::u16string text = u"[S]\r\nk = 12\r\n";
  std::string bytes = "\xFF\xFE";
  // Each unit is stored low byte first, to match the FF FE mark: 'k' becomes 6B 00.
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  Write(bytes);
  EXPECT_EQ(Get(u"s", u"K"), 12);
  ASSERT_TRUE(Put(u"T", std::u16string(u"m = 3\0", 6)));
  const std::string out = Read();
  ASSERT_GE(out.size(), 2u);
  // Adding a section must not change the encoding: the mark is still there, and both the old and
  // the new section can be read.
  EXPECT_EQ(out.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Get(u"S", u"k"), 12);
  EXPECT_EQ(Get(u"T", u"m"), 3);
}

// Files that start with more than one byte-order mark (a tool added its own before
// the one there): the first line is still the first section's header, and a section
// written back keeps every other section and value.
TEST_F(Win32ProfileFile, RepeatedByteOrderMarksAreAllSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string utf16[] = {"\xFF\xFE\xFF\xFE", "\xFF\xFE\xFF\xFE\xFF\xFE"};
  auto wide = [](const std::string& mark, const std::u16string& text) {
    std::string bytes = mark;
    for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return bytes;
  };
  const std::string files[] = {
      bom + bom + "[Move]\r\nLeft = 1\r\n[Other]\r\nkeep = 2\r\n",
      bom + bom + bom + "[Move]\r\nLeft = 1\r\n[Other]\r\nkeep = 2\r\n",
      wide(utf16[0], u"[Move]\r\nLeft = 1\r\n[Other]\r\nkeep = 2\r\n"),
      wide(utf16[1], u"[Move]\r\nLeft = 1\r\n[Other]\r\nkeep = 2\r\n"),
  };
  for (const std::string& bytes : files) {
    Write(bytes);
    EXPECT_EQ(Get(u"Move", u"Left"), 1);
    ASSERT_TRUE(Put(u"Move", std::u16string(u"Left = 65\0", 10)));
    EXPECT_EQ(Get(u"Move", u"Left"), 65);
    EXPECT_EQ(Get(u"Other", u"keep"), 2);
    const std::string out = Read();
    // No UTF-8 mark may remain even at the very start, so writing back a UTF-8 file drops all of
    // its marks.
    EXPECT_EQ(std::string::npos, out.find("\xEF\xBB\xBF")) << "a mark stayed inside the text";
  }
}

// A file that is not profile text reads as absent and is replaced whole by the next
// write; nothing of it is kept and no temporary file stays behind.
TEST_F(Win32ProfileFile, UnreadableFilesReadAsDefaultsAndAreRewrittenWhole) {
  // Three of these hold a readable k=5 before the damage, so the default 8 below proves that
  // nothing is salvaged. The first needs its length, 8 text bytes plus 3, because of the null
  // inside it. In the second, C3 opens a two-byte sequence that 28 cannot continue. The last
  // exceeds the limit by its 8 leading bytes.
  const std::string damaged[] = {
      std::string("[S]\nk=5\n\0\x01\x02", 11),        // binary
      std::string("[S]\nk=5\n\xC3\x28"),              // broken UTF-8
      "\xFF\xFE[",                                    // odd UTF-16
      "[S]\nk=5\n" + std::string(kWin32ProfileMaxBytes, ' '),  // oversized
  };
  for (const std::string& bytes : damaged) {
    Write(bytes);
    EXPECT_EQ(Get(u"S", u"k", 8), 8);
    ASSERT_TRUE(Put(u"S", std::u16string(u"k = 1\0", 6)));
    EXPECT_EQ(Read(), "[S]\r\nk = 1\r\n");
  }
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(scratch_.Path())) entries += e.is_regular_file();
  // Only Game.ini may remain; a leftover temporary file would make this 2.
  EXPECT_EQ(entries, 1);
}

TEST_F(Win32ProfileFile, WriteFailuresLeaveTheFileAsItWas) {
  // The folder "missing" does not exist, and the write fails instead of creating it.
  EXPECT_FALSE(WritePrivateProfileSectionW(u"S", u"k = 1\0", scratch_.Z("missing/Game.ini").c_str()));
  Write("[S]\nk=5\n");
  // A file that cannot be opened differs from a damaged one: the write must fail rather than
  // replace contents it could not read.
  chmod(path_.c_str(), 0);
  if (Get(u"S", u"k", 8) == 8) {  // not when the tests run with the rights to read it anyway
    EXPECT_FALSE(Put(u"S", std::u16string(u"k = 1\0", 6)));
    // The mode has to be restored before Read() can see the bytes; the later chmod covers the run
    // that skips this block.
    chmod(path_.c_str(), 0600);
    EXPECT_EQ(Read(), "[S]\nk=5\n");
  }
  chmod(path_.c_str(), 0600);
  EXPECT_FALSE(WritePrivateProfileSectionW(nullptr, u"", file_.c_str()));
}

TEST(Win32ShellFolders, ComeFromTheEnvironmentInDriveForm) {
  gwtest::ScratchFolder scratch("gw-win32-shell");
  gwtest::ScopedEnvironment docs("XDG_DOCUMENTS_DIR", scratch.Path("docs"));
  // The trailing slash must not show up in the returned path.
  gwtest::ScopedEnvironment data("XDG_DATA_HOME", scratch.Path("data") + "/");
  gwtest::ScopedEnvironment home("HOME", scratch.Path("home"));
  char16_t path[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), scratch.Z("docs"));
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::u16string(path), scratch.Z("data"));
  EXPECT_FALSE(std::filesystem::exists(scratch.Path("data")));  // no creation unless asked
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x26, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);

  // A relative or empty variable counts as unset, so both folders fall back to places under HOME.
  gwtest::ScopedEnvironment relative("XDG_DATA_HOME", "relative/data");
  gwtest::ScopedEnvironment noDocs("XDG_DOCUMENTS_DIR", "");
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), scratch.Z("home/.local/share"));
  // Nothing has made "home" before this, so the create flag has to make every missing level of the
  // path.
  EXPECT_TRUE(std::filesystem::is_directory(scratch.Path("home/.local/share")));
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), scratch.Z("home/Documents"));

  gwtest::ScopedEnvironment noHome("HOME", "");
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);
  // The buffer still held the Documents path from the call before; a failure must clear it.
  EXPECT_EQ(path[0], 0);
}

// A folder whose name is not UTF-8 (a Latin-1 documents folder, a Latin-1 home): what is
// made under it is made in that very folder, never in a sibling of a name it does not have,
// and it is found again by the layer's calls.
TEST(Win32ShellFolders, AFolderNameThatIsNotUtf8ReachesTheFileSystemUnchanged) {
  gwtest::ScratchFolder scratch("gw-win32-latin1");
  // E9 on its own is a Latin-1 letter but not valid UTF-8. The two cases use different home names
  // because they share one scratch folder, where a second mkdir of the same name would fail.
  const struct {
    const char* name;
    const char* documents;  // XDG_DOCUMENTS_DIR under the scratch folder, or "" for HOME's
    const char* home;
    const char* made;       // the documents folder's bytes under the scratch folder
  } cases[] = {{"documents folder", "Documents\xE9", "home", "Documents\xE9"},
               {"home folder", "", "hom\xE9", "hom\xE9/Documents"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, ::mkdir(scratch.Path(c.home).c_str(), 0700));
    gwtest::ScopedEnvironment home("HOME", scratch.Path(c.home));
    gwtest::ScopedEnvironment docs("XDG_DOCUMENTS_DIR", c.documents[0] ? scratch.Path(c.documents) : "");
    char16_t path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    // The expected path is built from the raw bytes, not from the returned UTF-16 path, so a
    // changed name cannot pass unnoticed.
    const std::string documents = scratch.Path(c.made);
    EXPECT_TRUE(std::filesystem::is_directory(documents));
    const std::u16string folder = std::u16string(path) + u"\\OSTR";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
    EXPECT_TRUE(std::filesystem::is_directory(documents + "/OSTR"));
    const std::u16string file = folder + u"\\GLOAM0005.sl2";
    // CREATE_NEW fails if the file exists, and a share mode of 0 asks for sole use, so this handle
    // is closed before the file is opened again.
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD put = 0;
    EXPECT_TRUE(WriteFile(h, "save", 4, &put, nullptr));
    CloseHandle(h);
    EXPECT_EQ(std::filesystem::file_size(documents + "/OSTR/GLOAM0005.sl2"), 4u);
    // Found again: opened and read back, and by a search of the folder above it.
    h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    char got[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, got, sizeof got, &read, nullptr));
    CloseHandle(h);
    // The buffer has room for 8 bytes, so the length must come from the count read, here 4.
    EXPECT_EQ(std::string(got, read), "save");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((std::u16string(path) + u"\\*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool sawOstr = false;
    do {
      // FindFirstFileW has already filled in the first entry, so it is tested before the search
      // moves on.
      sawOstr = sawOstr || std::u16string(found.cFileName) == u"OSTR";
    } while (FindNextFileW(find, &found));
    FindClose(find);
    EXPECT_TRUE(sawOstr);
    // Nothing was made beside it under another name (the replacement character's bytes).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path())) {
      EXPECT_EQ(entry.path().string().find("\xEF\xBF\xBD"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace profile_test
