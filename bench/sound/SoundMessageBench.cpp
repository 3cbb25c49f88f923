// The sound message ring beside a plain byte vector: 10000 cue messages (12 bytes each,
// the play message) posted through the ring's front door (code and size checks, the
// buffer lock, the used-bytes count under its own lock) and drained by the sound
// thread's reader (a header read, a payload read, a handler call each), against the
// same bytes appended to a reserved std::vector and walked. The "ratio" counter is
// ring time over vector time; the target is at most 3. A message the ring refuses
// reports the case as an error.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCRingBuffer.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace TLVC;

constexpr int kMessages = 10000;
constexpr tl_uint32 kCapacity = 131072;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

void Count(void* context, const VCMessageView& m) { *static_cast<tl_uint64*>(context) += m.U32(8); }

double RingRound(VCMessageRingBuffer& ring, tl_uint64* sum, bool* refused) {
  const double start = Now();
  for (int i = 0; i < kMessages; ++i) {
    if (!ring.PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCuePlay, static_cast<tl_uint32>(i))))
      *refused = true;
  }
  while (ring.GetUsedBytes() != 0) VCDrainMessages(ring, &Count, sum);
  return Now() - start;
}

double VectorRound(std::vector<tl_uint8>& bytes, tl_uint64* sum) {
  const double start = Now();
  bytes.clear();
  for (int i = 0; i < kMessages; ++i) {
    const VCSmallMessage m = VCBuildValueMessage(kVCCategoryCue, VCMsg::kCuePlay, static_cast<tl_uint32>(i));
    bytes.insert(bytes.end(), m.Data(), m.Data() + 12);
  }
  for (size_t at = 0; at < bytes.size(); at += 12) *sum += VCMessageView(bytes.data() + at).U32(8);
  return Now() - start;
}

void BM_PostAndDrainCueMessages(benchmark::State& state) {
  VCMessageRingBuffer ring;
  if (!ring.Allocate(kCapacity, TLGetDefaultHeap())) {
    state.SkipWithError("no ring storage");
    return;
  }
  std::vector<tl_uint8> bytes;
  bytes.reserve(kMessages * 12);
  double ringNs = 0, vectorNs = 0;
  tl_uint64 sum = 0;
  bool refused = false;
  for (auto _ : state) {
    ringNs += RingRound(ring, &sum, &refused);
    vectorNs += VectorRound(bytes, &sum);
  }
  if (refused) state.SkipWithError("the ring refused a message");
  benchmark::DoNotOptimize(sum);
  state.counters["ring_ns_per_message"] = ringNs / static_cast<double>(state.iterations()) / kMessages;
  state.counters["vector_ns_per_message"] = vectorNs / static_cast<double>(state.iterations()) / kMessages;
  state.counters["ratio"] = vectorNs > 0 ? ringNs / vectorNs : 0;
}
BENCHMARK(BM_PostAndDrainCueMessages)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
