// A layout of 2000 entries (models, events, regions and parts of mixed types, with
// part links, grouped parts and connections), loaded into a capsule and released, beside
// a plain copy of the same bytes into a 16-byte aligned block (from the C library and
// from the engine's default heap). Target: at most 4x the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace {

// Names are a prefix and an index, such as "p999", far below the 32-byte buffer; snprintf would
// cut a longer one short. They are unique within a kind because each kind has its own prefix.
std::string Name(const char* prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof(text), "%s%d", prefix, i);
  return text;
}

// The layout is written once, on the first call, and later calls return the same bytes. The
// benchmarks call it before their loops, so building it is not timed.
const std::string& Layout() {
  static const std::string bytes = [] {
    reswrite::MsbDesc d;
    for (int i = 0; i < 200; ++i) {
      reswrite::MsbEntryDesc m;
      m.name = Name("m", i);
      m.type = i % 9;
      d.models.push_back(m);
    }
    for (int i = 0; i < 400; ++i) {
      reswrite::MsbEntryDesc e;
      e.name = Name("ev", i);
      // The first 200 events are all type 4; the rest cycle through types 0 to 12, which yields 15
      // more of type 4 (212, 225, up to 394). The link data below is chosen by type, so those get
      // it as well.
      e.type = i < 200 ? 4 : i % 13;
      e.id = i;
      if (e.type == 4) e.typeData = reswrite::MsbPartLinkEventData(1000 + i % 300);
      d.events.push_back(e);
    }
    for (int i = 0; i < 400; ++i) {
      reswrite::MsbEntryDesc r;
      r.name = Name("r", i);
      r.rotation[1] = static_cast<float>(i);
      d.regions.push_back(r);
    }
    for (int i = 0; i < 1000; ++i) {
      reswrite::MsbEntryDesc p;
      p.name = Name("p", i);
      // Gives 300 parts of type 0, 300 of type 1, 300 of type 2 and 100 of type 11. For types 1
      // and 2, i % 300 restarts at 0, so part 300 carries 0 and part 599 carries 299, matching the
      // number of type 0 parts.
      p.type = i < 300 ? 0 : i < 600 ? 1 : i < 900 ? 2 : 11;
      p.id = 10000 + i;
      p.rotation[0] = static_cast<float>(i % 360);
      if (p.type == 1) p.typeData = reswrite::MsbLinkedPartData(i % 300);
      if (p.type == 2) p.typeData = reswrite::MsbGroupedPartData(i % 300);
      if (p.type == 11) p.typeData = reswrite::MsbConnectionData(static_cast<std::int8_t>(10 + i % 5), 0);
      d.parts.push_back(p);
    }
    return reswrite::WriteMsb(d);
  }();
  return bytes;
}

void BM_LoadLayout(benchmark::State& state) {
  // Switches tracing off for the process, so that trace output is not part of the load time.
  TLTraceSetEnabled(false);
  if (!MsbMan::GetInstance()) MsbMan::Create();
  const std::string& bytes = Layout();
  for (auto _ : state) {
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    benchmark::DoNotOptimize(c->GetPartCount(1));
    // Releasing in the same iteration makes the release part of the measured cost and keeps
    // capsules of this one name from piling up.
    MsbMan::GetInstance()->ReleaseMsb(c);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadLayout);

void BM_CopyLayoutBytes(benchmark::State& state) {
  const std::string& bytes = Layout();
  for (auto _ : state) {
    // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded up
    // to 16: 100 bytes would become 112. Only the real size is copied.
    void* copy = std::aligned_alloc(16, (bytes.size() + 15) / 16 * 16);
    std::memcpy(copy, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyLayoutBytes);

// The same copy with the block taken from the engine's default heap, so the difference from the
// benchmark above is the cost of the allocator.
void BM_CopyLayoutBytesEngineHeap(benchmark::State& state) {
  const std::string& bytes = Layout();
  for (auto _ : state) {
    void* copy = TLAllocate(bytes.size(), 16, TLGetDefaultHeap());
    std::memcpy(copy, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy);
    TLDeallocate(copy);
  }
}
BENCHMARK(BM_CopyLayoutBytesEngineHeap);

}  // namespace
