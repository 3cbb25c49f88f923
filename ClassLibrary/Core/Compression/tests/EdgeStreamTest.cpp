/*
 * Compresses generated bytes with deflate_edge and checks both the blocks and the big-endian table
 * that describes them. The data and its table then go to a sequential or a seekable decompression
 * stream, whose output is compared with the input. The tests of damage patch a copy of a good
 * table or shorten the source, and tell a refusal by Open from an error met while reading. Source
 * and table stay in scope until the stream is done with them.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "ClassLibrary/Core/Compression/EdgeSPI.h"
#include "ClassLibrary/Core/Compression/tests/CompressionTestSupport.h"

using namespace TLCM;
using cmtest::BE32;
using cmtest::BE64;
using cmtest::Bytes;

namespace {

// Block size and alignment are left out, so the defaults of 65536 and 16 apply; the sizes and
// offsets expected below rest on them.
const char kEdge[] = "algorithm=deflate_edge;level=6";

// The same table in the earlier layout: no table-size field, the count at 32, the
// alignment at 36, the entries from 40.
Bytes ToEarlierLayout(const Bytes& a) {
  const tl_uint32 count = BE32(a, 36);
  // Two blocks make 40 + 2 * 16 = 72 bytes, four fewer than the 76 of the present layout. The zero
  // fill also covers bytes 38 and 39, which nothing below writes.
  Bytes old(40 + 16 * count, 0);
  std::memcpy(old.data(), a.data(), 32);
  static const tl_uint8 kVersion[4] = {0x00, 0x01, 0x00, 0x00};
  std::memcpy(old.data() + 12, kVersion, 4);
  // Offset 4 holds the size of the whole attribute, so the value copied from the longer table has
  // to be replaced.
  TLCM::StoreBigEndian32(old.data() + 4, static_cast<tl_uint32>(old.size()));
  TLCM::StoreBigEndian32(old.data() + 32, count);
  std::memcpy(old.data() + 36, a.data() + 40, 2);
  std::memcpy(old.data() + 40, a.data() + 44, 16 * count);
  return old;
}

// A view of the vector's own bytes, not a copy: the vector must outlive the use of the pointer and
// must not be resized meanwhile.
const TLCompressionAttribute* AsAttribute(const Bytes& a) {
  return reinterpret_cast<const TLCompressionAttribute*>(a.data());
}

}  // namespace

TEST(EdgeCompression, TwoAlignedBlocksAndTheirTable) {
  const Bytes input = cmtest::Compressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kEdge, input, 3);
  const Bytes& a = out.attribute;
  // 44 bytes come before the entries, and two entries of 16 bytes follow.
  ASSERT_EQ(76u, a.size());
  EXPECT_EQ(0, std::memcmp(a.data() + 8, "EgdT", 4));
  EXPECT_EQ(0x00010100u, BE32(a, 12));
  EXPECT_EQ(36u, BE32(a, 16));
  EXPECT_EQ(16u, BE32(a, 20));
  EXPECT_EQ(65536u, BE32(a, 24));
  // The last block holds what is left: 100000 - 65536 = 34464 bytes.
  EXPECT_EQ(34464u, BE32(a, 28));
  EXPECT_EQ(68u, BE32(a, 32));
  EXPECT_EQ(2u, BE32(a, 36));
  EXPECT_EQ(16, TLCM::LoadBigEndian16(a.data() + 40));
  // An entry is an 8-byte offset, a 4-byte stored size and a 4-byte flag, 1 for a deflated block
  // and 0 for one stored as it is. Entry 0 starts at 44 and entry 1 at 60.
  const tl_uint32 stored0 = BE32(a, 52);
  EXPECT_EQ(0u, BE64(a, 44));
  // Block 1 starts at the next multiple of 16 after block 0: a stored size of 1001 would give 1016
  // & ~15 = 1008.
  EXPECT_EQ((stored0 + 15u) & ~15u, BE64(a, 60));
  EXPECT_EQ(1u, BE32(a, 56));
  EXPECT_EQ(1u, BE32(a, 72));
  EXPECT_LT(stored0, 65536u);
  // Padding is zeros and counts as written.
  EXPECT_EQ(out.data.size(), out.written);
  EXPECT_EQ(0u, out.data.size() % 16);
  for (size_t i = stored0; i < BE64(a, 60); ++i) EXPECT_EQ(0, out.data[i]);
  // Each block inflates on its own with zlib.
  Bytes block(out.data.begin(), out.data.begin() + stored0);
  Bytes first(65536);
  z_stream zs = {};
  // Negative window bits select raw deflate: the blocks carry no zlib header or checksum.
  ASSERT_EQ(Z_OK, inflateInit2(&zs, -15));
  zs.next_in = block.data();
  zs.avail_in = static_cast<uInt>(block.size());
  zs.next_out = first.data();
  zs.avail_out = 65536;
  // The output buffer is exactly one block long, so Z_STREAM_END in a single call shows that the
  // block ends its own deflate stream and needs nothing from block 1.
  EXPECT_EQ(Z_STREAM_END, inflate(&zs, Z_FINISH));
  inflateEnd(&zs);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), input.begin()));
}

TEST(EdgeCompression, NothingWrittenGivesAnEmptyTable) {
  const cmtest::Compressed out = cmtest::Compress(kEdge, Bytes());
  ASSERT_EQ(44u, out.attribute.size());
  EXPECT_EQ(0u, BE32(out.attribute, 36));
  EXPECT_TRUE(out.data.empty());
  TLDecompressionStream* stream = CreateDecompressionStream(kEdge);
  const tl_uint8 none = 0;
  TLIO::TLMemoryInputStream source(&none, 0);
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  tl_uint8 byte;
  // The end of the data is -1 with no error set; a failure also sets GetLastError, so callers need
  // both to tell the two apart.
  EXPECT_EQ(-1, stream->Read(&byte, 1));
  EXPECT_EQ(0, stream->GetLastError());
  TLDelete(stream);
}

TEST(EdgeCompression, IncompressibleBlocksAreStoredAndPadded) {
  const Bytes input = cmtest::Incompressible(70000);
  const cmtest::Compressed out =
      cmtest::Compress("algorithm=deflate_edge;level=9;createSeekTable=true;blocksize=30000;alignsize=64", input);
  const Bytes& a = out.attribute;
  ASSERT_EQ(3u, BE32(a, 36));
  EXPECT_EQ(10000u, BE32(a, 28));
  // 30000 rounded up to a multiple of 64 is 30016, and two such blocks put the third at 60032.
  const tl_uint64 expected[3] = {0, 30016, 60032};
  for (tl_uint32 i = 0; i < 3; ++i) {
    EXPECT_EQ(expected[i], BE64(a, 44 + 16 * i));
    EXPECT_EQ(i < 2 ? 30000u : 10000u, BE32(a, 52 + 16 * i));
    EXPECT_EQ(0u, BE32(a, 56 + 16 * i));
  }
  // 60032 + 10000 = 70032, which rounds up to 70080.
  EXPECT_EQ(70080u, out.data.size());  // the last block is padded too
  // This string names neither block size nor alignment, and its defaults differ from 30000 and 64:
  // the stream has to go by the table.
  TLSeekableDecompressionStream* stream = CreateSeekableDecompressionStream("algorithm=deflate_edge;level=9");
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  EXPECT_EQ(input, cmtest::ReadAll(stream, 12345));
  TLDelete(stream);
}

TEST(EdgeDecompression, OneReadTakesBothBlocksAndCloses) {
  const Bytes input = cmtest::Compressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kEdge, input);
  for (const Bytes& table : {out.attribute, ToEarlierLayout(out.attribute)}) {
    TLDecompressionStream* stream = CreateDecompressionStream(kEdge);
    TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
    ASSERT_TRUE(stream->Open(&source, AsAttribute(table)));
    // Twice the size of the data, so a single Read has to cross the block border and stop short at
    // the end.
    Bytes buffer(200000);
    ASSERT_EQ(100000, stream->Read(buffer.data(), 200000));
    buffer.resize(100000);
    EXPECT_EQ(input, buffer);
    EXPECT_EQ(-1, stream->Read(buffer.data(), 10));
    EXPECT_EQ(0, stream->GetLastError());
    TLCompressionSizeInfo info;
    stream->GetSizeInfo(&info);
    EXPECT_EQ(100000u, info.GetUncompressedSize());
    TLDelete(stream);
  }
}

TEST(EdgeSeekable, SeeksToABlockAndDiscardsTheRest) {
  const Bytes input = cmtest::Compressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kEdge, input);
  TLSeekableDecompressionStream* stream = CreateSeekableDecompressionStream(kEdge);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  tl_uint8 buffer[64];
  // Origin 0 counts from the start. The target lies 10 bytes into block 1, so those bytes have to
  // be inflated and dropped.
  ASSERT_TRUE(stream->Seek(65536 + 10, 0));
  EXPECT_EQ(65546, stream->Tell());
  ASSERT_EQ(64, stream->Read(buffer, 64));
  EXPECT_EQ(0, std::memcmp(buffer, input.data() + 65546, 64));
  // Origin 1 counts from the current position, 65546 + 64 = 65610, so this leads back to 0 and
  // from block 1 into block 0.
  ASSERT_TRUE(stream->Seek(-65610, 1));
  EXPECT_EQ(0, stream->Tell());
  ASSERT_EQ(64, stream->Read(buffer, 64));
  EXPECT_EQ(0, std::memcmp(buffer, input.data(), 64));
  EXPECT_FALSE(stream->Seek(131072, 0));  // beyond the last block
  EXPECT_FALSE(stream->Seek(0, 2));
  ASSERT_TRUE(stream->Seek(-5, 0));  // a negative target starts at 0
  EXPECT_EQ(0, stream->Tell());
  ASSERT_TRUE(stream->Seek(99990, 0));
  EXPECT_EQ(10, stream->Read(buffer, 64));
  EXPECT_TRUE(stream->IsEof());
  TLDelete(stream);
}

TEST(EdgeDecompression, TablesAreCheckedBeforeUse) {
  const Bytes input = cmtest::Compressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kEdge, input);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  TLDecompressionStream* stream = CreateDecompressionStream(kEdge);
  TLSeekableDecompressionStream* seekable = CreateSeekableDecompressionStream(kEdge);
  EXPECT_FALSE(stream->Open(&source, nullptr));
  EXPECT_FALSE(seekable->Open(&source, nullptr));
  Bytes zld = out.attribute;
  std::memcpy(zld.data() + 8, "ZldT", 4);
  EXPECT_FALSE(stream->Open(&source, AsAttribute(zld)));
  Bytes a = out.attribute;
  // Three entries would need 44 + 48 = 92 bytes, but the attribute still has 76.
  TLCM::StoreBigEndian32(a.data() + 36, 3);
  EXPECT_FALSE(stream->Open(&source, AsAttribute(a)));
  EXPECT_FALSE(seekable->Open(&source, AsAttribute(a)));
  a = out.attribute;
  TLCM::StoreBigEndian32(a.data() + 24, 0);
  EXPECT_FALSE(stream->Open(&source, AsAttribute(a)));
  // A block that gives more than the block size is damage, not data.
  a = out.attribute;
  TLCM::StoreBigEndian32(a.data() + 24, 50000);
  // Open accepts this table, as the wrong block size shows only once block 0 inflates past 50000
  // bytes.
  ASSERT_TRUE(stream->Open(&source, AsAttribute(a)));
  const Bytes got = cmtest::ReadAll(stream);
  EXPECT_EQ(50000u, got.size());
  EXPECT_NE(0, stream->GetLastError());
  TLDelete(stream);
  TLDelete(seekable);
}

TEST(EdgeDecompression, CutBlocksAreReported) {
  const Bytes input = cmtest::Compressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kEdge, input);
  TLDecompressionStream* stream = CreateDecompressionStream(kEdge);
  // The source ends inside block 1.
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size() - 100));
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  const Bytes got = cmtest::ReadAll(stream);
  EXPECT_LT(got.size(), input.size());
  EXPECT_NE(0, stream->GetLastError());
  stream->Close();
  // The stored size says the block ends early: it gives less than a whole block.
  Bytes a = out.attribute;
  TLCM::StoreBigEndian32(a.data() + 52, BE32(a, 52) - 40);
  TLIO::TLMemoryInputStream whole(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  // After Close the same stream object can be opened again, on another source and table.
  ASSERT_TRUE(stream->Open(&whole, AsAttribute(a)));
  EXPECT_LT(cmtest::ReadAll(stream).size(), 65536u);
  EXPECT_NE(0, stream->GetLastError());
  TLDelete(stream);
}
