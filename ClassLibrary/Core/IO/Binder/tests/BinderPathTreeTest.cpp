/*
 * Checks that a binder's path tree, a compact image of directory and file nodes, answers lookups,
 * listings and path building correctly, and that walks over damaged images still come to an end.
 * Three sample entries are written into a BND3 image, the engine's builder turns that into a tree
 * image, and the result is compared with the one from gwtools::WritePathTree. ExpectSampleAnswers
 * puts the same questions to a tree built in memory and to one read back from a file. List walks
 * one directory by handle, both for those answers and for the damaged images.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/IO/Binder/tests/BinderTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLIO;
using namespace bindertest;

namespace {

// The format flags every Bnd3 image here starts from; SmallOperations adds one more bit to them.
const std::uint8_t kNames = gwtools::kBnd3Ids | 0x20;

// Entry order differs from tree order on purpose of the index checks: z.txt is entry 2, yet its
// node lies before those of b and y.txt, so a node number mistaken for an entry index shows up.
std::vector<gwtools::Bnd3Entry> TreeSample() { return {{u"a\\x.txt", "", 0}, {u"b\\y.txt", "", 1}, {u"a\\c\\z.txt", "", 2}}; }

// Collects the names GetNextName yields until it returns something other than 0, and hands that
// final code out through last. An unknown directory gives an empty list and leaves last untouched.
std::vector<std::u16string> List(const TLBinderPathTree& tree, const tl_wchar* directory, tl_int32* last = nullptr) {
  std::vector<std::u16string> names;
  tl_uint32 handle = 0;
  if (tree.GetDirectoryHandle(directory, &handle) != 0) return names;
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  tl_int32 result;
  while ((result = tree.GetNextName(&handle, name)) == 0) {
    names.push_back(name.c_str());
    // Stops at 101 names, so a listing that runs in a circle ends in a failed check instead of
    // hanging the test.
    if (names.size() > 100) break;
  }
  if (last) *last = result;
  return names;
}

std::u16string Text(const TLWString& s) { return std::u16string(s.c_str()); }

// The answers every image of the sample tree gives.
void ExpectSampleAnswers(const TLBinderPathTree& tree) {
  tl_int32 last = 0;
  // A listing gives files first, then subdirectories, which carry a trailing separator. It ends
  // with -2, while -1 is the answer for something not found.
  EXPECT_EQ((std::vector<std::u16string>{u"x.txt", u"c\\"}), List(tree, u"a", &last));
  EXPECT_EQ(-2, last);
  EXPECT_EQ((std::vector<std::u16string>{u"a\\", u"b\\"}), List(tree, u""));
  EXPECT_EQ((std::vector<std::u16string>{u"z.txt"}), List(tree, u"A\\C\\"));
  // Leading and doubled backslashes and letter case make no difference, but a forward slash does
  // not separate. A file is found only under its own directory, and a directory is not found as a
  // file. The index of a failing row is not compared.
  const struct {
    const char16_t* path;
    tl_int32 result;
    tl_uint32 index;
  } files[] = {{u"a\\x.txt", 0, 0},  {u"\\a\\x.txt", 0, 0}, {u"a\\\\x.txt", 0, 0}, {u"A\\C\\Z.TXT", 0, 2},
               {u"b\\y.txt", 0, 1},  {u"a/x.txt", -1, 0},  {u"a\\y.txt", -1, 0},  {u"x.txt", -1, 0},
               {u"q\\x.txt", -1, 0}, {u"a", -1, 0}};
  for (const auto& f : files) {
    tl_uint32 node = 0;
    EXPECT_EQ(f.result, tree.FindFile(f.path, &node)) << std::string(f.path, f.path + std::char_traits<char16_t>::length(f.path));
    if (f.result == 0) {
      EXPECT_EQ(f.index, tree.GetEntryIndex(node));
    }
  }
  tl_uint32 node = 0;
  ASSERT_EQ(0, tree.FindDirectory(u"A\\C", &node));
  TLWString path = TLMakeWString(TLGetDefaultHeap());
  // The path is put together from the names stored in the tree, so a lookup of A\C comes back in
  // lower case, with a leading separator.
  ASSERT_TRUE(tree.BuildNodePath(path, node));
  EXPECT_EQ(u"\\a\\c", Text(path));
  ASSERT_EQ(0, tree.FindFile(u"a\\c\\z.txt", &node));
  ASSERT_TRUE(tree.BuildNodePath(path, node));
  EXPECT_EQ(u"\\a\\c\\z.txt", Text(path));
  EXPECT_EQ(-1, tree.FindDirectory(u"a\\x", &node));
  // The next directory or file is a sibling under the same parent: a is followed by b, b by
  // nothing, and x.txt by nothing because z.txt lies one level down in c.
  EXPECT_EQ(0, tree.FindNextDirectory(u"a", &node));
  EXPECT_EQ(-2, tree.FindNextDirectory(u"b", &node));
  EXPECT_EQ(-2, tree.FindNextFile(u"a\\x.txt", &node));
  TLWString parent = TLMakeWString(TLGetDefaultHeap());
  ASSERT_EQ(0, tree.FindParentDirectory(u"\\a\\c\\z.txt", &node, &parent));
  // Unlike BuildNodePath, the parent's path has no leading separator but does have a trailing one.
  EXPECT_EQ(u"a\\c\\", Text(parent));
}

}  // namespace

TEST(BinderPathTree, BuiltFromAnArchiveMatchesTheWriterAndAnswersLookups) {
  // The names are stored in the archive both ways, and the tree must come out the same: its size
  // and bytes do not depend on the archive's name encoding.
  for (const bool utf16 : {false, true}) {
    Image header = Bnd3(TreeSample(), Options(kNames, utf16));
    TLBinder3Archive archive(header.data(), static_cast<tl_uint32>(header.size()), false, nullptr);
    ASSERT_TRUE(archive.BuildPathTree(nullptr, 0));
    EXPECT_TRUE(archive.HasPathTree());
    // 20 bytes of header, four directory nodes of 32 and three file nodes of 16 make 196; the
    // names take the other 50.
    EXPECT_EQ(246u, archive.GetPathTreeSize());
    // The engine's builder and the independent writer in tools/ agree byte for byte.
    std::string expected, error;
    ASSERT_TRUE(gwtools::WritePathTree({u"a\\x.txt", u"b\\y.txt", u"a\\c\\z.txt"}, expected, &error));
    TLBinderPathTreeBuilder builder;
    tl_uint32 size = 0;
    ASSERT_TRUE(builder.Measure(&size, header.data(), static_cast<tl_uint32>(header.size()), false, nullptr));
    ASSERT_EQ(246u, size);
    TLMemoryOutputStream out(nullptr, 16, true, 0);
    ASSERT_TRUE(builder.Write(out, header.data(), static_cast<tl_uint32>(header.size()), false, nullptr, 1));
    // Measure and Write have to agree, so the stream must stand exactly at the measured size after
    // writing.
    ASSERT_EQ(246, out.Tell());
    EXPECT_EQ(expected, std::string(reinterpret_cast<const char*>(out.GetData()), 246));
    ExpectSampleAnswers(TLBinderPathTree(out.GetData(), 246));

    // The archive finds names and directories through its tree.
    TLBinder3Entry entry;
    ASSERT_EQ(0, archive.FindEntryByName(u"\\a\\x.txt", &entry));
    EXPECT_EQ(0u, entry.GetIndex());
    ASSERT_EQ(0, archive.FindEntryByName("a\\\\C\\z.txt", &entry));
    EXPECT_EQ(2u, entry.GetIndex());
    // The archive reports a missing name as -12, where the tree itself says -1.
    EXPECT_EQ(-12, archive.FindEntryByName("a/x.txt", &entry));
    EXPECT_TRUE(archive.DirectoryExists("a\\C"));
    EXPECT_FALSE(archive.DirectoryExists(u"a\\x.txt"));
    EXPECT_TRUE(archive.Exists("b"));
    tl_uint32 handle = archive.FindDirectoryHandle(u"a");
    TLWString name = TLMakeWString(TLGetDefaultHeap());
    // Each call moves the handle on to the next name. At the end the call returns false and
    // empties the name, so no stale text is left in it.
    ASSERT_TRUE(archive.GetNextName(&handle, name));
    EXPECT_EQ(u"x.txt", Text(name));
    ASSERT_TRUE(archive.GetNextName(&handle, name));
    EXPECT_EQ(u"c\\", Text(name));
    EXPECT_FALSE(archive.GetNextName(&handle, name));
    EXPECT_TRUE(name.empty());
    // With a tree, an unknown directory gives handle 0. An archive that was never given a header
    // gives all ones instead, as checked after the loop.
    EXPECT_EQ(0u, archive.FindDirectoryHandle(u"nothing"));
  }
  TLBinder3Archive none;
  EXPECT_EQ(0xFFFFFFFFu, none.FindDirectoryHandle(u"a"));
}

TEST(BinderPathTree, DuplicatesAndNamesThatCannotBeMeasured) {
  // The two paths differ only in case, so both files land in one directory d. A lookup returns the
  // first of them, while a listing still shows both.
  Image dup = Bnd3({{u"d\\File.txt", "", 0}, {u"D\\file.TXT", "", 1}}, Options(kNames, false));
  TLBinder3Archive archive(dup.data(), static_cast<tl_uint32>(dup.size()), false, nullptr);
  ASSERT_TRUE(archive.BuildPathTree(nullptr, 0));
  TLBinder3Entry entry;
  ASSERT_EQ(0, archive.FindEntryByName("d\\file.txt", &entry));
  EXPECT_EQ(0u, entry.GetIndex());
  tl_uint32 handle = archive.FindDirectoryHandle(u"d");
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  int files = 0;
  while (archive.GetNextName(&handle, name)) ++files;
  EXPECT_EQ(2, files);

  // A name with no file part, such as a lone separator, cannot become a node. One such entry makes
  // the whole tree fail, even though ok.txt beside it is fine.
  for (const char16_t* bad : {u"", u"\\"}) {
    Image image = Bnd3({{u"ok.txt", "", 0}, {bad, "", 1}}, Options(kNames, true));
    TLBinder3Archive other(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr);
    tl_uint32 size = 0;
    EXPECT_FALSE(TLBinderPathTreeBuilder().Measure(&size, image.data(), static_cast<tl_uint32>(image.size()), false, nullptr));
    EXPECT_FALSE(other.BuildPathTree(nullptr, 0));
    EXPECT_FALSE(other.HasPathTree());
    // Without a tree the archive still scans.
    EXPECT_EQ(0, other.FindEntryByName("ok.txt", &entry));
  }
  // Paths deeper than any binder's are refused, not followed.
  std::u16string deep;
  // Gives 300 nested directories, a path of 601 characters with the final f.
  for (int i = 0; i < 300; ++i) deep += u"d\\";
  Image image = Bnd3({{deep + u"f", "", 0}}, Options(kNames, true));
  TLBinder3Archive other(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr);
  EXPECT_FALSE(other.BuildPathTree(nullptr, 0));
}

TEST(BinderPathTree, SmallOperations) {
  TLWString s = TLMakeWString(u"\\a\\b\\", TLGetDefaultHeap());
  // Drops the separators at both ends and keeps the inner one; AsDirectoryPath then puts back only
  // the trailing one.
  TLBinderPathTree::NormaliseName(s);
  EXPECT_EQ(u"a\\b", Text(s));
  TLBinderPathTree::AsDirectoryPath(s);
  EXPECT_EQ(u"a\\b\\", Text(s));
  EXPECT_EQ(std::u16string(u"x"), TLBinderPathTree::StripLeadingSeparator(u"\\x"));
  tl_size length = 0;
  // The trailing separator does not count as part of the component, so the text must be taken with
  // the returned length, here 2.
  const tl_wchar* last = TLBinderPathTree::LastComponent(u"a\\bc\\", &length);
  EXPECT_EQ(u"bc", std::u16string(last, length));
  // Both widening helpers replace what s held before and drop the leading separator; the directory
  // form also ends in one.
  WidenPathWithoutRoot("\\dir\\f.txt", s);
  EXPECT_EQ(u"dir\\f.txt", Text(s));
  WidenDirectoryPath("\\dir", s);
  EXPECT_EQ(u"dir\\", Text(s));
  Image header = Bnd3({{u"\\r\\s.txt", "", 0}}, Options(kNames | 0x10, false));
  TLBinder3Archive archive(header.data(), static_cast<tl_uint32>(header.size()), false, nullptr);
  ASSERT_TRUE(GetBinder3EntryPath(archive, 0, s));
  EXPECT_EQ(u"r\\s.txt", Text(s));
  // The archive holds a single entry, so index 1 is already out of range.
  EXPECT_FALSE(GetBinder3EntryPath(archive, 1, s));

  std::string image, error;
  ASSERT_TRUE(gwtools::WritePathTree({u"a\\x.txt", u"a\\y.txt"}, image, &error));
  const TLBinderPathTree tree(image.data(), static_cast<tl_uint32>(image.size()));
  tl_uint32 a = 0, node = 0, handle = 0;
  ASSERT_EQ(0, tree.FindDirectory(u"a", &a));
  // Files are counted from 0 within their directory: 1 is y.txt, and 2 is past the end.
  ASSERT_EQ(0, tree.GetFileOfDirectory(a, 1, &node));
  EXPECT_EQ(1u, tree.GetEntryIndex(node));
  EXPECT_EQ(-1, tree.GetFileOfDirectory(a, 2, &node));
  EXPECT_EQ(0, tree.FindNextFile(u"a\\x.txt", &node));
  // A handle remembers which kind of node it stands for, so one made from a directory converts
  // back to a directory and is refused as a file.
  handle = tree.MakeHandle(a);
  EXPECT_TRUE(TLBinderPathTree::IsDirectoryHandle(handle));
  EXPECT_TRUE(tree.HandleToDirectory(handle, &node));
  EXPECT_FALSE(tree.HandleToFile(handle, &node));
  // Node 0 is the root. The name to look for may have separators around it and differ in case.
  EXPECT_EQ(0, tree.FindSubdirectory(0, u"\\A\\", &node));
  EXPECT_EQ(0, tree.FindFileInDirectory(a, u"Y.TXT", &node));
}

TEST(BinderPathTree, DamagedImagesFindNothingAndListingsEnd) {
  std::string written, error;
  ASSERT_TRUE(gwtools::WritePathTree({u"a\\x.txt", u"b\\y.txt", u"a\\c\\z.txt"}, written, &error));
  const Image good = ToImage(written);
  // Node offsets of the sample: root 0, a 32, x.txt 64, c 80, z.txt 112, b 128, y.txt 160.
  auto node = [](std::uint32_t n, std::uint32_t word) { return 20 + n + 4 * word; };
  // Each case overwrites one or two words of the image or cuts its end off. The sibling link of a,
  // for example, is word 2 of node 32 and lies at byte 20 + 32 + 8 = 60. Where that link leads to
  // the root, the root's subdirectory count is raised to 99 as well, so that the count does not
  // end the walk early.
  const struct {
    const char* what;
    std::function<void(Image&)> damage;
  } cases[] = {
      {"sibling of a leads back to itself", [&](Image& i) { PutU32(i, node(32, 2), 32); }},
      {"sibling of a leads back to the root", [&](Image& i) { PutU32(i, node(32, 2), 0); PutU32(i, node(0, 6), 99); }},
      {"file x.txt follows itself", [&](Image& i) { PutU32(i, node(64, 3), 64); }},
      {"file x.txt follows an earlier node", [&](Image& i) { PutU32(i, node(64, 3), 32); }},
      {"first subdirectory of the root is the root", [&](Image& i) { PutU32(i, node(0, 5), 0); }},
      {"huge file count", [&](Image& i) { PutU32(i, node(32, 4), 0x0FFFFFFF); }},
      {"huge subdirectory count", [&](Image& i) { PutU32(i, node(0, 6), 0xFFFFFFFF); }},
      {"links beyond the image", [&](Image& i) { PutU32(i, node(32, 2), 0x7FFFFFF0); PutU32(i, node(0, 5), 0xFFFFFFE0); }},
      {"node area beyond the image", [](Image& i) { PutU32(i, 4, 0xFFFFFFF0); }},
      {"string area beyond the image", [](Image& i) { PutU32(i, 8, 0x10000); }},
      {"name offset beyond the image", [&](Image& i) { PutU32(i, node(32, 1), 0xFFFFFFFF); }},
      {"names without terminator", [](Image& i) { i.resize(i.size() - 2); }},
      {"only the header", [](Image& i) { i.resize(20); }},
      {"shorter than the header", [](Image& i) { i.resize(12); }},
      {"unknown kinds", [&](Image& i) { PutU32(i, node(32, 0), 7); PutU32(i, node(64, 0), 9); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh copy, and the tree is made after the damage so that it is
    // given the shortened size.
    Image image = good;
    c.damage(image);
    const TLBinderPathTree tree(image.data(), static_cast<tl_uint32>(image.size()));
    for (const char16_t* directory : {u"", u"a", u"a\\c", u"b"}) {
      tl_int32 last = 0;
      const auto names = List(tree, directory, &last);
      // An intact directory of the sample lists two names at most. Damage may still leave some
      // names findable, so only the length is checked, not the contents.
      EXPECT_LE(names.size(), 4u);
    }
    tl_uint32 found = 0;
    TLWString path = TLMakeWString(TLGetDefaultHeap());
    for (const char16_t* file : {u"a\\x.txt", u"a\\c\\z.txt", u"b\\y.txt"}) {
      if (tree.FindFile(file, &found) == 0) {
        // The results do not matter here; the calls only have to return.
        tree.BuildNodePath(path, found);
        tree.FindNextFile(file, &found);
      }
    }
    // Most of these offsets are not the start of a node, and those from 176 on lie behind the last
    // one.
    for (tl_uint32 n = 0; n < 200; n += 4) tree.BuildNodePath(path, n);
  }
}

// TEST_F names the suite after its fixture class, so this gives the file tests a suite of their
// own.
class BinderPathTreeFiles : public iotest::ScratchTest {};

TEST_F(BinderPathTreeFiles, AnImageWrittenToAFileLoadsBackWithTheSameAnswers) {
  Image header = Bnd3(TreeSample(), Options(kNames, true));
  TLBinderPathTreeBuilder builder;
  ASSERT_TRUE(builder.WriteToFile(Z("x.bnd3fat").c_str(), header.data(), static_cast<tl_uint32>(header.size()), false,
                                  nullptr, 1));
  EXPECT_EQ(246u, iotest::ReadFile(Path("x.bnd3fat")).size());
  TLBinder3Archive archive(header.data(), static_cast<tl_uint32>(header.size()), false, nullptr);
  ASSERT_TRUE(archive.LoadPathTree(Z("x.bnd3fat").c_str()));
  // Compared for equality, so a loaded tree must set these two flags and no other.
  EXPECT_EQ(TLBinder3Archive::kPathTreePresent | TLBinder3Archive::kPathTreeOwned, archive.GetFlags());
  EXPECT_EQ(246u, archive.GetPathTreeSize());
  const std::string loaded = iotest::ReadFile(Path("x.bnd3fat"));
  ExpectSampleAnswers(TLBinderPathTree(loaded.data(), static_cast<tl_uint32>(loaded.size())));
  TLBinder3Entry entry;
  ASSERT_EQ(0, archive.FindEntryByName(u"\\A\\C\\z.txt", &entry));
  EXPECT_EQ(2u, entry.GetIndex());

  // A header-only file converted by the builder gives the same image.
  gwtools::Bnd3Options split = Options(kNames, false);
  // Only the header part is put on disk; the converter has to manage without the data part. The
  // names are narrow this time, yet the tree must match the one made from wide names.
  split.headerOnly = true;
  std::string file, data, error;
  ASSERT_TRUE(gwtools::WriteBnd3(TreeSample(), split, file, data, &error));
  iotest::WriteFile(Path("y.bhd"), file);
  ASSERT_TRUE(builder.ConvertHeaderFile(Z("y.bnd3fat").c_str(), Z("y.bhd").c_str()));
  EXPECT_EQ(iotest::ReadFile(Path("x.bnd3fat")), iotest::ReadFile(Path("y.bnd3fat")));
  EXPECT_FALSE(builder.ConvertHeaderFile(Z("z.bnd3fat").c_str(), Z("none.bhd").c_str()));

  // A file too short for a tree, or none at all, loads nothing and leaves the tree as it was.
  iotest::WriteFile(Path("short.bnd3fat"), "0123456789");
  EXPECT_FALSE(archive.LoadPathTree(Z("short.bnd3fat").c_str()));
  EXPECT_FALSE(archive.LoadPathTree(Z("none.bnd3fat").c_str()));
  // Checked on its own because the lookup below could also succeed by scanning, without a tree.
  EXPECT_TRUE(archive.HasPathTree());
  ASSERT_EQ(0, archive.FindEntryByName(u"b\\y.txt", &entry));
}
