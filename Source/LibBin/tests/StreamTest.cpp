/*
 * Checks the memory stream, the buffered file stream and the block allocator against exact sizes,
 * positions and bytes. The memory tests work on arrays the test owns, so what a stream wrote shows
 * directly in the array. The file tests use buffers of 64 or 100 bytes, smaller than most of their
 * data, and read the file by ordinary means after Close, when the bytes must be on disk. In Seek,
 * a second argument of 0 counts from the start and 2 from the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/LibBin/LibBinAllocator.h"
#include "Source/LibBin/LibBinStream.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_stream_test {

using QVLibBin::CFileStream;
using QVLibBin::CMemoryStream;
using QVLibBin::CStream;

// Records the sizes of the transfers it is asked for.
class RecordingStream : public CMemoryStream {
 public:
  // The size is noted before the base class acts, so a write that is cut short still appears with
  // the size asked for.
  tl_int32 Write(const void* buffer, tl_int32 size) override {
    writes.push_back(size);
    return CMemoryStream::Write(buffer, size);
  }
  std::vector<tl_int32> writes;
};

std::string Narrow(const std::u16string& wide) { return gwtest::Narrow(wide.c_str()); }

// Reads unformatted bytes, so white space is kept; a file that cannot be opened gives an empty
// vector.
std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

TEST(LibBinMemoryStream, ReadsStopAtTheEndAndCursorsPastItComeBack) {
  unsigned char block[10];
  std::iota(block, block + 10, 0);
  CMemoryStream stream;
  EXPECT_FALSE(stream.IsOpen());
  ASSERT_TRUE(stream.Open(block, 10));
  EXPECT_TRUE(stream.IsOpen());
  EXPECT_EQ(10, stream.GetSize());
  ASSERT_TRUE(stream.Seek(8, 0));
  unsigned char out[4] = {};
  EXPECT_EQ(2, stream.Read(out, 4));
  EXPECT_EQ(8, out[0]);
  EXPECT_EQ(9, out[1]);
  EXPECT_EQ(10, stream.Tell());
  // A seek past the end succeeds; it is the next read that pulls the cursor back, here from 16 to
  // 10.
  EXPECT_TRUE(stream.Seek(16, 0));
  EXPECT_EQ(0, stream.Read(out, 4));
  EXPECT_EQ(10, stream.Tell());
  // Writes stop at the end of a fixed block too; before its start nothing moves.
  stream.Seek(9, 0);
  EXPECT_EQ(1, stream.Write("xy", 2));
  EXPECT_EQ('x', block[9]);
  stream.Seek(-4, 0);
  EXPECT_EQ(0, stream.Read(out, 2));
  EXPECT_EQ(0, stream.Write("ab", 2));
  EXPECT_EQ(0, block[0]);
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
}

TEST(LibBinMemoryStream, GrowsByWholeStepsIntoABlockOfItsOwn) {
  unsigned char given[4] = {1, 2, 3, 4};
  CMemoryStream stream;
  stream.Open(given, 4);
  stream.SetSize(100);  // fixed: the length stays
  EXPECT_EQ(4, stream.GetSize());
  stream.SetGrowthStep(8);
  stream.Seek(0, 2);
  // Four bytes plus three need 7, so the block grows from 4 to 4 + 8 = 12. The size then counts
  // the whole step, not just the 7 bytes written.
  EXPECT_EQ(3, stream.Write("abc", 3));
  EXPECT_EQ(12, stream.GetSize());  // grown by one step of 8
  EXPECT_NE(given, stream.GetData());
  // The literal is split because a, b and c are hex digits and would otherwise be taken into the
  // \x04 escape.
  EXPECT_EQ(0, std::memcmp(stream.GetData(), "\x01\x02\x03\x04" "abc", 7));
  EXPECT_EQ(1, given[0]);  // the given block is left alone
  stream.SetSize(5);
  EXPECT_EQ(5, stream.GetSize());
  EXPECT_EQ(5, stream.Tell());
}

TEST(LibBinStream, CopyFromMovesWholeKilobytesAndRestoresPositions) {
  std::vector<unsigned char> source(2500), target(2500, 0);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7);
  CMemoryStream from;
  from.Open(source.data(), 2500);
  from.Seek(100, 0);
  RecordingStream to;
  to.Open(target.data(), 2500);
  to.Seek(40, 0);
  EXPECT_TRUE(to.CopyFrom(&from));
  // The copy covers the source from its start, not from its cursor at 100: 1024 + 1024 + 452 =
  // 2500.
  EXPECT_EQ((std::vector<tl_int32>{1024, 1024, 452}), to.writes);
  EXPECT_EQ(source, target);
  EXPECT_EQ(100, from.Tell());
  // Only the source gets its old position back; the target ends at 0 rather than at its former 40.
  EXPECT_EQ(0, to.Tell());

  // A target that cannot hold it all reports the short copy.
  std::vector<unsigned char> small(2000);
  CMemoryStream shortTarget;
  shortTarget.Open(small.data(), 2000);
  // After the first 1024 bytes only 976 are free, so the second pass is cut short.
  EXPECT_FALSE(shortTarget.CopyFrom(&from));

  CMemoryStream empty;
  empty.Open(source.data(), 0);
  EXPECT_TRUE(to.CopyFrom(&empty));
}

class LibBinFileStream : public ::testing::Test {
 protected:
  std::string Windows(const std::string& name) { return Narrow(scratch_.Z(name)); }
  gwtest::ScratchFolder scratch_{"gw-libbin-file"};
};

TEST_F(LibBinFileStream, WindowLoadsAFifthOfTheBufferBeforeThePosition) {
  std::vector<unsigned char> content(1000);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<unsigned char>(i);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened below.
  std::ofstream(scratch_.Path("data.bin"), std::ios::binary).write(reinterpret_cast<char*>(content.data()), 1000);

  CFileStream stream(100);
  // The file on disk is data.bin, so opening must ignore letter case, while GetPath keeps the
  // spelling it was given.
  ASSERT_TRUE(stream.Open(Windows("DATA.bin").c_str()));
  EXPECT_EQ(1000, stream.GetSize());
  EXPECT_STREQ(Windows("DATA.bin").c_str(), stream.GetPath().GetText());
  stream.Seek(500, 0);
  unsigned char out[10];
  EXPECT_EQ(10, stream.Read(out, 10));
  // A fifth of 100 is 20, so the window starts at 500 - 20 = 480 and holds 20 + 100 = 120 bytes,
  // up to 600.
  EXPECT_EQ(480, stream.GetWindowStart());
  EXPECT_EQ(120, stream.GetWindowLength());
  EXPECT_EQ(500 % 256, out[0]);
  // A short step back stays inside the window.
  stream.Seek(485, 0);
  EXPECT_EQ(10, stream.Read(out, 10));
  EXPECT_EQ(480, stream.GetWindowStart());
  // Reads larger than the buffer go in passes; the end cuts them short.
  std::vector<unsigned char> all(1200);
  stream.Seek(0, 0);
  EXPECT_EQ(1000, stream.Read(all.data(), 1200));
  all.resize(1000);
  EXPECT_EQ(content, all);
  EXPECT_EQ(1000, stream.Tell());
  stream.Seek(-5, 0);
  EXPECT_EQ(0, stream.Read(out, 10));
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
}

TEST_F(LibBinFileStream, WritesPastTheEndExtendItAndCloseWritesThemBack) {
  CFileStream stream(100);
  ASSERT_TRUE(stream.Create(Windows("new.bin").c_str()));
  std::vector<unsigned char> data(250);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i + 1);
  EXPECT_EQ(250, stream.Write(data.data(), 250));
  EXPECT_EQ(250, stream.GetSize());
  stream.Seek(0, 2);
  EXPECT_EQ(10, stream.Write("0123456789", 10));
  EXPECT_EQ(260, stream.GetSize());
  // Reading back before the window was written goes through the window.
  unsigned char out[4];
  // The four bytes straddle both writes: data[248] and data[249] are 0xF9 and 0xFA, followed by
  // the first two digits.
  stream.Seek(248, 0);
  EXPECT_EQ(4, stream.Read(out, 4));
  EXPECT_EQ(0, std::memcmp(out, "\xF9\xFA" "01", 4));
  stream.Close();
  std::vector<unsigned char> expected = data;
  expected.insert(expected.end(), {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  EXPECT_EQ(expected, FileBytes(scratch_.Path("new.bin")));

  // A write beyond the end leaves zeros between.
  ASSERT_TRUE(stream.Open(Windows("new.bin").c_str()));
  // The file is 260 bytes long, so offsets 260 to 269 form the gap and the two letters bring it to
  // 272.
  stream.Seek(270, 0);
  EXPECT_EQ(2, stream.Write("zz", 2));
  stream.Close();
  const std::vector<unsigned char> grown = FileBytes(scratch_.Path("new.bin"));
  ASSERT_EQ(272u, grown.size());
  EXPECT_EQ(std::vector<unsigned char>(10, 0), std::vector<unsigned char>(grown.begin() + 260, grown.begin() + 270));
}

TEST_F(LibBinFileStream, SetSizeMakesTheFileExactlyThatLong) {
  CFileStream stream(64);
  ASSERT_TRUE(stream.Create(Windows("sized.bin").c_str()));
  std::vector<unsigned char> data(100, 0x5A);
  stream.Write(data.data(), 100);
  // Cutting the file below the cursor also moves the cursor, from 100 to 40.
  stream.SetSize(40);
  EXPECT_EQ(40, stream.GetSize());
  EXPECT_EQ(40, stream.Tell());
  stream.Close();
  EXPECT_EQ(std::vector<unsigned char>(40, 0x5A), FileBytes(scratch_.Path("sized.bin")));

  ASSERT_TRUE(stream.Open(Windows("sized.bin").c_str()));
  stream.SetSize(50);
  stream.Close();
  const std::vector<unsigned char> grown = FileBytes(scratch_.Path("sized.bin"));
  ASSERT_EQ(50u, grown.size());  // no stray 0xFF past the end
  EXPECT_EQ(0, grown[45]);
}

TEST_F(LibBinFileStream, FailedOpensKeepTheErrorNumber) {
  CFileStream stream(100);
  EXPECT_FALSE(stream.Open(Windows("missing.bin").c_str()));
  EXPECT_EQ(ENOENT, stream.GetErrorNumber());
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(0, stream.Read(nullptr, 0));
}

TEST(LibBinAllocator, BlocksKeepTheirCapacityAndEightByteAlignment) {
  // Capacity counts elements, not bytes, and a capacity of 0 still yields a real block that must
  // be freed.
  for (tl_int64 capacity : {0, 1, 3, 1000}) {
    void* block = QVLibBin::AllocateBlock(capacity, sizeof(double));
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % 8);
    EXPECT_EQ(static_cast<tl_uint32>(capacity), QVLibBin::BlockCapacity(block));
    QVLibBin::FreeBlock(block);
  }
  // The size asked for is 8 GiB, beyond 32 bits; it is refused with null, as is a negative
  // capacity.
  EXPECT_EQ(nullptr, QVLibBin::AllocateBlock(0x40000000, 8));
  EXPECT_EQ(nullptr, QVLibBin::AllocateBlock(-1, 1));
}

}  // namespace libbin_stream_test
