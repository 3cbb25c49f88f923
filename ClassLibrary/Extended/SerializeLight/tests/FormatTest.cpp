/*
 * Checks the format helpers on small literal inputs: header set-up and byte swapping, array
 * swapping by element width, offset alignment with its zero padding, and the hex dump's grouping.
 * Expected values are written out by hand instead of being computed with the helpers under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightFormat.h"

using namespace TLSL;

TEST(LightFormat, HeaderOperations) {
  TLSerializeLightHeader h;
  // Junk in the whole header first, so a field that InitHeader failed to write could not pass as
  // zero.
  std::memset(&h, 0xAB, sizeof(h));
  InitHeader(h);
  EXPECT_EQ(0, std::memcmp(h.magic, "\0\0\0\0", 4));
  EXPECT_EQ(1u, h.revision);
  EXPECT_EQ(0u, h.dataVersion + h.minReaderVersion + h.extendedHeaderSize + h.bodySize);
  EXPECT_FALSE(IsLightArchive(h));
  SetMagic(h, true);
  EXPECT_EQ(0, std::memcmp(h.magic, "qVSL", 4));
  EXPECT_TRUE(IsLightArchive(h));
  EXPECT_TRUE(IsNativeByteOrder(h));
  SetMagic(h, false);
  EXPECT_EQ(0, std::memcmp(h.magic, "QVSL", 4));
  EXPECT_TRUE(IsLightArchive(h));
  EXPECT_FALSE(IsNativeByteOrder(h));
  std::memcpy(h.magic, "qVSX", 4);
  EXPECT_FALSE(IsLightArchive(h));

  SetDataVersion(h, 0x01020304);
  SetMinReaderVersion(h, 5);
  SetExtendedHeaderSize(h, 0x100);
  SetBodySize(h, 0xAABBCCDD);
  // Reverses the four bytes of a number: 0x100 is 00 00 01 00 and becomes 00 01 00 00, which is
  // 0x00010000.
  SwapHeader(h);
  EXPECT_EQ(0x01000000u, h.revision);
  EXPECT_EQ(0x04030201u, h.dataVersion);
  EXPECT_EQ(0x05000000u, h.minReaderVersion);
  EXPECT_EQ(0x00010000u, h.extendedHeaderSize);
  EXPECT_EQ(0xDDCCBBAAu, h.bodySize);
  EXPECT_EQ(0, std::memcmp(h.magic, "qVSX", 4));  // the magic is bytes, never swapped
}

TEST(LightFormat, SwapArrayByWidth) {
  struct Case {
    tl_uint32 width;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {1, "ABCDEFGH", "ABCDEFGH"},
      {2, "ABCDEFGH", "BADCFEHG"},
      {4, "ABCDEFGH", "DCBAHGFE"},
      {8, "ABCDEFGH", "HGFEDCBA"},
  };
  for (const Case& c : cases) {
    // The ninth byte stays zero and ends the string for the comparison below.
    char bytes[9] = {};
    std::memcpy(bytes, c.before, 8);
    SwapArray(bytes + 0, c.width, 8 / c.width);
    EXPECT_STREQ(c.after, bytes) << "width " << c.width;
  }
  char odd[3] = {1, 2, 3};
  EXPECT_EQ("Unexpected primitive size!", gwtest::PanicText([&] { SwapArray(odd, 3, 1); }));
}

TEST(LightFormat, AlignmentAndPadding) {
  // An alignment of 0 counts as 4, so 5 goes up to 8.
  EXPECT_EQ(8u, AlignOffset(5, 0));
  EXPECT_EQ(8u, AlignOffset(8, 4));
  EXPECT_EQ(16u, AlignOffset(9, 8));
  EXPECT_EQ(9u, AlignOffset(9, 1));

  TLIO::TLMemoryOutputStream out(TLGetDefaultHeap(), 16, true, 0);
  // From 13 the next multiple of 8 is 16, hence three zeros; 16 itself needs none.
  EXPECT_EQ(3, WriteAlignmentZeros(&out, 13, 8));
  EXPECT_EQ(0, WriteAlignmentZeros(&out, 16, 8));
  ASSERT_EQ(3, out.Tell());
  EXPECT_EQ(0, out.GetData()[0] | out.GetData()[1] | out.GetData()[2]);
}

TEST(LightFormat, HexDumpGroupsSixteenBytes) {
  tl_uint8 bytes[18];
  // Multiples of 17 give 00, 11, 22 up to FF at index 15; then 272 and 289 are cut to a byte as 10
  // and 21.
  for (tl_uint32 i = 0; i < 18; ++i) bytes[i] = static_cast<tl_uint8>(i * 17);
  const TLString text = HexDump(bytes, 18);
  const std::u16string expected = u"0011223344556677 8899AABBCCDDEEFF\r1021";
  EXPECT_EQ(expected, std::u16string(text.c_str(), text.size()));
  EXPECT_EQ(0u, HexDump(bytes, 0).size());
}
