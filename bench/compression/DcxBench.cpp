// Inflating a DCX container through TLSimpleDecompressionUtility (header reading, the
// registry's stream, the pump) against zlib's own inflate of the same deflate data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace {

// Builds one 4 MiB sample and its compressed containers, then times inflating them. The three
// benchmarks share a Fixture made at the first Data() call, before a timed loop starts, and
// allocate their output buffer ahead of the loop, so neither compression nor allocation is
// measured. The utility runs compare the output with the sample once the loop is over; the zlib
// run relies on the return code.
const size_t kSize = 4 << 20;

// Text-like data: deflates to about a quarter.
std::vector<tl_uint8> Sample() {
  static const char* const kWords[] = {"lantern ", "ashen ", "gloam ", "ward ", "ember ", "vault ", "\n", "bell "};
  std::vector<tl_uint8> out;
  out.reserve(kSize);
  // The fixed starting state gives the same bytes on every run, so timings of different runs
  // compare.
  tl_uint32 state = 99;
  while (out.size() < kSize) {
    state = state * 1103515245u + 12345u;
    // Bits 16 to 18 pick one of the eight words. The size test inside the loop cuts the last word
    // short, so the sample ends at exactly kSize bytes, the length the later memcmp reads.
    for (const char* p = kWords[(state >> 16) & 7]; *p && out.size() < kSize; ++p)
      out.push_back(static_cast<tl_uint8>(*p));
    if (out.size() < kSize && ((state >> 8) & 7) == 0) out.push_back(static_cast<tl_uint8>('0' + (state >> 24) % 10));
  }
  return out;
}

struct Fixture {
  // Must stay the first member: members are initialised in declaration order and Make reads input.
  std::vector<tl_uint8> input = Sample();
  std::vector<tl_uint8> deflate = Make(GWTools::ContainerKind::kDeflate);
  std::vector<tl_uint8> edge = Make(GWTools::ContainerKind::kEdge);

  std::vector<tl_uint8> Make(GWTools::ContainerKind kind) {
    GWTools::ContainerOptions options;
    options.kind = kind;
    options.level = 6;
    std::vector<tl_uint8> out;
    std::string error;
    GWTools::WriteContainer(options, input.data(), input.size(), &out, &error);
    return out;
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void InflateByUtility(benchmark::State& state, const std::vector<tl_uint8>& container) {
  std::vector<tl_uint8> out(kSize);
  TLCM::TLSimpleDecompressionUtility utility;
  for (auto _ : state) {
    // Opening is repeated in every pass, so the header reading is part of the measured time.
    utility.OpenMemoryToBuffer(container.data(), static_cast<tl_uint32>(container.size()), out.data(),
                               static_cast<tl_uint32>(out.size()), nullptr);
    if (utility.Process(0) != 1) state.SkipWithError("the pump failed");
    benchmark::DoNotOptimize(out.data());
  }
  if (std::memcmp(out.data(), Data().input.data(), kSize) != 0) state.SkipWithError("wrong bytes");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_DcxDeflateByUtility(benchmark::State& state) { InflateByUtility(state, Data().deflate); }
void BM_DcxEdgeByUtility(benchmark::State& state) { InflateByUtility(state, Data().edge); }

// The same zlib data as the DFLT container holds, inflated by zlib alone.
void BM_ZlibUncompress(benchmark::State& state) {
  const std::vector<tl_uint8>& container = Data().deflate;
  const tl_uint32 start = TLCM::LoadBigEndian32(container.data() + 20);
  std::vector<tl_uint8> out(kSize);
  for (auto _ : state) {
    // uncompress takes the buffer's capacity here and overwrites it with the size produced, so it
    // is set again in each pass.
    uLongf length = kSize;
    if (uncompress(out.data(), &length, container.data() + start, container.size() - start) != Z_OK) {
      state.SkipWithError("zlib failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

}  // namespace

BENCHMARK(BM_DcxDeflateByUtility)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DcxEdgeByUtility)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
