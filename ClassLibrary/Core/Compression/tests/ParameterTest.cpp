/*
 * Follows a parameter string or a binary record to the provider that builds streams for it.
 * Strings go through the registry, which fills a 32-byte record and returns the matching provider;
 * records can also be built directly and handed to the factories. The remaining tests cover the
 * defaults and byte order of records, the order of providers, the comparison of a stream with a
 * record, and the names of zlib status codes. No stream is opened here, so no data is compressed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ClassLibrary/Core/Compression/EdgeSPI.h"
#include "ClassLibrary/Core/Compression/ZlibSPI.h"
#include "ClassLibrary/Core/Compression/ZlibStreamUtil.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

using namespace TLCM;

namespace {

// One string and the record expected from it. Where accepted is false the remaining fields are
// zero or null fillers, which the loop does not look at.
struct ParseCase {
  const char* text;
  bool accepted;
  const char* tag;
  int level, flag;
  tl_uint32 blockSize;
  int alignment;
  const char* provider;  // "zlib", "edge" or null
};

}  // namespace

TEST(ParameterStrings, ParseIntoRecordsAndFindTheirProvider) {
  // The rows fix the grammar: empty segments and outer white space are skipped, but spaces around
  // the equals sign are refused. Names and the algorithm are case-sensitive, while the seek value
  // true is not, and yes counts as false. A level is required and must lie in 0 to 9. For deflate
  // the size counts only with seek=true, and is 65536 if missing; deflate_edge has a block size
  // with or without the seek table.
  const ParseCase cases[] = {
      {"algorithm=deflate;level=1", true, "DFLT", 1, 0, 0, 1, "zlib"},
      {"algorithm=deflate;level=9", true, "DFLT", 9, 0, 0, 1, "zlib"},
      {"  ;algorithm=deflate;;\tlevel=5\n", true, "DFLT", 5, 0, 0, 1, "zlib"},
      {"algorithm = deflate;level=1", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=deflate;level=10", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=deflate;level=-1", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=Deflate;level=1", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=deflate;Level=1", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=deflate", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=deflate;level=0", true, "DFLT", 0, 0, 0, 1, "zlib"},
      {"algorithm=deflate;level=3;seek=TrUe;size=4096", true, "DFLT", 3, 1, 4096, 1, "zlib"},
      {"algorithm=deflate;level=3;seek=yes;size=4096", true, "DFLT", 3, 0, 0, 1, "zlib"},
      {"algorithm=deflate;level=3;seek=true", true, "DFLT", 3, 1, 65536, 1, "zlib"},
      {"algorithm=deflate_edge;level=3", true, "EDGE", 3, 0, 65536, 16, "edge"},
      {"algorithm=deflate_edge;level=2;createSeekTable=true;blocksize=32768;alignsize=64", true, "EDGE", 2, 1, 32768,
       64, "edge"},
      {"algorithm=deflate_edge;level=2;createSeekTable=false;blocksize=32768", true, "EDGE", 2, 0, 32768, 16, "edge"},
      {"algorithm=deflate_edge;level=2;createSeekTable=true;size=32768;align=64", true, "EDGE", 2, 1, 65536, 16,
       "edge"},
      {"algorithm=deflate_edge;level=2;a=1;b=2;whatever=128", true, "EDGE", 2, 0, 65536, 128, "edge"},
      {"algorithm=deflate_edge;level=12", false, nullptr, 0, 0, 0, 0, nullptr},
      {"algorithm=lzma;level=1", false, nullptr, 0, 0, 0, 0, nullptr},
      {"", false, nullptr, 0, 0, 0, 0, nullptr},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    TLCompressionParameter record;
    record.InitDefault();
    TLCompressorSPI* spi = GetCompressorSPIRegistry()->FindByParameterString(c.text, &record);
    if (!c.accepted) {
      EXPECT_EQ(nullptr, spi);
      // Refused rows have a null provider, which must not reach the strcmp below.
      continue;
    }
    // The two providers are of different classes; the cast gives both arms the common base pointer
    // type.
    const TLCompressorSPI* expected =
        std::strcmp(c.provider, "zlib") == 0 ? static_cast<TLCompressorSPI*>(Zlib::GetZlibSPI()) : Edge::GetEdgeSPI();
    EXPECT_EQ(expected, spi);
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(0, std::memcmp(c.tag, record.GetTag(), 4));
    EXPECT_EQ(c.level, record.GetLevel());
    EXPECT_EQ(c.flag, record.GetSeekTableFlag());
    EXPECT_EQ(c.blockSize, record.GetBlockSize());
    EXPECT_EQ(c.alignment, record.GetAlignment());
    EXPECT_EQ(32u, record.GetRecordSize());
    EXPECT_EQ(0x01, record.bytes[30]);
  }
}

// Parsing takes level 0, as the table above shows, but the factories return null for it, so a
// parsed record does not promise a stream.
TEST(ParameterStrings, LevelZeroParsesButBuildsNothing) {
  EXPECT_EQ(nullptr, CreateCompressionStream("algorithm=deflate;level=0"));
  EXPECT_EQ(nullptr, CreateDecompressor("algorithm=deflate_edge;level=0"));
  EXPECT_EQ(nullptr, CreateCompressor("algorithm = deflate;level=1"));
  TLCompressionParameter record;
  EXPECT_FALSE(Zlib::GetZlibSPI()->ParseParameter("algorithm=deflate;level=1", nullptr));
  // The level is fine, but the algorithm belongs to the other provider: a provider refuses strings
  // that are not its own.
  EXPECT_FALSE(Edge::GetEdgeSPI()->ParseParameter("algorithm=deflate;level=1", &record));
}

TEST(Records, BuildersAndChecks) {
  TLCompressionParameter r;
  // A default record is valid yet belongs to no algorithm, since its tag is four zero bytes.
  r.InitDefault();
  EXPECT_TRUE(r.IsValid());
  EXPECT_FALSE(r.IsDeflateParameter());
  EXPECT_EQ(1, r.GetAlignment());
  static const tl_uint8 kZeroTag[4] = {};
  EXPECT_EQ(0, std::memcmp(kZeroTag, r.GetTag(), 4));

  r.InitDeflate(6, 0, 0, 4096);  // no seek table: no block size
  EXPECT_TRUE(r.IsDeflateParameter());
  EXPECT_FALSE(r.IsEdgeParameter());
  EXPECT_EQ(0u, r.GetBlockSize());
  EXPECT_EQ(1, r.GetAlignment());
  // A size of 0 asks for the default of 65536.
  r.EnableDeflateSeekTable(0, 0);
  EXPECT_EQ(1, r.GetSeekTableFlag());
  EXPECT_EQ(65536u, r.GetBlockSize());

  // The zeros for alignment and block size turn into 16 and 65536 even though the level keeps the
  // record from counting as an edge parameter.
  r.InitEdge(10, 0, 0, 0);  // a level the factories do not take
  EXPECT_FALSE(r.IsEdgeParameter());
  EXPECT_EQ(16, r.GetAlignment());
  EXPECT_EQ(65536u, r.GetBlockSize());
  EXPECT_FALSE(IsEdgeParameter(nullptr));
  EXPECT_FALSE(IsDeflateParameter(nullptr));

  // Numbers are big-endian in the record.
  r.InitEdge(1, 0x1234, 1, 0x00ABCDEF);
  EXPECT_EQ(0x00, r.bytes[16]);
  EXPECT_EQ(0xAB, r.bytes[17]);
  EXPECT_EQ(0xEF, r.bytes[19]);
  EXPECT_EQ(0x12, r.bytes[28]);
  EXPECT_EQ(0x34, r.bytes[29]);
}

TEST(Registry, RecordFormAsksEveryProviderInOrder) {
  TLCompressorSPIRegistry* registry = GetCompressorSPIRegistry();
  // A lower bound rather than an exact count leaves room for further providers; only the first two
  // places are fixed.
  ASSERT_GE(registry->GetCount(), 2u);
  EXPECT_EQ(Zlib::GetZlibSPI(), registry->GetAt(0));
  EXPECT_EQ(Edge::GetEdgeSPI(), registry->GetAt(1));
  const tl_size count = registry->GetCount();
  // Registering a provider twice is refused and must leave both count and order as they were.
  EXPECT_FALSE(RegisterCompressorSPI(Zlib::GetZlibSPI()));
  EXPECT_EQ(count, registry->GetCount());
  EXPECT_EQ(Zlib::GetZlibSPI(), registry->GetAt(0));

  TLCompressionParameter edge;
  edge.InitEdge(3, 0, 0, 0);
  // A provider answers null for a record of another algorithm, which lets the registry go on to
  // the next one.
  EXPECT_EQ(nullptr, Zlib::GetZlibSPI()->CreateDecompressionStream(&edge, nullptr));
  TLDecompressionStream* stream = CreateDecompressionStream(&edge);
  ASSERT_NE(nullptr, stream);
  EXPECT_NE(nullptr, dynamic_cast<Edge::EdgeDecompressionStream*>(stream));
  TLCompressionParameter back;
  // The record read back has the defaults filled in, not the zeros passed to InitEdge.
  EXPECT_TRUE(stream->GetParameter(&back));
  EXPECT_TRUE(back.IsEdgeParameter());
  EXPECT_EQ(3, back.GetLevel());
  EXPECT_EQ(16, back.GetAlignment());
  EXPECT_EQ(65536u, back.GetBlockSize());
  EXPECT_FALSE(stream->GetParameter(nullptr));
  TLDelete(stream);

  TLSeekableDecompressionStream* seekable = CreateSeekableDecompressionStream("algorithm=deflate;level=4");
  EXPECT_NE(nullptr, dynamic_cast<Zlib::ZlibSeekableDecompressionStream*>(seekable));
  TLDelete(seekable);
  TLCompressor* compressor = CreateCompressor("algorithm=deflate_edge;level=9");
  ASSERT_NE(nullptr, compressor);
  TLDelete(compressor);
}

TEST(Registry, CompatibilityAndParameterChanges) {
  TLDecompressionStream* stream = CreateDecompressionStream("algorithm=deflate;level=5");
  ASSERT_NE(nullptr, stream);
  TLCompressionParameter same, other, edge;
  same.InitDeflate(5, 1, 1, 0);  // the seek-table flag does not matter
  other.InitDeflate(6, 1, 0, 0);
  edge.InitEdge(5, 0, 0, 0);
  EXPECT_TRUE(stream->IsCompatible(&same, 0));
  // With 1 as the second argument even the matching record is refused.
  EXPECT_FALSE(stream->IsCompatible(&same, 1));
  EXPECT_FALSE(stream->IsCompatible(&other, 0));
  // The level agrees here, so the algorithm alone makes the difference.
  EXPECT_FALSE(stream->IsCompatible(&edge, 0));
  EXPECT_FALSE(stream->IsCompatible(nullptr, 0));
  EXPECT_TRUE(stream->SetParameter(&same));
  // A stream accepts a record equal to its own but does not change its level afterwards.
  EXPECT_FALSE(stream->SetParameter(&other));
  TLDelete(stream);
}

TEST(ZlibStatusNames, KnownCodesAndTheLogicalError) {
  // Building a std::u16string makes the comparison go by content rather than by address.
  EXPECT_EQ(std::u16string(u"Z_OK"), ZlibStreamUtil::GetStatusName(0));
  EXPECT_EQ(std::u16string(u"Z_NEED_DICT"), ZlibStreamUtil::GetStatusName(2));
  EXPECT_EQ(std::u16string(u"Z_BUF_ERROR"), ZlibStreamUtil::GetStatusName(-5));
  EXPECT_EQ(std::u16string(u"Z_VERSION_ERROR"), ZlibStreamUtil::GetStatusName(-6));
  try {
    // 7 is no zlib status, so the call must throw; the next line runs only if it returns.
    ZlibStreamUtil::GetStatusName(7);
    ADD_FAILURE() << "no panic";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("zlib logical error: can't reach here!", e.what());
  }
  // 0x10000 * 0x10000 is 2^32, which a 32-bit product would turn into 0; the call must return null
  // instead of a block that is too small.
  EXPECT_EQ(nullptr, ZlibStreamUtil::Allocate(TLGetDefaultHeap(), 0x10000, 0x10000));
}
