/*
 * Checks how compressed data wrapped in a DCX or bare DCP header is opened and unpacked. The
 * helpers build containers byte by byte around the output of cmtest::Compress, so a test can alter
 * a single header field and see whether the open is refused. Most checks go through
 * TLSimpleDecompressionUtility: an open parses the header, an output is set with it or afterwards,
 * and Process is called until it returns something other than 0. The utility closes itself when
 * Process finishes or fails, which is why many tests open it again without calling Close.
 */
#include <gtest/gtest.h>

#include <set>

#include "ClassLibrary/Core/Compression/EdgeSPI.h"
#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/Compression/tests/CompressionTestSupport.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"

using namespace TLCM;
using cmtest::Bytes;

namespace {

void Append(Bytes& out, const void* p, size_t n) {
  const tl_uint8* b = static_cast<const tl_uint8*>(p);
  out.insert(out.end(), b, b + n);
}
void AppendBE32(Bytes& out, tl_uint32 v) {
  tl_uint8 b[4];
  StoreBigEndian32(b, v);
  Append(out, b, 4);
}
// The sizes are taken as given and not checked against the data, so a test can promise more bytes
// than the data holds.
void AppendDcs(Bytes& out, tl_uint32 uncompressed, tl_uint32 compressed) {
  TLCompressionSizeInfo s;
  s.Set(uncompressed, compressed);
  Append(out, s.bytes, 12);
}

// Bare DCP form: record, DCS, padding (of `fill` bytes, which the reader must skip).
Bytes DcpContainer(const TLCompressionParameter& record, tl_uint32 uncompressed, const Bytes& data,
                   tl_uint8 fill = 0xEE) {
  Bytes out;
  // The reader finds the data by position alone in this form: 32 bytes of record, 12 of sizes,
  // then padding up to the record's alignment.
  Append(out, record.bytes, 32);
  AppendDcs(out, uncompressed, static_cast<tl_uint32>(data.size()));
  while (out.size() % record.GetEffectiveAlignment()) out.push_back(fill);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// DCX form; the words at 16 and 20 hold the DCA's and the data's offsets.
Bytes DcxContainer(const TLCompressionParameter& record, tl_uint32 uncompressed, const Bytes& dca, const Bytes& data,
                   tl_uint32 format = 0x10000, tl_uint32 gap = 0) {
  Bytes out;
  Append(out, "DCX\0", 4);
  AppendBE32(out, format);
  // The first 24 bytes are the magic, the format and four offsets. The sizes therefore start at
  // 24, the 32-byte parameter record at 24 + 12 = 36, and the DCA at 36 + 32 = 68.
  AppendBE32(out, 24);
  AppendBE32(out, 36);
  AppendBE32(out, 68);
  // With the 8-byte DCA and no gap the data starts at 76; a gap of 8 moves it to 84.
  AppendBE32(out, static_cast<tl_uint32>(68 + dca.size() + gap));
  AppendDcs(out, uncompressed, static_cast<tl_uint32>(data.size()));
  Append(out, record.bytes, 32);
  out.insert(out.end(), dca.begin(), dca.end());
  // These bytes belong to no record. A reader that took the data to start right after the DCA,
  // instead of using the offset at 20, would feed them to the decompressor.
  out.insert(out.end(), gap, 0xCC);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The smallest DCA: its length of 8 counts the magic and the length word themselves, so no table
// follows.
Bytes PlainDca() {
  Bytes dca;
  Append(dca, "DCA\0", 4);
  AppendBE32(dca, 8);
  return dca;
}

TLCompressionParameter Deflate(tl_uint8 level, tl_uint16 alignment = 1) {
  TLCompressionParameter r;
  r.InitDeflate(level, alignment, 0, 0);
  return r;
}

// Pumps a container into a buffer of `room` bytes; the result of the last Process.
tl_int32 PumpToBuffer(TLSimpleDecompressionUtility& utility, const Bytes& container, Bytes& out, size_t room,
                      tl_int32 step = 0) {
  // Clearing the buffer keeps the output of an earlier run from passing a comparison in a later
  // one.
  out.assign(room, 0);
  if (!utility.OpenMemoryToBuffer(container.data(), static_cast<tl_uint32>(container.size()), out.data(),
                                  static_cast<tl_uint32>(room), nullptr)) {
    // Differs from the 1 that means finished, so a refused open cannot pass for a successful run.
    return 999;
  }
  tl_int32 result = 0;
  // Process gives 0 while there is more to do, 1 when finished and another value on failure. A
  // step of 0 runs to the end in one call. The guard turns a pump that never finishes into a
  // failed test instead of a hang.
  for (int guard = 0; guard < 100000 && result == 0; ++guard) result = utility.Process(step);
  return result;
}

// Remembers the address of each block given back, so a test can ask whether one particular stream
// was destroyed. Addresses are not removed when the heap hands them out again.
class TrackingHeap : public CountingHeap {
 public:
  std::set<void*> freed;
  void Free(void* block) override {
    if (block) freed.insert(block);
    CountingHeap::Free(block);
  }
};

}  // namespace

// The padding is 0xEE, whose low four bits are 14 where a zlib header needs 8, so inflating from
// byte 44 instead of 48 would fail at once.
TEST(Container, BareDcpHeaderSkipsItsPadding) {
  const Bytes input = cmtest::Compressible(20000);
  const Bytes packed = cmtest::Compress("algorithm=deflate;level=6", input).data;
  // 32 + 12 = 44 bytes of records, 4 of padding up to 48.
  const Bytes container = DcpContainer(Deflate(6, 16), 20000, packed);
  ASSERT_EQ(48 + packed.size(), container.size());
  TLSimpleDecompressionUtility utility;
  Bytes out;
  EXPECT_EQ(1, PumpToBuffer(utility, container, out, 20000));
  EXPECT_EQ(input, out);
  EXPECT_EQ(20000u, utility.GetUncompressedSize());
  EXPECT_EQ(packed.size(), utility.GetCompressedSize());
  // Reaching the end closes the utility without a call to Close.
  EXPECT_FALSE(utility.IsOpen());
  EXPECT_EQ(1, utility.Process(0));  // closed: nothing more to do
}

// A good container opens first, to show that the later refusals come from the one altered field.
// 65536 is accepted as the format value and 65537 is not.
TEST(Container, DcxHeaderChecks) {
  const Bytes input = cmtest::Compressible(5000);
  const Bytes packed = cmtest::Compress("algorithm=deflate;level=6", input).data;
  TLSimpleDecompressionUtility utility;
  Bytes out;
  EXPECT_EQ(1, PumpToBuffer(utility, DcxContainer(Deflate(6), 5000, PlainDca(), packed, 65536, 8), out, 5000));
  EXPECT_EQ(input, out);
  struct Refused {
    const char* what;
    Bytes container;
  };
  Bytes longDca = PlainDca();
  // Far more than the source holds; added to the DCA's offset of 68 it also passes the largest
  // signed 32-bit value.
  StoreBigEndian32(longDca.data() + 4, 0x7FFFFFF0);
  Bytes shortDca = PlainDca();
  // One less than the 8 bytes that the magic and the length word take up.
  StoreBigEndian32(shortDca.data() + 4, 7);
  Bytes badDcs = DcxContainer(Deflate(6), 5000, PlainDca(), packed);
  // The sizes record starts at 24, so this spoils the first letter of its magic.
  badDcs[24] = 'X';
  Bytes longDcp = DcxContainer(Deflate(6), 5000, PlainDca(), packed);
  // The parameter record starts at 36, and this overwrites the word 8 bytes into it.
  StoreBigEndian32(longDcp.data() + 36 + 8, 0x40000000);
  Bytes badMagic = DcxContainer(Deflate(6), 5000, PlainDca(), packed);
  badMagic[2] = 'Y';
  const Refused refused[] = {
      {"format value 65537", DcxContainer(Deflate(6), 5000, PlainDca(), packed, 65537)},
      {"DCA longer than the source", DcxContainer(Deflate(6), 5000, longDca, packed)},
      {"DCA shorter than its head", DcxContainer(Deflate(6), 5000, shortDca, packed)},
      {"DCP longer than the source", longDcp},
      {"DCS magic", badDcs},
      {"DCX magic", badMagic},
      {"gap before the DCA's end", DcxContainer(Deflate(6), 5000, PlainDca(), packed, 65536, 0)},
      {"no algorithm", DcxContainer(Deflate(0), 5000, PlainDca(), packed)},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    Bytes c = r.container;
    // The DCA covers bytes 68 to 75 here, so a data offset of 60 points back into the parameter
    // record. The offset is altered in the copy, as the table entries are const.
    if (std::string(r.what) == "gap before the DCA's end") StoreBigEndian32(c.data() + 20, 60);
    out.assign(5000, 0);
    EXPECT_FALSE(utility.OpenMemoryToBuffer(c.data(), static_cast<tl_uint32>(c.size()), out.data(), 5000, nullptr));
    // The reason stays readable on the stream after the refusal, although the utility is closed.
    // That also lets the next row use the same utility.
    EXPECT_EQ(TLIO::kTLIOContainerHeaderUnreadable, utility.GetStream().GetLastError());
    EXPECT_FALSE(utility.IsOpen());
  }
}

TEST(Container, ShortSourcesNeverOpen) {
  // A DCX container with an 8-byte DCA and no data has exactly 76 bytes.
  const Bytes dcx = DcxContainer(Deflate(6), 0, PlainDca(), Bytes());
  ASSERT_EQ(76u, dcx.size());
  TLSimpleDecompressionUtility utility;
  EXPECT_TRUE(utility.OpenMemory(dcx.data(), 76, nullptr));
  // Needed between the two opens: an open utility refuses any further open, so the 75-byte case
  // would fail for the wrong reason.
  utility.Close();
  EXPECT_FALSE(utility.OpenMemory(dcx.data(), 75, nullptr));
  // Bare DCP: 44 bytes of records are the least that opens.
  const Bytes dcp = DcpContainer(Deflate(6), 0, Bytes());
  ASSERT_EQ(44u, dcp.size());
  EXPECT_TRUE(utility.OpenMemory(dcp.data(), 44, nullptr));
  utility.Close();
  EXPECT_FALSE(utility.OpenMemory(dcp.data(), 43, nullptr));
  const Bytes junk(43, 'D');
  EXPECT_FALSE(utility.OpenMemory(junk.data(), 43, nullptr));
}

// The length in the header must be checked before memory is requested for it.
TEST(Container, RefusedRecordsAllocateNothing) {
  const Bytes packed = cmtest::Compress("algorithm=deflate;level=6", cmtest::Compressible(1000)).data;
  Bytes longDca = PlainDca();
  // 68 + 0xFFFFFFF0 wraps to 52 in 32 bits, which would look like an end inside the source. The
  // check has to hold without relying on that sum.
  StoreBigEndian32(longDca.data() + 4, 0xFFFFFFF0);
  const Bytes container = DcxContainer(Deflate(6), 1000, longDca, packed);
  CountingHeap heap;
  TLSimpleDecompressionUtility::AutoProfileDecStream stream;
  // Set before Open, so that whatever the open allocates is counted.
  stream.SetAllocator(&heap);
  TLIO::TLMemoryInputStream source(container.data(), static_cast<tl_uint32>(container.size()));
  EXPECT_FALSE(stream.Open(&source, nullptr));
  EXPECT_EQ(0, heap.allocations);
}

// The inner stream survives the end of a run and is found again by the next open. The steps change
// one thing at a time: the container form, the level, the algorithm, then the reuse mode.
TEST(Container, InnerStreamIsReusedForTheSameAlgorithmAndLevel) {
  const Bytes input = cmtest::Compressible(3000);
  const Bytes packed6 = cmtest::Compress("algorithm=deflate;level=6", input).data;
  const Bytes packed7 = cmtest::Compress("algorithm=deflate;level=7", input).data;
  const cmtest::Compressed edge = cmtest::Compress("algorithm=deflate_edge;level=7", input);
  TrackingHeap heap;
  {
    // The inner scope destroys the utility, and with it the last inner stream, before the heap's
    // counters are compared.
    TLSimpleDecompressionUtility utility(&heap);
    Bytes out;
    ASSERT_EQ(1, PumpToBuffer(utility, DcxContainer(Deflate(6), 3000, PlainDca(), packed6), out, 3000));
    TLDecompressionStream* first = utility.GetStream().GetInnerStream();
    ASSERT_NE(nullptr, first);
    // Going from DCX to bare DCP keeps the inner stream, because the algorithm and level are the
    // same.
    ASSERT_EQ(1, PumpToBuffer(utility, DcpContainer(Deflate(6), 3000, packed6), out, 3000));
    EXPECT_EQ(first, utility.GetStream().GetInnerStream());
    EXPECT_EQ(0u, heap.freed.count(first));
    EXPECT_EQ(input, out);

    ASSERT_EQ(1, PumpToBuffer(utility, DcxContainer(Deflate(7), 3000, PlainDca(), packed7), out, 3000));
    // A new level is enough to have the old stream destroyed and another made.
    EXPECT_EQ(1u, heap.freed.count(first));
    TLCompressionParameter record;
    ASSERT_TRUE(utility.GetStream().GetInnerStream()->GetParameter(&record));
    EXPECT_EQ(7, record.GetLevel());
    EXPECT_EQ(input, out);

    TLCompressionParameter edgeRecord;
    edgeRecord.InitEdge(7, 0, 0, 0);
    // The Edge data needs its table, so the DCA written by the compressor goes into the container
    // in place of the plain one.
    ASSERT_EQ(1, PumpToBuffer(utility, DcxContainer(edgeRecord, 3000, edge.attribute, edge.data), out, 3000));
    EXPECT_NE(nullptr, dynamic_cast<Edge::EdgeDecompressionStream*>(utility.GetStream().GetInnerStream()));
    EXPECT_EQ(input, out);

    // In this mode even a container with the same record gets a new inner stream, and the one
    // before it is freed.
    utility.GetStream().SetReuseMode(1);
    TLDecompressionStream* before = utility.GetStream().GetInnerStream();
    ASSERT_EQ(1, PumpToBuffer(utility, DcxContainer(edgeRecord, 3000, edge.attribute, edge.data), out, 3000));
    EXPECT_EQ(1u, heap.freed.count(before));
  }
  // Everything made on the heap went back to it.
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(Container, DamagedContainersFailWhereTheCallerSeesIt) {
  const Bytes input = cmtest::Compressible(40000);
  const Bytes packed = cmtest::Compress("algorithm=deflate;level=6", input).data;
  TLSimpleDecompressionUtility utility;
  Bytes out;
  // The data ends before the size the header promised.
  EXPECT_EQ(kTLCMStreamFailed, PumpToBuffer(utility, DcxContainer(Deflate(6), 41000, PlainDca(), packed), out, 41000));
  EXPECT_FALSE(utility.IsOpen());
  // Damaged deflate data.
  Bytes damaged = packed;
  // The first 100 bytes and the header stay as they were, so the open succeeds and the failure
  // comes from Process.
  for (size_t i = 100; i < 400; ++i) damaged[i] = static_cast<tl_uint8>(i * 7);
  EXPECT_EQ(kTLCMStreamFailed, PumpToBuffer(utility, DcxContainer(Deflate(6), 40000, PlainDca(), damaged), out, 40000));
  // Cut short.
  const Bytes cut(packed.begin(), packed.end() - 30);
  EXPECT_EQ(kTLCMStreamFailed, PumpToBuffer(utility, DcxContainer(Deflate(6), 40000, PlainDca(), cut), out, 40000));
  // A caller's buffer smaller than the data: filled, nothing written past it.
  Bytes guarded(20000 + 16, 0xAB);
  const Bytes c = DcxContainer(Deflate(6), 40000, PlainDca(), packed);
  ASSERT_TRUE(utility.OpenMemoryToBuffer(c.data(), static_cast<tl_uint32>(c.size()), guarded.data(), 20000, nullptr));
  // A full buffer counts as finished, although only 20000 of the 40000 bytes were delivered.
  EXPECT_EQ(1, utility.Process(0));
  EXPECT_TRUE(std::equal(input.begin(), input.begin() + 20000, guarded.begin()));
  for (size_t i = 20000; i < guarded.size(); ++i) EXPECT_EQ(0xAB, guarded[i]);
}

TEST(Container, StreamOutputAndSteps) {
  const Bytes input = cmtest::Compressible(150000);
  const cmtest::Compressed table = cmtest::Compress("algorithm=deflate;level=6;seek=true", input);
  TLCompressionParameter record;
  // The record describes data with a table, in step with the DCA that the compressor wrote for it.
  record.InitDeflate(6, 1, 1, 65536);
  const Bytes c = DcxContainer(record, 150000, table.attribute, table.data);
  TLSimpleDecompressionUtility utility;
  TLIO::TLMemoryOutputStream sink(nullptr, 4096, true, 0);
  ASSERT_TRUE(utility.OpenMemoryToStream(c.data(), static_cast<tl_uint32>(c.size()), &sink, 10000, nullptr));
  int calls = 0;
  tl_int32 result = 0;
  // The limit of 1000 calls ends the loop if a pass never gets any further.
  while (result == 0 && calls < 1000) {
    result = utility.Process(1);
    ++calls;
  }
  EXPECT_EQ(1, result);
  EXPECT_GT(calls, 20);  // one pass per call
  ASSERT_EQ(150000, sink.Tell());
  EXPECT_EQ(0, std::memcmp(sink.GetData(), input.data(), 150000));

  // An output that runs out of room stops the pump.
  Bytes small(1000);
  // This target writes into the caller's 1000 bytes and cannot grow, unlike the sink above, which
  // took all 150000.
  TLIO::TLMemoryOutputStream full(small.data(), 1000);
  ASSERT_TRUE(utility.OpenMemoryToStream(c.data(), static_cast<tl_uint32>(c.size()), &full, 0, nullptr));
  EXPECT_EQ(kTLCMStreamFailed, utility.Process(0));
  EXPECT_FALSE(utility.IsOpen());
}

// An open and an output are separate states. Missing output is noticed only by Process, which then
// closes the utility.
TEST(Container, OutputRules) {
  const Bytes input = cmtest::Compressible(2000);
  const Bytes packed = cmtest::Compress("algorithm=deflate;level=6", input).data;
  const Bytes c = DcpContainer(Deflate(6), 2000, packed);
  TLSimpleDecompressionUtility utility;
  // Open without an output: buffer output with no buffer is refused.
  ASSERT_TRUE(utility.OpenMemory(c.data(), static_cast<tl_uint32>(c.size()), nullptr));
  EXPECT_EQ(kTLCMNoOutputBuffer, utility.Process(0));
  EXPECT_FALSE(utility.IsOpen());
  // The output may be chosen after the open.
  Bytes out(2000);
  ASSERT_TRUE(utility.OpenMemory(c.data(), static_cast<tl_uint32>(c.size()), nullptr));
  // The refused second open leaves the first one untouched, as the rest of the run shows.
  EXPECT_FALSE(utility.OpenMemory(c.data(), static_cast<tl_uint32>(c.size()), nullptr));
  ASSERT_TRUE(utility.SetOutputBuffer(out.data(), 2000));
  EXPECT_EQ(1, utility.Process(0));
  EXPECT_EQ(input, out);
  // Closed with an output set: refused; after Close any output may be set.
  TLIO::TLMemoryOutputStream sink(nullptr, 100, true, 0);
  ASSERT_TRUE(utility.OpenMemoryToBuffer(c.data(), static_cast<tl_uint32>(c.size()), out.data(), 2000, nullptr));
  // Closes only the stream inside, behind the utility's back. The utility still holds its output
  // buffer and accepts no other output until its own Close.
  utility.GetStream().Close();
  EXPECT_FALSE(utility.SetOutputStream(&sink, 0));
  utility.Close();
  EXPECT_TRUE(utility.SetOutputStream(&sink, 0));
  // The sink is destroyed before the utility, as locals go in reverse order, so the utility is
  // closed while the sink still exists.
  utility.Close();
}

// The bare form has no DCA, so the table that Edge data depends on has to come from the caller.
// The same container is refused without it and opens with it.
TEST(Container, BareDcpTakesTheCallersTable) {
  const Bytes input = cmtest::Compressible(80000);
  const cmtest::Compressed edge = cmtest::Compress("algorithm=deflate_edge;level=5", input);
  TLCompressionParameter record;
  record.InitEdge(5, 0, 0, 0);
  const Bytes c = DcpContainer(record, 80000, edge.data, 0);
  TLSimpleDecompressionUtility utility;
  Bytes out(80000);
  EXPECT_FALSE(utility.OpenMemoryToBuffer(c.data(), static_cast<tl_uint32>(c.size()), out.data(), 80000, nullptr));
  // The attribute points into `edge`, which therefore has to stay alive while the container is
  // being read.
  ASSERT_TRUE(
      utility.OpenMemoryToBuffer(c.data(), static_cast<tl_uint32>(c.size()), out.data(), 80000, edge.Attribute()));
  EXPECT_EQ(1, utility.Process(0));
  EXPECT_EQ(input, out);
}
