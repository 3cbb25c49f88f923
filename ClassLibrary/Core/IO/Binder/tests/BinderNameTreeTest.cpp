/*
 * Builds name-only BND4 headers in memory, turns them into binary name-tree images and checks the
 * result word by word. Header supplies the input, WriteImage runs the writer, and Words and
 * StringAt decode its output for comparison. The tests begin with the in-memory document that
 * groups paths, then cover the image layout, size computation, byte order, failure handling, the
 * archive's own index and output to disk. Expected offsets are written as sums: 20 is the image
 * header, and record links count from there, while string offsets count from the position stored
 * at byte 8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderNameTreeWriter.h"
#include "ClassLibrary/Core/IO/Binder/tests/BinderTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLNameTreeDocument.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace bindernametree {

using namespace TLIO;
using bindertest::GetU32;
using bindertest::Image;

// Each entry carries the payload "x", but just the header block is returned; the data block is
// dropped because the tree depends on names and their order. Both name encodings go through here,
// so tests can vary utf16 alone.
Image Header(const std::vector<std::u16string>& names, bool utf16 = true) {
  std::vector<gwtools::Bnd4Entry> entries;
  for (const std::u16string& n : names) entries.push_back({n, "x", 0, 0});
  gwtools::Bnd4Options options;
  options.formatFlags = gwtools::kBnd4UnpackedSizes | gwtools::kBnd4LongOffsets | gwtools::kBnd4Names;
  options.utf16Names = utf16;
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd4(entries, options, file, data, &error)) << error;
  return bindertest::ToImage(file);
}

// The whole image written into a growable memory stream; empty on failure.
Image WriteImage(const Image& header, tl_int32 byteOrder = 1) {
  TLBinderNameTreeWriter writer;
  TLMemoryOutputStream out(TLGetDefaultHeap(), 64, true, 64);
  if (!writer.Write(&out, header.data(), header.size(), false, byteOrder)) return {};
  // Tell gives the number of bytes written, which bounds the copy. The copy is needed because the
  // stream is local and ends with this function.
  const tl_uint8* data = out.GetData();
  return Image(data, data + out.Tell());
}

std::vector<std::uint32_t> Words(const Image& image, std::size_t at, std::size_t n) {
  std::vector<std::uint32_t> words;
  for (std::size_t i = 0; i < n; ++i) words.push_back(GetU32(image, at + 4 * i));
  return words;
}

// Reads little-endian 16-bit units up to a zero unit or the end of the image, so an offset past
// the end yields an empty string instead of an out-of-range read. Images written with byte order 0
// would come out with swapped units.
std::u16string StringAt(const Image& image, std::size_t at) {
  std::u16string s;
  for (; at + 1 < image.size(); at += 2) {
    const char16_t c = static_cast<char16_t>(image[at] | image[at + 1] << 8);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// Literals of this type are wrapped in parentheses inside EXPECT_EQ, since the preprocessor would
// otherwise split them at the commas between the braces.
typedef std::vector<std::uint32_t> W;

// The last component of a path becomes an attribute holding the given value, and the components
// before it become nested elements. A leading separator adds no level: "\A\x" and "a\y" both land
// in the one child A, while "z" sits on the root, which itself has no name.
TEST(NameTreeDocument, PathsBecomeElementsAndAttributesInInsertionOrder) {
  TLNameTreeDocument doc;
  ASSERT_TRUE(doc.AddPath(u"\\A\\x", 0));
  ASSERT_TRUE(doc.AddPath(u"\\a\\y", 1));
  ASSERT_TRUE(doc.AddPath(u"z", 2));
  ASSERT_TRUE(doc.AddPath(u"z", 3));
  ASSERT_TRUE(doc.AddPath(u"\\\\b\\\\\\c\\d", 4));
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  EXPECT_FALSE(doc.GetName(name));
  ASSERT_EQ(2u, doc.GetChildCount());
  ASSERT_EQ(2u, doc.GetAttributeCount());
  EXPECT_EQ(nullptr, doc.GetChild(2));
  EXPECT_EQ(nullptr, doc.GetAttribute(2));
  // Directories match ignoring case and keep the first spelling.
  const TLNameTreeElement* a = doc.GetChild(0);
  ASSERT_TRUE(a->GetName(name));
  EXPECT_EQ(u"A", std::u16string(name.c_str()));
  ASSERT_EQ(2u, a->GetAttributeCount());
  EXPECT_EQ(1u, a->GetAttribute(1)->GetValue());
  // Attributes are never merged.
  ASSERT_TRUE(doc.GetAttribute(1)->GetName(name));
  EXPECT_EQ(u"z", std::u16string(name.c_str()));
  EXPECT_EQ(3u, doc.GetAttribute(1)->GetValue());
  // Runs of separators count as one.
  const TLNameTreeElement* b = doc.GetChild(1);
  ASSERT_EQ(1u, b->GetChildCount());
  const TLNameTreeElement* c = b->GetChild(0);
  ASSERT_TRUE(c->GetName(name));
  EXPECT_EQ(u"c", std::u16string(name.c_str()));
  ASSERT_TRUE(c->GetAttribute(0)->GetName(name));
  EXPECT_EQ(u"d", std::u16string(name.c_str()));
  // A lone separator makes an attribute without a name.
  TLNameTreeDocument empty;
  ASSERT_TRUE(empty.AddPath(u"\\", 7));
  EXPECT_FALSE(empty.GetAttribute(0)->GetName(name));
}

TEST(BinderNameTreeWriter, NoEntriesGiveTheEmptyTree) {
  // Ten bytes of 0x41 are no usable header, yet they give the same result as a valid header
  // without entries: 20 header bytes, a 32-byte root record and a 2-byte empty string, 54 in
  // total.
  for (const Image& header : {Header({}), Image(10, 0x41)}) {
    const Image image = WriteImage(header);
    ASSERT_EQ(54u, image.size());
    EXPECT_EQ((W{0x00010000, 20, 52, 0, 0}), Words(image, 0, 5));
    EXPECT_EQ((W{1, 0, 0, 0, 0, 0, 0, 0}), Words(image, 20, 8));
    EXPECT_EQ(0, image[52] | image[53]);
    tl_uint32 size = 0;
    EXPECT_TRUE(TLBinderNameTreeWriter().ComputeSize(&size, header.data(), header.size(), false));
    EXPECT_EQ(54u, size);
  }
}

TEST(BinderNameTreeWriter, RecordsAndStringsOfASmallTree) {
  const Image header = Header({u"\\a\\x.bin", u"\\a\\y.bin", u"\\z.txt"});
  const Image image = WriteImage(header);
  ASSERT_EQ(174u, image.size());
  EXPECT_EQ((W{0x00010000, 20, 132, 0, 0}), Words(image, 0, 5));
  EXPECT_EQ((W{1, 0, 0, 32, 1, 48, 1, 0}), Words(image, 20 + 0, 8));
  EXPECT_EQ((W{0, 2, 2, 48}), Words(image, 20 + 32, 4));
  // The words used here are: kind 1, name offset, next sibling, first attribute, attribute count,
  // first child, child count. An attribute has kind 0, name offset, entry index and next
  // attribute. A link of 0 means there is none.
  EXPECT_EQ((W{1, 14, 0, 80, 2, 0, 0, 0}), Words(image, 20 + 48, 8));
  EXPECT_EQ((W{0, 18, 0, 96}), Words(image, 20 + 80, 4));
  EXPECT_EQ((W{0, 30, 1, 0}), Words(image, 20 + 96, 4));
  // Strings follow record order after the leading empty one: "z.txt" takes 6 units or 12 bytes, so
  // "a" starts at 2 + 12 = 14 and "x.bin" at 14 + 4 = 18.
  EXPECT_EQ(u"z.txt", StringAt(image, 132 + 2));
  EXPECT_EQ(u"a", StringAt(image, 132 + 14));
  EXPECT_EQ(u"x.bin", StringAt(image, 132 + 18));
  EXPECT_EQ(u"y.bin", StringAt(image, 132 + 30));
}

TEST(BinderNameTreeWriter, SiblingDirectoriesLinkToTheEndOfTheSubtree) {
  const Image image = WriteImage(Header({u"A\\x", u"a\\y", u"B\\q\\r"}));
  ASSERT_FALSE(image.empty());
  // The root: no attributes, two children from 32.
  EXPECT_EQ((W{1, 0, 0, 0, 0, 32, 2, 0}), Words(image, 20, 8));
  // A (one directory for both spellings, named as first met) ends where B begins.
  const W a = Words(image, 20 + 32, 8);
  EXPECT_EQ(u"A", StringAt(image, GetU32(image, 8) + a[1]));
  EXPECT_EQ(2u, a[4]);
  // A starts at 32, and its own record plus two attributes fill 64 bytes, so its sibling link must
  // be 96.
  EXPECT_EQ(32u + 32 + 2 * 16, a[2]);
  // This W call uses the count constructor: one element holding the word read, which must be the
  // element kind 1.
  EXPECT_EQ((W{1}), W(1, GetU32(image, 20 + a[2])));
  // The last child has no next sibling.
  EXPECT_EQ(0u, GetU32(image, 20 + a[2] + 8));
}

// For the paths under a\b, the four elements including the root take 128 bytes, three attributes
// 48 and the strings 30, so with the header the size is 226. Repeated names still cost one
// attribute record each, and non-ASCII names count in UTF-16 units.
TEST(BinderNameTreeWriter, ComputeSizeMatchesTheBytesWrittenAndTheFormula) {
  const std::vector<std::vector<std::u16string>> cases = {
      {}, {u"one"}, {u"a\\b\\c\\d.e", u"a\\b\\f", u"x"}, {u"same", u"same", u"SAME"}, {u"\u65e5\u672c\\\u8a9e.txt"}};
  for (const auto& names : cases) {
    const Image header = Header(names);
    tl_uint32 size = 0;
    ASSERT_TRUE(TLBinderNameTreeWriter().ComputeSize(&size, header.data(), header.size(), false));
    EXPECT_EQ(WriteImage(header).size(), size);
  }
}

TEST(BinderNameTreeWriter, ByteOrderZeroSwapsOnlyTheStrings) {
  const Image header = Header({u"dir\\file.bin", u"top"});
  const Image little = WriteImage(header, 1);
  const Image big = WriteImage(header, 0);
  ASSERT_EQ(little.size(), big.size());
  // Byte 8 holds the start of the strings, the boundary between the part that must be identical
  // and the part whose byte pairs are swapped. Header and record words stay little-endian in both
  // images.
  const std::size_t strings = GetU32(little, 8);
  EXPECT_TRUE(std::equal(little.begin(), little.begin() + strings, big.begin()));
  for (std::size_t i = strings; i < little.size(); i += 2) {
    EXPECT_EQ(little[i], big[i + 1]);
    EXPECT_EQ(little[i + 1], big[i]);
  }
}

TEST(BinderNameTreeWriter, NarrowNamesGiveTheSameImageAsTheirDecodings) {
  const std::vector<std::u16string> names = {u"\u30c7\u30fc\u30bf\\a.bin", u"b.bin"};
  EXPECT_EQ(WriteImage(Header(names, true)), WriteImage(Header(names, false)));
}

TEST(BinderNameTreeWriter, DamagedHeadersAndUnnamedEntriesBuildNothing) {
  TLBinderNameTreeWriter writer;
  const Image good = Header({u"a\\b"});
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  // 0x31 holds the format flags, here without the names bit. A count of at least 127 cannot fit a
  // header block built for one entry.
  const Case cases[] = {{"encoding 2", 0x30, 2}, {"no names in the format", 0x31, 0x04 | 0x08},
                        {"count beyond the block", 0x0C, 0x7F}};
  for (const Case& c : cases) {
    Image bad = good;
    bad[c.at] = c.value;
    // The sentinel shows that a failed ComputeSize leaves the caller's variable untouched.
    tl_uint32 size = 1234;
    EXPECT_FALSE(writer.ComputeSize(&size, bad.data(), bad.size(), false)) << c.what;
    EXPECT_EQ(1234u, size) << c.what;
    TLMemoryOutputStream out(TLGetDefaultHeap(), 64, true, 64);
    EXPECT_FALSE(writer.Write(&out, bad.data(), bad.size(), false, 1)) << c.what;
    EXPECT_EQ(0, out.Tell()) << c.what;
  }
  // A file record without a name: nothing is written at all.
  const Image unnamed = Header({u"a", u"\\"});
  // The first entry is valid, so a position of 0 shows that names are checked before any output
  // begins.
  TLMemoryOutputStream out(TLGetDefaultHeap(), 64, true, 64);
  EXPECT_FALSE(writer.Write(&out, unnamed.data(), unnamed.size(), false, 1));
  EXPECT_EQ(0, out.Tell());
  // A stream too small for the image reports the failure.
  std::vector<std::uint8_t> small(40);
  // Header and root record alone need 52 bytes, more than the 40 available.
  TLMemoryOutputStream fixed(small.data(), static_cast<tl_uint32>(small.size()));
  EXPECT_FALSE(writer.Write(&fixed, good.data(), good.size(), false, 1));
}

TEST(BinderNameTreeWriter, TheArchiveKeepsAnIndexOfTheComputedSize) {
  const Image header = Header({u"a\\x", u"b"});
  TLBinder4Archive archive(header.data(), header.size(), false);
  ASSERT_TRUE(archive.BuildNameTree(nullptr));
  ASSERT_EQ(WriteImage(header).size(), archive.GetNameTreeSize());
  // The archive's index equals the writer's image with byte order 1, WriteImage's default.
  EXPECT_EQ(0, std::memcmp(WriteImage(header).data(), archive.GetNameTree(), archive.GetNameTreeSize()));
  // Lookups walk the index.
  TLBinder4Entry entry;
  // File names match ignoring case too: "A\X" finds "a\x", entry 0. A return of 0 means found.
  ASSERT_EQ(0, archive.FindEntryByName(u"A\\X", &entry));
  EXPECT_EQ(0u, entry.GetIndex());
  EXPECT_TRUE(archive.DirectoryExists(u"a"));

  Image bad = header;
  bad[0x30] = 3;
  TLBinder4Archive damaged(bad.data(), bad.size(), false);
  EXPECT_FALSE(damaged.BuildNameTree(nullptr));
  EXPECT_EQ(nullptr, damaged.GetNameTree());
  EXPECT_FALSE(TLBinder4Archive().BuildNameTree(nullptr));
}

class BinderNameTreeFiles : public iotest::ScratchTest {};

TEST_F(BinderNameTreeFiles, FilesAreWrittenWholeOrNotAtAll) {
  const Image header = Header({u"a\\x", u"b"});
  TLBinderNameTreeWriter writer;
  ASSERT_TRUE(writer.WriteFile(Z("t.tree").c_str(), header.data(), header.size(), false, 1));
  const Image expected = WriteImage(header);
  EXPECT_EQ(std::string(expected.begin(), expected.end()), iotest::ReadFile(Path("t.tree")));
  // Replacing an existing file works; a failed write leaves the old one.
  ASSERT_TRUE(writer.WriteFile(Z("t.tree").c_str(), header.data(), header.size(), false, 1));
  // The lone separator gives a file record without a name, so the write fails while t.tree already
  // exists, and its earlier bytes must survive.
  const Image unnamed = Header({u"\\"});
  EXPECT_FALSE(writer.WriteFile(Z("t.tree").c_str(), unnamed.data(), unnamed.size(), false, 1));
  EXPECT_EQ(std::string(expected.begin(), expected.end()), iotest::ReadFile(Path("t.tree")));

  // A header-only file converts to the same image.
  iotest::WriteFile(Path("h.bhd"), std::string(header.begin(), header.end()));
  ASSERT_TRUE(writer.ConvertFile(Z("c.tree").c_str(), Z("h.bhd").c_str()));
  EXPECT_EQ(iotest::ReadFile(Path("t.tree")), iotest::ReadFile(Path("c.tree")));
  // A length at byte 40 beyond the file, a short file or a missing one: no output.
  Image longer = header;
  // One byte more than the file holds is the smallest length that must be refused.
  bindertest::PutU32(longer, 40, static_cast<std::uint32_t>(header.size() + 1));
  iotest::WriteFile(Path("long.bhd"), std::string(longer.begin(), longer.end()));
  iotest::WriteFile(Path("short.bhd"), "BND4");
  for (const char* input : {"long.bhd", "short.bhd", "none.bhd"}) {
    EXPECT_FALSE(writer.ConvertFile(Z("o.tree").c_str(), Z(input).c_str())) << input;
    EXPECT_TRUE(iotest::ReadFile(Path("o.tree")).empty()) << input;
  }
}

}  // namespace bindernametree
