/*
 * Checks the path helpers on backslash-separated paths with drive letters: text results driven
 * from a table, pointers into the caller's string, joins and relative paths, validity checks, and
 * expansion against the process's working directory. The random-name test also fixes the
 * arithmetic of the generator, draw by draw. The temporary-file tests run on the scratch fixture,
 * so the per-user folder they inspect lies inside the test's own folder. Results are turned into
 * narrow text before they are compared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "ClassLibrary/Core/IO/TLPathUtil.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"

using iotest::Narrow;

namespace {

// One loop can drive each helper of this shape, which takes a terminated wide string and returns a
// new string. Helpers with a second argument or an output string need tests of their own.
typedef TLIO::TLWString (*Transform)(const tl_wchar*);

struct TransformCase {
  const char* name;
  Transform function;
  const tl_wchar* input;
  const char* expected;
};

}  // namespace

TEST(PathUtil, StringResults) {
  // A dot counts as an extension only after the last separator, so "a.b\c" stays whole.
  // Normalizing lets each ".." cancel the part before it: in "a\b\..\..\c" the two remove b and a
  // and leave "c". A leading ".." has nothing to cancel and disappears, but its separator stays,
  // giving "\x".
  const TransformCase cases[] = {
      {"directory", TLPathGetDirectory, u"C:\\a\\b\\", "C:\\a\\"},
      {"directory", TLPathGetDirectory, u"name", ""},
      {"directory inclusive", TLPathGetDirectoryInclusive, u"C:\\a\\b\\", "C:\\a\\b\\"},
      {"base name", TLPathGetBaseName, u"C:\\a\\b.tar.gz", "b.tar"},
      {"base name", TLPathGetBaseName, u"plain", "plain"},
      {"remove extension", TLPathRemoveExtension, u"a.b\\c", "a.b\\c"},
      {"remove extension", TLPathRemoveExtension, u"a\\b.txt", "a\\b"},
      {"normalize", TLPathNormalize, u"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"normalize", TLPathNormalize, u"a\\b\\..\\..\\c", "c"},
      {"normalize", TLPathNormalize, u"..\\x", "\\x"},
      {"quote", TLPathQuote, u"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
      {"quote", TLPathQuote, u"C:\\x", "C:\\x"},
      {"quote", TLPathQuote, u"\"C:\\a b\"", "\"C:\\a b\""},
      {"unquote", TLPathUnquote, u"\"a b\"", "a b"},
      {"unquote", TLPathUnquote, u"\"", ""},
      {"trailing separator", TLPathAddTrailingSeparator, u"C:\\a", "C:\\a\\"},
      {"trailing separator", TLPathAddTrailingSeparator, u"C:\\a\\", "C:\\a\\"},
      {"no trailing separator", TLPathRemoveTrailingSeparator, u"C:\\a\\", "C:\\a"},
      {"parent name", TLPathGetParentName, u"C:\\a\\b\\f.txt", "b"},
      {"parent name", TLPathGetParentName, u"a\\f.txt", "a"},
      {"parent name", TLPathGetParentName, u"f.txt", ""},
      {"remove root", TLPathRemoveRoot, u"Z:\\a\\b", "a\\b"},
      {"remove root", TLPathRemoveRoot, u"a\\b\\c", "b\\c"},
      {"trim", TLPathTrimSpaces, u"  a b  ", "a b"},
      {"trim", TLPathTrimSpaces, u"   ", ""},
  };
  for (const TransformCase& c : cases) {
    // The rows share this one check, so the label and the input in the message are what identify a
    // failing row.
    EXPECT_EQ(c.expected, Narrow(c.function(c.input))) << c.name << ": " << Narrow(c.input);
  }
}

TEST(PathUtil, PointerQueries) {
  // The only dot stands before the last separator, so it belongs to a folder name and there is no
  // extension.
  const tl_wchar* a = u"a\\b.c\\d";
  EXPECT_EQ(nullptr, TLPathFindExtension(a));
  const tl_wchar* b = u"a\\b.txt";
  // The result points into the argument itself, here at the dot, index 3 of "a\b.txt". The
  // comparison therefore needs the same array, not a second literal.
  EXPECT_EQ(b + 3, TLPathFindExtension(b));
  EXPECT_TRUE(TLPathHasExtension(b));
  EXPECT_EQ(nullptr, TLPathFindExtension(u"name"));
  EXPECT_EQ(b + 2, TLPathFindFileName(b));
  // Without a separator the answer is null, not the whole string, so a caller must handle a bare
  // name itself.
  EXPECT_EQ(nullptr, TLPathFindFileName(u"name"));
}

TEST(PathUtil, CombinationsAndRelativePaths) {
  EXPECT_EQ("C:\\a\\b\\c", Narrow(TLPathCombine(u"C:\\a", u"b\\c")));
  // A second path with its own drive replaces the first instead of being appended.
  EXPECT_EQ("D:\\x", Narrow(TLPathCombine(u"C:\\a\\", u"D:\\x")));
  EXPECT_EQ("b", Narrow(TLPathCombine(u"", u"b")));
  EXPECT_EQ("C:\\a", Narrow(TLPathCombine(u"C:\\a", u"")));
  // The first argument names a file, so its last part is dropped: from C:\a\b one step up reaches
  // C:\a, then c\x.txt follows.
  EXPECT_EQ("..\\c\\x.txt", Narrow(TLPathMakeRelative(u"C:\\a\\b\\f.txt", u"C:\\a\\c\\x.txt")));
  // Folders compare without regard to case, and a target in the same folder gets the ".\" prefix.
  EXPECT_EQ(".\\x.txt", Narrow(TLPathMakeRelative(u"C:\\a\\f.txt", u"c:\\A\\x.txt")));
  // No relative path leads from one drive to another, which is reported as an empty string.
  EXPECT_EQ("", Narrow(TLPathMakeRelative(u"C:\\a\\f.txt", u"D:\\a\\x.txt")));
  // The shared part ends at a separator and keeps the spelling of the first argument.
  EXPECT_EQ("C:\\a\\", Narrow(TLPathCommonPrefix(u"C:\\a\\b", u"c:\\A\\c")));
  EXPECT_EQ("a.dds", Narrow(TLPathChangeExtension(u"a.tga", u".dds")));
  // A path ending in a separator has no file name to change, so no extension is added.
  EXPECT_EQ("dir\\", Narrow(TLPathChangeExtension(u"dir\\", u".dds")));
  EXPECT_EQ("b.dds", Narrow(TLPathGetBaseNameWithExtension(u"C:\\a\\b.tga", u".dds")));
  EXPECT_TRUE(TLPathIsSameDrive(u"Z:\\a", u"z:\\b"));
}

TEST(PathUtil, DriveQualifiedPathsAndChecks) {
  EXPECT_TRUE(TLIsAbsolutePath(u"C:\\data"));
  // A device name of several letters is not a drive; the colon must directly follow a single
  // leading letter.
  EXPECT_FALSE(TLIsAbsolutePath(u"dvdroot:/x"));
  EXPECT_FALSE(TLIsAbsolutePath(u"a\\b:\\c"));
  EXPECT_FALSE(TLIsAbsolutePath(u":\\x"));
  EXPECT_TRUE(TLIsDriveRoot(u"C:\\"));
  EXPECT_FALSE(TLIsDriveRoot(u"C:\\x"));
  TLIO::TLWString root = TLIO::TLMakeWString(TLGetDefaultHeap());
  EXPECT_EQ("C:\\", Narrow(TLGetDriveRoot(root, u"C:\\dir\\file")));
  // Reserved device names are refused in either case and even with an extension. A trailing dot, a
  // ".." part, a part starting with a space, a forward slash and a wildcard are refused too.
  const struct {
    const tl_wchar* path;
    bool valid;
  } checks[] = {
      {u"C:\\a\\b.txt", true},   {u"C:\\a\\CON.txt", false}, {u"C:\\a\\b.", false},
      {u"C:\\a\\..\\b", false},  {u"C:\\a\\ b", false},      {u"C:\\a/b", false},
      {u"C:\\a\\lpt9", false},   {u"C:\\a\\b*c", false},
  };
  for (const auto& c : checks) EXPECT_EQ(c.valid, TLIsValidPath(c.path)) << Narrow(c.path);
  TLIO::TLWStringList parts{TLKR::TLStdAllocator<TLIO::TLWString>(TLGetDefaultHeap())};
  // Leading, doubled and trailing separators yield no empty parts, which leaves a, b and c.
  TLSplitPath(u"\\\\a\\b\\\\c\\", u"\\", parts);
  ASSERT_EQ(3u, parts.size());
  EXPECT_EQ("c", Narrow(parts[2]));
}

TEST(PathUtil, FullPathsOnTheHostDrive) {
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  TLIO::TLWString path = TLIO::TLMakeWString(u"sub\\..\\x.txt", TLGetDefaultHeap());
  TLGetFullPath(path);
  EXPECT_EQ(Narrow(iotest::ZPath(std::string(cwd) + "/x.txt").c_str()), Narrow(path));
  TLIO::TLWString dir = TLIO::TLMakeWString(TLGetDefaultHeap());
  EXPECT_EQ(Narrow(iotest::ZPath(std::string(cwd) + "/").c_str()), Narrow(TLGetFullPathDirectory(dir, u"x.txt")));
}

TEST(PathUtil, RandomFileNames) {
  const TLIO::TLWString a = TLPathMakeRandomFileName();
  const TLIO::TLWString b = TLPathMakeRandomFileName();
  // Eight characters, a dot and three more make twelve; the fixed size also keeps the index 8
  // below in range.
  ASSERT_EQ(12u, a.size());
  EXPECT_EQ(u'.', a[8]);
  for (tl_size i = 0; i < a.size(); ++i) {
    if (i != 8) {
      EXPECT_TRUE(std::isalnum(static_cast<int>(a[i]))) << i;
    }
  }
  EXPECT_NE(Narrow(a), Narrow(b));
  // The generator: state = seed * 0x5DEECE66D + 11, draws the high word before a step.
  Rand48Generator g;
  Rand48Init(&g, 1);
  EXPECT_EQ(0x5DEECE66Dull + 11, g.state);
  // With seed 1 the state is 0x5DEECE678, whose high word is 5. The range 5 to 14 includes both
  // ends, so it has ten values, and the draw is 5 + 5 % 10 = 10.
  EXPECT_EQ(5u + (0x5u % 10), Rand48Next(&g, 5, 14));
  // The product exceeds 64 bits and wraps; the state is not cut down to 48 bits after a step.
  EXPECT_EQ(g.state, (0x5DEECE66Dull + 11) * 0x5DEECE66Dull + 11);
}

class TempFiles : public iotest::ScratchTest {};

TEST_F(TempFiles, AreMadeExclusivelyInThePerUserFolder) {
  TLIO::TLWString a = TLIO::TLMakeWString(TLGetDefaultHeap());
  TLIO::TLWString b = TLIO::TLMakeWString(TLGetDefaultHeap());
  TLMakeTempFileName(a);
  TLMakeTempFileName(b);
  const std::string folder = Narrow(iotest::ZPath(TempFolder() + "/").c_str());
  // Stops the test on a mismatch, since the next check takes a substring starting at the folder's
  // length.
  ASSERT_EQ(folder, Narrow(a).substr(0, folder.size()));
  EXPECT_EQ("TL2", Narrow(a).substr(folder.size(), 3));
  EXPECT_NE(Narrow(a), Narrow(b));
  // Dropping the two characters of the drive prefix and turning the separators round gives the
  // host path that lstat needs.
  std::string posix = Narrow(a).substr(2);
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  struct stat st;
  ASSERT_EQ(0, lstat(posix.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The file already exists, empty, once the name is returned; that is what reserves the name.
  EXPECT_EQ(0u, static_cast<unsigned>(st.st_size));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  ASSERT_EQ(0, lstat(TempFolder().c_str(), &st));
  // The wider mask also covers the set-id and sticky bits, so the folder must have exactly 0700.
  EXPECT_EQ(0700u, st.st_mode & 07777);
}

TEST_F(TempFiles, TheFolderIsNeverALink) {
  // The link's target is a private folder of the same user, so only the link itself can be the
  // reason for a refusal.
  mkdir(Path("elsewhere").c_str(), 0700);
  ASSERT_EQ(0, symlink(Path("elsewhere").c_str(), TempFolder().c_str()));
  TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
  TLMakeTempFileName(name);
  // Failure is reported by an empty name, so callers must test for it before using the result.
  EXPECT_TRUE(name.empty());
  TLIO::TLWString path = TLIO::TLMakeWString(u"temp:/x.txt", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, TLOpenFileOperator(path, nullptr, nullptr));
}
