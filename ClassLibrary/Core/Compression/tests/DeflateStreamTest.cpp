/*
 * Checks the deflate streams in both directions: plain zlib output, separately compressed blocks
 * with a seek table, seeking, and the one-shot calls. Compressed output is compared with what zlib
 * itself inflates, so a matching error in the library's own compressor and decompressor would not
 * hide. The remaining tests damage or shorten the data, or shrink the target, and expect an error
 * from GetLastError or a return code instead of silently wrong bytes. Streams come from the Create
 * functions, are opened on a memory source or target, and are released with TLDelete.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "ClassLibrary/Core/Compression/ZlibSPI.h"
#include "ClassLibrary/Core/Compression/tests/CompressionTestSupport.h"

using namespace TLCM;
using cmtest::BE32;
using cmtest::BE64;
using cmtest::Bytes;

namespace {

const char kPlain[] = "algorithm=deflate;level=6";
// Used for compression only. The tests read such data with streams made from kPlain: it is the
// attribute passed to Open, not the parameter string, that says the data is in blocks.
const char kTable[] = "algorithm=deflate;level=6;seekTable=true;blockSize=65536";

// A memory source that records where it was sought to.
class RecordingSource : public TLIO::TLMemoryInputStream {
 public:
  RecordingSource(const Bytes& bytes) : TLMemoryInputStream(bytes.data(), static_cast<tl_uint32>(bytes.size())) {}
  bool Seek(tl_int64 offset, tl_int32 origin) override {
    // Noted before the base class acts, so a seek that fails is listed too. The origin is not
    // kept.
    seeks.push_back(offset);
    return TLMemoryInputStream::Seek(offset, origin);
  }
  std::vector<tl_int64> seeks;
};

Bytes InflateWithZlib(const Bytes& data, size_t size, int windowBits) {
  // The 16 spare bytes let output longer than expected show up in the comparison instead of being
  // cut off at `size`.
  Bytes out(size + 16);
  z_stream zs = {};
  // The window bits choose the format: 15 expects the zlib header and checksum, -15 a raw deflate
  // stream without either.
  EXPECT_EQ(Z_OK, inflateInit2(&zs, windowBits));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH asks for everything in one call. Z_STREAM_END then proves that the data has a proper
  // end and, in zlib format, that the checksum matched.
  EXPECT_EQ(Z_STREAM_END, inflate(&zs, Z_FINISH));
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

// The stream type appears only in the return type, so callers must name it:
// Make<TLDecompressionStream>(...). The general template has no body, and only the two types below
// can be made.
template <class Stream>
Stream* Make(const char* parameters);
template <>
TLDecompressionStream* Make(const char* parameters) {
  return CreateDecompressionStream(parameters);
}
template <>
TLSeekableDecompressionStream* Make(const char* parameters) {
  return CreateSeekableDecompressionStream(parameters);
}

}  // namespace

TEST(DeflateCompression, PlainOutputIsZlibFormat) {
  const Bytes input = cmtest::Compressible(200000);
  // Seven uneven writes must give one continuous stream, as zlib reads the result in a single
  // pass.
  const cmtest::Compressed out = cmtest::Compress(kPlain, input, 7);
  EXPECT_TRUE(out.attribute.empty());
  EXPECT_EQ(200000u, out.taken);
  EXPECT_EQ(out.data.size(), out.written);
  EXPECT_LT(out.data.size(), input.size() / 2);
  EXPECT_EQ(input, InflateWithZlib(out.data, input.size(), 15));

  TLDecompressionStream* stream = CreateDecompressionStream(kPlain);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  ASSERT_TRUE(stream->Open(&source, nullptr));
  // A stream that is already open refuses a second open and goes on from where it was.
  EXPECT_FALSE(stream->Open(&source, nullptr));
  // 200000 is no multiple of 3001, so the last read is a short one of 1934 bytes.
  EXPECT_EQ(input, cmtest::ReadAll(stream, 3001));
  tl_uint8 byte;
  // The end gives -1, the same value as a failure or a closed stream; only the error code of 0
  // marks it as a normal end.
  EXPECT_EQ(-1, stream->Read(&byte, 1));  // after the end
  EXPECT_EQ(200000u, stream->GetUncompressedSize());
  EXPECT_EQ(out.data.size(), stream->GetCompressedSize());
  EXPECT_EQ(0, stream->GetLastError());
  stream->Close();
  EXPECT_EQ(0, stream->GetLastError());
  EXPECT_EQ(-1, stream->Read(&byte, 1));
  TLDelete(stream);
}

TEST(DeflateCompression, FlushKeepsTheStreamReadable) {
  const Bytes input = cmtest::Compressible(5000);
  TLCompressionStream* stream = CreateCompressionStream(kPlain);
  TLIO::TLMemoryOutputStream target(nullptr, 1024, true, 0);
  ASSERT_TRUE(stream->Open(&target));
  EXPECT_EQ(2500, stream->Write(input.data(), 2500));
  // Flushing halfway must not end the zlib stream: both halves have to come out of a single
  // inflate call.
  stream->Flush();
  EXPECT_EQ(2500, stream->Write(input.data() + 2500, 2500));
  stream->Close();
  EXPECT_TRUE(target.IsOpen());  // the target stays open
  // Read only after Close, since the inflate helper insists on a finished stream.
  EXPECT_EQ(input, InflateWithZlib(Bytes(target.GetData(), target.GetData() + target.Tell()), input.size(), 15));
  // Closed: nothing more is taken.
  EXPECT_EQ(0, stream->Write(input.data(), 10));
  EXPECT_FALSE(stream->IsOpen());
  TLDelete(stream);
}

// 150000 bytes in blocks of 65536 make three blocks, the last holding 18928. The record is 40
// bytes of headers plus three entries of 16, which is 88.
TEST(DeflateCompression, SeekTableModeWritesBlocksAndATable) {
  const Bytes input = cmtest::Compressible(150000);
  const cmtest::Compressed out = cmtest::Compress(kTable, input, 3);
  const Bytes& a = out.attribute;
  ASSERT_EQ(88u, a.size());
  EXPECT_EQ(0, std::memcmp(a.data(), "DCA\0", 4));
  EXPECT_EQ(88u, BE32(a, 4));
  EXPECT_EQ(0, std::memcmp(a.data() + 8, "ZldT", 4));
  EXPECT_EQ(0x00010000u, BE32(a, 12));
  EXPECT_EQ(32u, BE32(a, 16));
  EXPECT_EQ(16u, BE32(a, 20));
  EXPECT_EQ(65536u, BE32(a, 24));
  // The table's own size without the 8-byte DCA head: a 32-byte header and 3 x 16 bytes of
  // entries.
  EXPECT_EQ(80u, BE32(a, 28));
  EXPECT_EQ(3u, BE32(a, 32));
  // Each block is a raw deflate stream of its own, one after the other.
  size_t expectedOffset = 0;
  for (tl_uint32 i = 0; i < 3; ++i) {
    const size_t offset = BE64(a, 40 + 16 * i);
    EXPECT_EQ(expectedOffset, offset);
    // 1 marks a block that was deflated; a block kept as it is has 0 here.
    EXPECT_EQ(1u, BE32(a, 48 + 16 * i));
    // An entry holds no length. A block ends where the next one starts, and the last ends with the
    // data.
    const size_t end = i < 2 ? BE64(a, 40 + 16 * (i + 1)) : out.data.size();
    const Bytes block(out.data.begin() + offset, out.data.begin() + end);
    const size_t start = 65536 * i;
    const Bytes expected(input.begin() + start, input.begin() + std::min<size_t>(start + 65536, input.size()));
    // Starting zlib afresh for each block proves that none refers back to the block before it,
    // which is what makes a seek to any block possible.
    EXPECT_EQ(expected, InflateWithZlib(block, 65536, -15)) << "block " << i;
    expectedOffset = end;
  }
  // Read back in order through the attribute.
  TLDecompressionStream* stream = CreateDecompressionStream(kPlain);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  EXPECT_EQ(input, cmtest::ReadAll(stream, 40000));
  TLDelete(stream);
}

// Two blocks give 40 + 2 x 16 = 72 bytes of record. Deflating would not make them smaller, so the
// second starts at exactly 65536, the size of the first.
TEST(DeflateCompression, IncompressibleBlocksAreStored) {
  const Bytes input = cmtest::Incompressible(100000);
  const cmtest::Compressed out = cmtest::Compress(kTable, input);
  const Bytes& a = out.attribute;
  ASSERT_EQ(72u, a.size());
  EXPECT_EQ(2u, BE32(a, 32));
  EXPECT_EQ(0u, BE64(a, 40));
  EXPECT_EQ(0u, BE32(a, 48));
  EXPECT_EQ(65536u, BE64(a, 56));
  EXPECT_EQ(0u, BE32(a, 64));
  EXPECT_EQ(input, out.data);  // stored blocks are the bytes themselves
  TLSeekableDecompressionStream* stream = CreateSeekableDecompressionStream(kPlain);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  EXPECT_EQ(input, cmtest::ReadAll(stream));
  // 70000 lies 4464 bytes into the second block, so this seek has to work inside a stored block as
  // well.
  ASSERT_TRUE(stream->Seek(70000, 0));
  tl_uint8 buffer[100];
  ASSERT_EQ(100, stream->Read(buffer, 100));
  EXPECT_EQ(0, std::memcmp(buffer, input.data() + 70000, 100));
  TLDelete(stream);
}

TEST(DeflateSeekable, WithoutTableSeeksByStartingAgain) {
  const Bytes input = cmtest::Compressible(60000);
  const cmtest::Compressed out = cmtest::Compress(kPlain, input);
  TLSeekableDecompressionStream* stream = CreateSeekableDecompressionStream(kPlain);
  RecordingSource source(out.data);
  ASSERT_TRUE(stream->Open(&source, nullptr));
  tl_uint8 buffer[500];
  ASSERT_EQ(500, stream->Read(buffer, 500));
  ASSERT_EQ(500, stream->Read(buffer, 500));
  ASSERT_TRUE(stream->Seek(1000, 0));
  // The stream already stood at 1000, yet the seek went back to the start of the source and worked
  // forward again. The open itself adds no entry to this list.
  EXPECT_EQ(std::vector<tl_int64>{0}, source.seeks);
  EXPECT_EQ(1000, stream->Tell());
  ASSERT_EQ(500, stream->Read(buffer, 500));
  EXPECT_EQ(0, std::memcmp(buffer, input.data() + 1000, 500));
  EXPECT_FALSE(stream->Seek(-10, 2));  // from the end: refused, nothing moves
  EXPECT_EQ(1500, stream->Tell());
  // Origin 1 counts from the current position: 1500 - 1400 = 100.
  ASSERT_TRUE(stream->Seek(-1400, 1));
  EXPECT_EQ(100, stream->Tell());
  ASSERT_EQ(500, stream->Read(buffer, 500));
  EXPECT_EQ(0, std::memcmp(buffer, input.data() + 100, 500));
  // Past the end: the data ends there.
  ASSERT_TRUE(stream->Seek(1000000, 0));
  // Without a table the size is not known beforehand, so the position stops where the inflated
  // data really ends.
  EXPECT_EQ(60000, stream->Tell());
  EXPECT_TRUE(stream->IsEof());
  EXPECT_EQ(-1, stream->Read(buffer, 1));
  TLDelete(stream);
}

TEST(DeflateSeekable, WithTableStartsAtTheTargetsBlock) {
  const Bytes input = cmtest::Compressible(150000);
  const cmtest::Compressed out = cmtest::Compress(kTable, input);
  TLSeekableDecompressionStream* stream = CreateSeekableDecompressionStream(kPlain);
  RecordingSource source(out.data);
  ASSERT_TRUE(stream->Open(&source, out.Attribute()));
  tl_uint8 buffer[1000];
  // The targets cover the last block, a point 10 bytes into the second block, the very start, and
  // both sides of an edge: 131071 is the last byte of the second block and 65536 its first. The
  // order jumps backwards and forwards.
  for (tl_int64 target : {140000, 65546, 0, 131071, 65536}) {
    ASSERT_TRUE(stream->Seek(target, 0)) << target;
    EXPECT_EQ(target, stream->Tell());
    const tl_int32 n = stream->Read(buffer, 1000);
    // A read may give less than was asked for, so only the bytes that arrived are compared.
    ASSERT_GT(n, 0);
    EXPECT_EQ(0, std::memcmp(buffer, input.data() + target, static_cast<size_t>(n))) << target;
  }
  // The block of 65546 starts at the second entry's offset.
  EXPECT_EQ(static_cast<tl_int64>(BE64(out.attribute, 56)), source.seeks[1]);
  ASSERT_TRUE(stream->Seek(200000, 0));  // clamped to block count x block size
  // 3 x 65536. The table does not say how full the last block is, so the position can stand beyond
  // the 150000 real bytes, where a read gives -1.
  EXPECT_EQ(196608, stream->Tell());
  EXPECT_EQ(-1, stream->Read(buffer, 1));
  ASSERT_TRUE(stream->Seek(149990, 0));
  EXPECT_EQ(10, stream->Read(buffer, 1000));
  TLDelete(stream);
}

// A function of its own returning void, as the ASSERT macros require. A failed ASSERT leaves only
// this function, so the caller still tries the other stream type.
template <class Stream>
void ExpectDamageReported(const char* parameters) {
  const Bytes input = cmtest::Compressible(100000);
  Bytes data = cmtest::Compress(kPlain, input).data;
  // XOR with a value other than zero changes each of the 64 bytes, whatever they held. The first
  // half stays good, so that there is output to compare.
  for (size_t i = data.size() / 2; i < data.size() / 2 + 64; ++i) data[i] ^= 0x5A;
  Stream* stream = Make<Stream>(parameters);
  TLIO::TLMemoryInputStream source(data.data(), static_cast<tl_uint32>(data.size()));
  ASSERT_TRUE(stream->Open(&source, nullptr));
  const Bytes got = cmtest::ReadAll(stream);
  ASSERT_GT(got.size(), 1000u);  // the bytes before the damage
  EXPECT_EQ(0, std::memcmp(got.data(), input.data(), 1000));
  EXPECT_NE(0, stream->GetLastError());
  tl_uint8 byte;
  EXPECT_EQ(-1, stream->Read(&byte, 1));  // not 0 for ever
  stream->Close();
  // Close must not clear the error, or a caller that checks only at the end would miss it.
  EXPECT_NE(0, stream->GetLastError());
  TLDelete(stream);
}

TEST(DeflateDecompression, DamagedDataIsReported) {
  ExpectDamageReported<TLDecompressionStream>(kPlain);
  ExpectDamageReported<TLSeekableDecompressionStream>(kPlain);
}

TEST(DeflateDecompression, TruncatedDataIsReported) {
  const Bytes input = cmtest::Compressible(100000);
  const Bytes data = cmtest::Compress(kPlain, input).data;
  TLDecompressionStream* stream = CreateDecompressionStream(kPlain);
  // The source is told of 20 bytes fewer than there are, so it runs dry before the deflate data
  // ends.
  TLIO::TLMemoryInputStream source(data.data(), static_cast<tl_uint32>(data.size() - 20));
  ASSERT_TRUE(stream->Open(&source, nullptr));
  const Bytes got = cmtest::ReadAll(stream);
  EXPECT_LT(got.size(), input.size());
  // What did arrive has to be a correct beginning of the input.
  EXPECT_TRUE(std::equal(got.begin(), got.end(), input.begin()));
  EXPECT_NE(0, stream->GetLastError());
  TLDelete(stream);
}

TEST(DeflateDecompression, DamagedTablesDoNotOpen) {
  const Bytes input = cmtest::Compressible(150000);
  const cmtest::Compressed out = cmtest::Compress(kTable, input);
  TLIO::TLMemoryInputStream source(out.data.data(), static_cast<tl_uint32>(out.data.size()));
  TLDecompressionStream* stream = CreateDecompressionStream(kPlain);
  // Starts again from the good record before each change, so each refusal has a single cause.
  Bytes a = out.attribute;
  // Four entries would need 40 + 4 x 16 = 104 bytes, but the record has 88.
  TLCM::StoreBigEndian32(a.data() + 32, 4);  // four blocks in room for three
  EXPECT_FALSE(stream->Open(&source, reinterpret_cast<const TLCompressionAttribute*>(a.data())));
  a = out.attribute;
  TLCM::StoreBigEndian32(a.data() + 24, 0);  // blocks of size 0
  EXPECT_FALSE(stream->Open(&source, reinterpret_cast<const TLCompressionAttribute*>(a.data())));
  a = out.attribute;
  TLCM::StoreBigEndian32(a.data() + 4, 30);  // shorter than the table's header
  EXPECT_FALSE(stream->Open(&source, reinterpret_cast<const TLCompressionAttribute*>(a.data())));
  // Blocks listed out of order cannot be walked forward: block 1 would end before it
  // starts. Reported, not read.
  a = out.attribute;
  // Byte 72 holds the third entry's offset, which is also the end of block 1. Block 0 is
  // untouched, so the open succeeds and exactly 65536 bytes come out before the error.
  TLCM::StoreBigEndian64(a.data() + 72, 0);
  ASSERT_TRUE(stream->Open(&source, reinterpret_cast<const TLCompressionAttribute*>(a.data())));
  const Bytes got = cmtest::ReadAll(stream);
  EXPECT_EQ(65536u, got.size());
  EXPECT_NE(0, stream->GetLastError());
  TLDelete(stream);
}

TEST(DeflateOneShot, CompressAndDecompressReportFailures) {
  const Bytes input = cmtest::Compressible(30000);
  TLCompressor* compressor = CreateCompressor("algorithm=deflate;level=9");
  TLDecompressor* decompressor = CreateDecompressor("algorithm=deflate;level=9");
  ASSERT_NE(nullptr, compressor);
  ASSERT_NE(nullptr, decompressor);
  Bytes packed(40000);
  // Either pointer being null is refused with its own code, before any data is looked at.
  EXPECT_EQ(kTLCMNullArgument, compressor->Compress(nullptr, 10, input.data(), 10));
  EXPECT_EQ(kTLCMNullArgument, compressor->Compress(packed.data(), 10, nullptr, 10));
  ASSERT_EQ(0, compressor->Compress(packed.data(), 40000, input.data(), 30000));
  TLCompressionSizeInfo info;
  ASSERT_TRUE(compressor->GetSizeInfo(&info));
  EXPECT_EQ(30000u, info.GetUncompressedSize());
  // Cut to the real compressed size, so that the later calls pass no leftover bytes as input.
  packed.resize(info.GetCompressedSize());
  EXPECT_EQ(input, InflateWithZlib(packed, input.size(), 15));
  // A destination too small for the compressed data.
  Bytes small(packed.size() / 2);
  EXPECT_EQ(kTLCMStreamFailed,
            compressor->Compress(small.data(), static_cast<tl_uint32>(small.size()), input.data(), 30000));

  Bytes out(30000);
  EXPECT_EQ(kTLCMNullArgument, decompressor->Decompress(out.data(), 30000, nullptr, 1));
  ASSERT_EQ(0, decompressor->Decompress(out.data(), 30000, packed.data(), static_cast<tl_uint32>(packed.size())));
  EXPECT_EQ(input, out);
  Bytes larger(40000);  // room to spare is fine
  EXPECT_EQ(0, decompressor->Decompress(larger.data(), 40000, packed.data(), static_cast<tl_uint32>(packed.size())));
  // One byte too little room is a failure here, not a shortened result.
  EXPECT_EQ(kTLCMStreamFailed,
            decompressor->Decompress(out.data(), 29999, packed.data(), static_cast<tl_uint32>(packed.size())));
  // The zlib format ends with a 4-byte checksum; taking off 5 bytes removes it and the last byte
  // of deflate data too.
  EXPECT_EQ(kTLCMStreamFailed,
            decompressor->Decompress(out.data(), 30000, packed.data(), static_cast<tl_uint32>(packed.size() - 5)));
  TLDelete(compressor);
  TLDelete(decompressor);
}

// The input cannot shrink to 1000 bytes in either mode, so the target is sure to fill up.
TEST(DeflateCompression, TargetThatRefusesStopsTheStream) {
  const Bytes input = cmtest::Incompressible(50000);
  for (const char* parameters : {kPlain, kTable}) {
    SCOPED_TRACE(parameters);
    TLCompressionStream* stream = CreateCompressionStream(parameters);
    Bytes room(1000);
    TLIO::TLMemoryOutputStream target(room.data(), 1000);
    ASSERT_TRUE(stream->Open(&target));
    // The result of Write is left unchecked; the failure is read from GetLastError once the stream
    // is closed. The 50000 bytes are less than one block of the table mode.
    stream->Write(input.data(), 50000);
    stream->Close();
    EXPECT_EQ(TLIO::kTLIODiskFull, stream->GetLastError());
    TLCompressionSizeInfo info;
    stream->GetSizeInfo(&info);
    // Counts only the bytes the target accepted, not those the stream tried to write.
    EXPECT_EQ(1000u, info.GetCompressedSize());
    TLDelete(stream);
  }
}
