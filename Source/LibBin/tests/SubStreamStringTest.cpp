/*
 * Checks how sub-streams share one growing base stream and how the two string classes search and
 * store text. The manager hands out regions of the base stream, moves a sub-stream that outgrows
 * its region and reuses regions that were closed. Expected offsets follow from the order of
 * creation, so adding or reordering a CreateSubStream call shifts the numbers after it. The string
 * tests need no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/LibBin/LibBinString.h"
#include "Source/LibBin/LibBinSubStream.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_substream_test {

using QVLibBin::CFBaseString;
using QVLibBin::CFString;
using QVLibBin::CSubStream;
using QVLibBin::CSubStreamManager;

class LibBinSubStream : public ::testing::Test {
 protected:
  void SetUp() override { manager_.SetBaseStream(&base_); }
  // Declared before the manager that points to it, so it is destroyed after the manager.
  libbintest::GrowingStream base_;
  CSubStreamManager manager_;
};

TEST_F(LibBinSubStream, OutgrowingItsCapacityMovesToARegionOfExactlyItsSize) {
  CSubStream* first = manager_.CreateSubStream(128);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0, first->GetRegionStart());
  EXPECT_EQ(128, manager_.GetUsedEnd());
  std::vector<unsigned char> a(100, 0xAA), b(100, 0xBB);
  EXPECT_EQ(100, first->Write(a.data(), 100));
  EXPECT_EQ(0, first->GetRegionStart());
  EXPECT_EQ(100, first->GetSize());
  // 100 + 100 exceeds the 128 bytes reserved, so the content moves to the first unused offset,
  // 128, with a capacity of exactly 200. Reading back 0xAA first proves that the earlier bytes
  // moved along.
  EXPECT_EQ(100, first->Write(b.data(), 100));
  EXPECT_EQ(128, first->GetRegionStart());
  EXPECT_EQ(200, first->GetCapacity());
  EXPECT_EQ(200, first->Tell());
  EXPECT_EQ(200, first->GetSize());
  std::vector<unsigned char> back(200);
  first->Seek(0, 0);
  EXPECT_EQ(200, first->Read(back.data(), 200));
  EXPECT_EQ(std::vector<unsigned char>(100, 0xAA), std::vector<unsigned char>(back.begin(), back.begin() + 100));
  EXPECT_EQ(std::vector<unsigned char>(100, 0xBB), std::vector<unsigned char>(back.begin() + 100, back.end()));
  first->Close();
  EXPECT_EQ(0, manager_.GetSubStreamCount());
}

TEST_F(LibBinSubStream, AClosedRegionIsReusedFromItsFront) {
  CSubStream* first = manager_.CreateSubStream(64);
  CSubStream* second = manager_.CreateSubStream(64);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(64, second->GetRegionStart());
  first->Close();
  EXPECT_EQ(1, manager_.GetFreeRegionCount());
  // The freed region [0, 64) is split: 40 bytes go here, and the next 24 fit the remainder
  // exactly, leaving no free region. The fifth stream must then start at the used end, 128.
  CSubStream* third = manager_.CreateSubStream(40);
  EXPECT_EQ(0, third->GetRegionStart());
  EXPECT_EQ(1, manager_.GetFreeRegionCount());  // [40, 64) is left
  CSubStream* fourth = manager_.CreateSubStream(24);
  EXPECT_EQ(40, fourth->GetRegionStart());
  EXPECT_EQ(0, manager_.GetFreeRegionCount());
  CSubStream* fifth = manager_.CreateSubStream(8);
  EXPECT_EQ(128, fifth->GetRegionStart());
  EXPECT_EQ(4, manager_.GetSubStreamCount());
  for (CSubStream* s : {second, third, fourth, fifth}) s->Close();
}

TEST_F(LibBinSubStream, PositionsAreRelativeAndReadsStayInside) {
  CSubStream* filler = manager_.CreateSubStream(30);
  filler->Write("secret", 6);
  CSubStream* stream = manager_.CreateSubStream(100);
  EXPECT_TRUE(stream->Seek(10, 0));
  EXPECT_EQ(10, stream->Tell());
  stream->Seek(0, 0);
  EXPECT_EQ(5, stream->Write("hello", 5));
  char out[8] = {};
  // Offset 20 lies within the capacity of 100 but beyond the 5 bytes written; reads are bounded by
  // the size, not the capacity.
  EXPECT_TRUE(stream->Seek(20, 0));
  EXPECT_EQ(0, stream->Read(out, 4));  // past the logical end
  // The region starts at base offset 30, so -30 would land on the filler's text if the position
  // were not checked.
  stream->Seek(-30, 0);
  EXPECT_EQ(0, stream->Read(out, 6));  // nothing of the region before
  EXPECT_EQ(0, stream->Write("x", 1));
  stream->Seek(0, 0);
  EXPECT_EQ(5, stream->Read(out, 8));
  EXPECT_STREQ("hello", out);
  // The base stream's own position is left where it was.
  base_.Seek(3, 0);
  stream->Seek(1, 0);
  EXPECT_EQ(2, stream->Read(out, 2));
  EXPECT_EQ(3, base_.Tell());

  stream->Seek(50, 0);
  // Shrinking pulls the cursor back from 50 to 0.
  stream->SetSize(0);
  EXPECT_EQ(0, stream->Tell());
  EXPECT_EQ(0, stream->GetSize());
  stream->SetSize(150);  // beyond the capacity: a region of 150 bytes
  EXPECT_EQ(150, stream->GetCapacity());
  EXPECT_EQ(150, stream->GetSize());
  stream->Close();
  filler->Close();
}

TEST(LibBinString, FindCharHonoursTwoByteCharactersOnlyInTheMultibyteString) {
  // 0x83 0x5C is one character whose second byte is the code of '\'.
  const char text[] = "a\x83\x5C\\b";
  CFString multibyte(text);
  CFBaseString<char> bytewise(text);
  // The bytes are a, 0x83, 0x5C, backslash, b. The multibyte search steps over 1 and 2 as one
  // character and finds index 3; the bytewise one stops at 2.
  EXPECT_EQ(3, multibyte.FindChar('\\', 0));
  EXPECT_EQ(2, bytewise.FindChar('\\', 0));
  EXPECT_EQ(3, multibyte.ReverseFindChar('\\'));
  EXPECT_EQ(-1, multibyte.FindChar('\\', 5));
  EXPECT_EQ(-1, multibyte.FindChar('z', 0));
  EXPECT_EQ(3, multibyte.Find("\\b", 0));
  EXPECT_EQ(2, bytewise.Find("\\\\", 2, 0));
  // The only pair of adjacent 0x5C bytes starts at index 2, inside a character, so it is no match
  // here.
  EXPECT_EQ(-1, multibyte.Find("\\\\", 2, 0));
  EXPECT_EQ(-1, multibyte.Find("b", 1, 5));
  EXPECT_EQ(4, multibyte.Find("b", 1, 4));
  // A lead byte at the very end stands alone.
  CFString cut("ab\x83");
  EXPECT_EQ(2, cut.FindChar('\x83', 0));
}

TEST(LibBinString, AssignKeepsTheBlockUntilMoreRoomIsNeeded) {
  CFString s("0123456789");
  EXPECT_EQ(10, s.GetCapacity());
  const char* block = s.GetText();
  // Shorter text reuses the block, so the pointer and the capacity of 10 stay. Capacity leaves out
  // the terminating zero.
  EXPECT_TRUE(s.Assign("abc"));
  EXPECT_EQ(10, s.GetCapacity());
  EXPECT_EQ(3, s.GetLength());
  EXPECT_EQ(block, s.GetText());
  EXPECT_STREQ("abc", s.GetText());
  EXPECT_EQ('c', s.GetAt(2));
  EXPECT_TRUE(s.Assign("a longer text than before"));
  EXPECT_EQ(25, s.GetCapacity());
  CFString copy(s);
  EXPECT_STREQ(s.GetText(), copy.GetText());
  CFString empty;
  EXPECT_STREQ("", empty.GetText());
  EXPECT_EQ(-1, empty.FindChar('a', 0));
}

}  // namespace libbin_substream_test
