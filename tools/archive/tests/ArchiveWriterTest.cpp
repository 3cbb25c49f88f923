/*
 * Builds small archives in memory with the writers and checks the bytes they hand back at known
 * offsets. Each test stands alone, but inside a test the same header, data and error strings serve
 * several calls, so results have to be checked before the next call fills the strings again. U32
 * decodes the little-endian fields. Successful writes are guarded by ASSERT, because the checks
 * after them index into the output. The refusal cases expect false, and two of them also look for
 * the reason text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tools/archive/ArchiveWriter.h"

using namespace gwtools;

namespace {

// Starts at the highest byte and shifts down to the lowest. The cast to unsigned char keeps a byte
// such as 0xFF from being sign-extended over the bits already gathered. The caller must leave four
// readable bytes at the offset.
std::uint32_t U32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

TEST(Bhd5Writer, RefusesPathsWhoseHashesMeet) {
  std::string header, data, error;
  // Equal after folding case and separators, and a true collision: 'a'*37+0xE9 == 'b'*37+0xC4.
  const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
      {u"/chr/c0000.chrbnd", u"\\CHR\\C0000.CHRBND"}, {u"/a\u00e9", u"/b\u00c4"}};
  for (const auto& [a, b] : pairs) {
    ASSERT_EQ(Bhd5PathHash(a), Bhd5PathHash(b));
    EXPECT_FALSE(WriteBhd5({{a, "1"}, {b, "2"}}, {}, header, data, &error));
    EXPECT_NE(std::string::npos, error.find("same hash"));
  }
  ASSERT_TRUE(WriteBhd5({{u"/a", "xyz"}, {u"/b", "pq"}}, Bhd5Options{3, 16}, header, data, &error)) << error;
  EXPECT_EQ("BHD5\xFF", header.substr(0, 5));
  EXPECT_EQ(header.size(), U32(header, 12));
  EXPECT_EQ(3u, U32(header, 16));
  EXPECT_EQ(24u, U32(header, 20));
  // Fixed part 24, three buckets of 8 and two file records of 16 make 80 bytes.
  EXPECT_EQ(24u + 3 * 8 + 2 * 16, header.size());
  // The first file is padded from 3 to 16 bytes so that the second starts aligned; nothing is
  // padded after the last one, hence 16 + 2 = 18. The explicit length keeps the zero bytes in the
  // expected string.
  EXPECT_EQ(std::string("xyz\0\0\0\0\0\0\0\0\0\0\0\0\0pq", 18), data);
}

TEST(Bnd3Writer, HeaderPartEndsWhereTheFirstDataBegins) {
  std::vector<Bnd3Entry> entries = {{u"a\\b.txt", "one", 1}, {u"c.txt", "two!", 5}};
  std::string file, data, error;
  for (const bool utf16 : {false, true}) {
    Bnd3Options options;
    options.utf16Names = utf16;
    ASSERT_TRUE(WriteBnd3(entries, options, file, data, &error)) << error;
    EXPECT_EQ("BND3", file.substr(0, 4));
    EXPECT_EQ(utf16 ? 1 : 0, file[15]);
    EXPECT_EQ(2u, U32(file, 16));
    const std::uint32_t stride = Bnd3Stride(options.formatFlags);
    // The record offsets used below depend on this stride: the data offset is at +8 and the id at
    // +12, counted from the first record at 32.
    ASSERT_EQ(24u, stride);
    const std::uint32_t first = U32(file, 32 + 8);
    EXPECT_EQ(0u, first % 16);
    EXPECT_EQ("one", file.substr(first, 3));
    EXPECT_EQ(5u, U32(file, 32 + stride + 12));
    EXPECT_TRUE(data.empty());
  }
  Bnd3Options split;
  split.headerOnly = true;
  // Without ids and uncompressed sizes, but with an 8-byte offset, a record is 20 bytes long,
  // which is the 20 used for the second record below.
  split.formatFlags = kBnd3Names | kBnd3LongOffsets;
  ASSERT_TRUE(WriteBnd3(entries, split, file, data, &error));
  EXPECT_EQ("BHF3", file.substr(0, 4));
  // Offsets count from the start of the separate data file, so the first is 0 and the second is 3
  // rounded up to 16. Only the low half of each long offset is read.
  EXPECT_EQ(0u, U32(file, 32 + 8));
  EXPECT_EQ(16u, U32(file, 32 + 20 + 8));
  EXPECT_EQ(std::string("one\0\0\0\0\0\0\0\0\0\0\0\0\0two!", 20), data);
  // Ids must ascend.
  Bnd3Options ids;
  EXPECT_FALSE(WriteBnd3({{u"x", "", 5}, {u"y", "", 1}}, ids, file, data, &error));
}

TEST(PathTreeWriter, LaysOutDirectoriesAndFilesInPreOrder) {
  std::string image, error;
  ASSERT_TRUE(WritePathTree({u"a\\x.txt", u"b\\y.txt", u"a\\c\\z.txt"}, image, &error));
  // Four directories of 32 bytes and three files of 16 make 176 bytes of nodes; with the 20-byte
  // header before them, 50 bytes remain for the rest.
  ASSERT_EQ(246u, image.size());
  EXPECT_EQ(0x00010100u, U32(image, 0));
  EXPECT_EQ(20u, U32(image, 4));
  EXPECT_EQ(246u, U32(image, 12));
  // Root: no files, subdirectories a and b from node 32.
  EXPECT_EQ(1u, U32(image, 20));
  EXPECT_EQ(0u, U32(image, 20 + 12));
  // Node offsets count from the end of the header, so 20 is added to reach a node in the image.
  EXPECT_EQ(32u, U32(image, 20 + 20));
  EXPECT_EQ(2u, U32(image, 20 + 24));
  // a at 32: one file at 64 followed by its subdirectory c at 80 (with z at 112); b at 128.
  EXPECT_EQ(128u, U32(image, 20 + 32 + 8));
  EXPECT_EQ(64u, U32(image, 20 + 32 + 12));
  EXPECT_EQ(80u, U32(image, 20 + 64 + 12));
  // The second path ends in a separator and so has no file name. The reason counts entries from 0.
  EXPECT_FALSE(WritePathTree({u"a\\x", u"\\"}, image, &error));
  EXPECT_NE(std::string::npos, error.find("entry 1"));
}

TEST(TextConversion, Utf8AndCodePage932) {
  std::u16string wide;
  ASSERT_TRUE(Utf8ToUtf16("a\xE3\x81\x82\xF0\x9F\x98\x80", wide));
  // The last character lies beyond U+FFFF and takes a surrogate pair, so the result has four
  // units.
  EXPECT_EQ(u"a\u3042\U0001F600", wide);
  // First a three-byte sequence cut short, then an overlong form of "/"; both are malformed UTF-8.
  EXPECT_FALSE(Utf8ToUtf16("\xE3\x81", wide));
  EXPECT_FALSE(Utf8ToUtf16("\xC0\xAF", wide));
  std::string narrow;
  ASSERT_TRUE(Utf16ToCp932(u"\u3042\\b", narrow));
  EXPECT_EQ("\x82\xA0\\b", narrow);
  EXPECT_FALSE(Utf16ToCp932(u"\U0001F600", narrow));
}

TEST(Bnd4Writer, PlacesRecordsNamesInlineDataAndDataFile) {
  std::vector<Bnd4Entry> entries = {{u"a\\x.bin", "abc", 1, 0}, {u"in.txt", "inline!", 2, kBnd4EntryInline}};
  Bnd4Options options;
  options.headerOnly = true;
  // The fields of a record need 0x28 bytes with the default flags, so each record here ends in 8
  // spare bytes, and the second begins at 0x40 + 0x30.
  options.stride = 0x30;
  std::string file, data, error;
  ASSERT_TRUE(WriteBnd4(entries, options, file, data, &error)) << error;
  EXPECT_EQ("BHF4", file.substr(0, 4));
  EXPECT_EQ(2u, U32(file, 0x0C));
  EXPECT_EQ(0x30u, U32(file, 0x20));
  EXPECT_EQ(file.size(), U32(file, 0x28));
  // Record 1: layout 0x18 + 8 + 4 + 4; the inline entry's offset points into the block.
  const std::size_t inlineAt = U32(file, 0x40 + 0x30 + 0x18);
  EXPECT_EQ("inline!", file.substr(inlineAt, 7));
  EXPECT_EQ(0u, U32(file, 0x40 + 0x18));
  EXPECT_EQ("abc", data.substr(0, 3));
}

TEST(Bnd4Writer, RefusesLayoutsThatCannotHoldTheEntries) {
  std::string file, data, error;
  Bnd4Options small;
  // Less than the 0x28 bytes that the default flags need.
  small.stride = 0x10;
  EXPECT_FALSE(WriteBnd4({{u"a", "1", 0, 0}}, small, file, data, &error));
  Bnd4Options noSizes;
  noSizes.formatFlags = kBnd4Names;
  EXPECT_FALSE(WriteBnd4({{u"a", "1", 0, kBnd4EntryCompressed}}, noSizes, file, data, &error));
  EXPECT_FALSE(WriteBnd4({{u"a", "1", 5, 0}, {u"b", "2", 4, 0}}, Bnd4Options{}, file, data, &error));
}

TEST(SplitArchiveNames, TheDataFileBesideEachHeaderKind) {
  EXPECT_EQ("map/m10_00_00_00.tpfbdt", gwtools::SplitDataPath("map/m10_00_00_00.tpfbhd"));
  EXPECT_EQ("map/h10.hkxbdt", gwtools::SplitDataPath("map/h10.hkxbhd"));
  EXPECT_EQ("chr/c2300.chrtpfbdt", gwtools::SplitDataPath("chr/c2300.chrtpfbhd"));
  // Only the file name is searched for the first dot; the one in the directory stays.
  EXPECT_EQ("a.b/c.bdt", gwtools::SplitDataPath("a.b/c.bhd"));
  EXPECT_EQ("c.bdt", gwtools::SplitDataPath("c.other"));
  EXPECT_EQ("c.bdt", gwtools::SplitDataPath("c"));
}

TEST(AnibndWriter, EveryRoleTakesItsId) {
  AnibndDesc d;
  d.animations = {{100, "a"}, {2000500, "b"}};
  d.skeleton = "skel";
  d.timeActs = {{0, "t0"}, {12, "t12"}};
  d.tag = u"div_data.anibnd";
  d.parent = u"delay_c1000.anibnd";
  d.sharedName = u"c0000_c5000.anibnd";
  d.links = {u"c0000_c5000_link.anibnd"};
  std::string file, error;
  ASSERT_TRUE(WriteAnibnd(d, file, &error)) << error;
  const std::uint32_t count = U32(file, 16);
  const std::uint32_t stride = Bnd3Stride(static_cast<std::uint8_t>(file[12]));
  std::vector<std::uint32_t> ids;
  // The expected list is in ascending order although the skeleton's id falls between the two
  // animations, so the binder's order comes from the ids and not from the order of the fields in
  // the description.
  for (std::uint32_t i = 0; i < count; ++i) ids.push_back(U32(file, 32 + i * stride + 12));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{100, 1000000, 2000500, 3000000, 3000012, 4000000, 6000000, 6100000,
                                             6200000}));
  // Extended: the skeleton at 4000000, time-act files from 5000000, the tag at 6000000
  // (where the parent would go too), and the closing mark.
  d.extended = true;
  d.animations = {{3999999, "a"}};
  d.parent.clear();
  d.sharedPackages.clear();
  ASSERT_TRUE(WriteAnibnd(d, file, &error)) << error;
  ids.clear();
  // Uses the stride of the first binder again, which holds only while both layouts are written
  // with the same format flags.
  for (std::uint32_t i = 0; i < U32(file, 16); ++i) ids.push_back(U32(file, 32 + i * stride + 12));
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{3999999, 4000000, 5000000, 5000012, 6000000, 6100000, 6200000, 9999999}));
  // Two roles on one id, and ids outside their role, are refused.
  d.parent = u"delay_x.anibnd";
  EXPECT_FALSE(WriteAnibnd(d, file, &error));
  // Cleared again so that the animation id is the only thing left to refuse.
  d.parent.clear();
  d.animations = {{4000000, "a"}};
  EXPECT_FALSE(WriteAnibnd(d, file, &error));
  d.extended = false;
  // In the normal layout this id falls in the gap between the two animation ranges, 0..999999 and
  // 2000000..2999999.
  d.animations = {{1500000, "a"}};
  EXPECT_FALSE(WriteAnibnd(d, file, &error));
}
