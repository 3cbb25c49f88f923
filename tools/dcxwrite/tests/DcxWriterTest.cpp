/*
 * Tests the container writer at three levels. Containers built in memory are unpacked again by the
 * engine's decompression utility, single header fields are compared at fixed offsets with zlib as
 * a second judge of the data, and the command line is run on files in a temporary folder. The
 * small helpers build options, write a container and unpack it to a buffer or to a stream.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/Compression/tests/CompressionTestSupport.h"
#include "tools/dcxwrite/DcxWriter.h"

using cmtest::BE32;
using cmtest::Bytes;
using GWTools::ContainerKind;
using GWTools::ContainerOptions;

namespace {

// EXPECT_TRUE records a failure without stopping, so after one the caller goes on with whatever is
// in out.
Bytes Write(const ContainerOptions& options, const Bytes& input) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteContainer(options, input.data(), input.size(), &out, &error)) << error;
  return out;
}

ContainerOptions Options(ContainerKind kind, tl_uint32 blockSize = 65536, tl_uint32 alignment = 0) {
  ContainerOptions o;
  o.kind = kind;
  o.blockSize = blockSize;
  o.alignment = alignment;
  return o;
}

Bytes PumpToBuffer(const Bytes& container, size_t size) {
  TLCM::TLSimpleDecompressionUtility utility;
  // Empty input still gets a one-byte buffer, so the utility is handed real storage. The resize
  // after the run trims it back for the comparison.
  Bytes out(size ? size : 1);
  EXPECT_TRUE(utility.OpenMemoryToBuffer(container.data(), static_cast<tl_uint32>(container.size()), out.data(),
                                         static_cast<tl_uint32>(out.size()), nullptr));
  EXPECT_EQ(size, utility.GetUncompressedSize());
  EXPECT_EQ(1, utility.Process(0));
  out.resize(size);
  return out;
}

Bytes PumpToStream(const Bytes& container) {
  TLCM::TLSimpleDecompressionUtility utility;
  TLIO::TLMemoryOutputStream sink(nullptr, 4096, true, 0);
  EXPECT_TRUE(
      utility.OpenMemoryToStream(container.data(), static_cast<tl_uint32>(container.size()), &sink, 4000, nullptr));
  EXPECT_EQ(1, utility.Process(0));
  const tl_uint8* data = sink.GetData();
  // The null check covers a sink that holds no buffer, as can happen with empty input.
  return data ? Bytes(data, data + sink.Tell()) : Bytes();
}

}  // namespace

TEST(DcxWriter, EveryKindComesBackThroughThePump) {
  struct Kind {
    const char* name;
    ContainerOptions options;
  };
  // Blocks of 1000 bytes split the 150000-byte input into 150 blocks, which exercises a long seek
  // table. The last entry passes block size 0 to show that kinds without a table ignore it.
  const Kind kinds[] = {
      {"dflt", Options(ContainerKind::kDeflate)},
      {"dflt-table", Options(ContainerKind::kDeflateTable, 65536)},
      {"dflt-table small blocks", Options(ContainerKind::kDeflateTable, 1000, 8)},
      {"edge", Options(ContainerKind::kEdge)},
      {"edge 64", Options(ContainerKind::kEdge, 20000, 64)},
      {"dcp", Options(ContainerKind::kBareDcp)},
      {"dcp 16", Options(ContainerKind::kBareDcp, 0, 16)},
  };
  // The inputs cover data that shrinks, data that hardly does, a single byte and nothing at all.
  const Bytes inputs[] = {cmtest::Compressible(150000), cmtest::Incompressible(70000), cmtest::Compressible(1),
                          Bytes()};
  for (const Kind& kind : kinds) {
    for (const Bytes& input : inputs) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(input.size()) + " bytes");
      const Bytes container = Write(kind.options, input);
      EXPECT_EQ(input, PumpToBuffer(container, input.size()));
      EXPECT_EQ(input, PumpToStream(container));
    }
  }
}

TEST(DcxWriter, DcxHeaderFields) {
  const Bytes input = cmtest::Compressible(100000);
  const Bytes edge = Write(Options(ContainerKind::kEdge), input);
  EXPECT_EQ(0, std::memcmp(edge.data(), "DCX\0", 4));
  EXPECT_EQ(0x10000u, BE32(edge, 4));
  EXPECT_EQ(24u, BE32(edge, 8));
  EXPECT_EQ(36u, BE32(edge, 12));
  EXPECT_EQ(68u, BE32(edge, 16));
  EXPECT_EQ(0, std::memcmp(edge.data() + 24, "DCS\0", 4));
  // The DCS record holds the unpacked size at 24 + 4 and the packed size at 24 + 8.
  EXPECT_EQ(100000u, BE32(edge, 28));
  EXPECT_EQ(0, std::memcmp(edge.data() + 36, "DCP\0EDGE", 8));
  EXPECT_EQ(0, std::memcmp(edge.data() + 68, "DCA\0", 4));
  // 100000 bytes in blocks of 65536 make one full block and one of 34464.
  EXPECT_EQ(76u, BE32(edge, 72));  // two blocks
  EXPECT_EQ(0, std::memcmp(edge.data() + 76, "EgdT", 4));
  const tl_uint32 dataOffset = BE32(edge, 20);
  EXPECT_EQ(0u, dataOffset % 16);
  // The packed size reaches exactly to the end of the file, so nothing follows the data in a DCX.
  EXPECT_EQ(edge.size() - dataOffset, BE32(edge, 32));

  // Plain "DFLT" data is what zlib itself inflates.
  const Bytes plain = Write(Options(ContainerKind::kDeflate), input);
  EXPECT_EQ(8u, BE32(plain, 72));
  const tl_uint32 start = BE32(plain, 20);
  // The DCA record is only its 8-byte head here, and alignment 1 adds no padding: 68 + 8 = 76.
  EXPECT_EQ(76u, start);
  Bytes out(100000);
  uLongf length = 100000;
  ASSERT_EQ(Z_OK, uncompress(out.data(), &length, plain.data() + start, static_cast<uLong>(plain.size() - start)));
  EXPECT_EQ(100000u, length);
  EXPECT_EQ(input, out);

  // Bare DCP: records, padding, data, padding.
  const Bytes dcp = Write(Options(ContainerKind::kBareDcp, 0, 16), input);
  EXPECT_EQ(0, std::memcmp(dcp.data(), "DCP\0DFLT", 8));
  EXPECT_EQ(16, TLCM::LoadBigEndian16(dcp.data() + 28));
  // In a bare DCP the DCS record follows the 32-byte DCP record, so its packed size lies at 32 +
  // 8.
  const tl_uint32 packed = BE32(dcp, 40);
  // The expression rounds the packed size up to a multiple of 16, for example 100 to 112; 48 is
  // the 44 bytes of records after padding.
  EXPECT_EQ(48 + ((packed + 15) & ~15u), dcp.size());
  // uncompress overwrites length with the unpacked size, so the capacity is set again before each
  // call.
  length = 100000;
  ASSERT_EQ(Z_OK, uncompress(out.data(), &length, dcp.data() + 48, packed));
  EXPECT_EQ(input, out);
}

TEST(DcxWriter, RefusesSettingsItCannotWrite) {
  const Bytes input = cmtest::Compressible(10);
  Bytes out;
  std::string error;
  // 24 is a multiple of 8 but not a power of two.
  ContainerOptions o = Options(ContainerKind::kEdge, 65536, 24);
  EXPECT_FALSE(GWTools::WriteContainer(o, input.data(), input.size(), &out, &error));
  EXPECT_NE(std::string::npos, error.find("alignment"));
  o = Options(ContainerKind::kDeflateTable, 0);
  EXPECT_FALSE(GWTools::WriteContainer(o, input.data(), input.size(), &out, &error));
  o = Options(ContainerKind::kDeflate);
  o.level = 0;
  EXPECT_FALSE(GWTools::WriteContainer(o, input.data(), input.size(), &out, &error));
  ContainerKind kind;
  EXPECT_TRUE(GWTools::ParseContainerKind("dflt-table", &kind));
  EXPECT_EQ(ContainerKind::kDeflateTable, kind);
  EXPECT_FALSE(GWTools::ParseContainerKind("DFLT", &kind));
}

TEST(DcxWriter, CommandLineWritesWholeFilesOnly) {
  // mkdtemp fills in the X characters in place, so the pattern has to be a writable array.
  char pattern[] = "/tmp/gw-dcxwrite-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string dir = pattern;
  const Bytes input = cmtest::Compressible(30000);
  {
    // The enclosing block destroys the stream, which flushes the file before the tool reads it.
    std::ofstream f(dir + "/in.bin", std::ios::binary);
    f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
  }
  const std::string in = dir + "/in.bin", out = dir + "/out.dcx";
  const char* good[] = {"dcxwrite", "--kind", "edge", "--level", "5", in.c_str(), out.c_str()};
  ASSERT_EQ(0, GWTools::RunDcxWrite(7, good));
  std::ifstream f(out, std::ios::binary);
  const Bytes written((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(input, PumpToBuffer(written, input.size()));

  const std::string refused = dir + "/refused.dcx";
  const char* badLevel[] = {"dcxwrite", "--level", "12", in.c_str(), refused.c_str()};
  // 12 parses as a number, so the refusal comes from WriteContainer and gives 1, not the usage
  // status 2.
  EXPECT_EQ(1, GWTools::RunDcxWrite(5, badLevel));
  const std::string missing = dir + "/missing.bin";
  const char* noInput[] = {"dcxwrite", missing.c_str(), refused.c_str()};
  EXPECT_EQ(1, GWTools::RunDcxWrite(3, noInput));
  const char* badKind[] = {"dcxwrite", "--kind", "zip", in.c_str(), refused.c_str()};
  EXPECT_EQ(2, GWTools::RunDcxWrite(5, badKind));
  const char* onePath[] = {"dcxwrite", in.c_str()};
  EXPECT_EQ(2, GWTools::RunDcxWrite(2, onePath));
  // Nothing but the input and the one good output is left in the folder.
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    }
    closedir(d);
  }
  // readdir promises no order, so the names are sorted before the comparison. A temporary file
  // left behind would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"in.bin", "out.dcx"}), names);
  (void)!system(("rm -rf '" + dir + "'").c_str());
}
