// The robust heap and the small-object allocator beside the C library's malloc and
// free, on the regular heap benchmark's workloads: 1024 blocks of mixed sizes (16 to
// 4096 bytes) released in LIFO, FIFO and random order; and, for the small-object
// allocator, the same with sizes of 1 to 128 bytes, the sizes its pools serve. The
// small-object allocator is built as the engine's global one (pools of 16 to 128
// bytes in steps of 16, chunks of 4096 bytes, multi-threaded, over a locked regular
// heap), but its parent heap holds 16 MiB, so that the requests it passes on (the
// blocks above 128 bytes) all find room. The "ratio" counter is allocator time over
// malloc time (below 1: faster). Every request is checked: a null reports the case
// as an error.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"

namespace {

enum class Order { kLifo, kFifo, kRandom };

constexpr int kBlocks = 1024;
constexpr tl_uint32 kHeapBytes = 8u << 20;
constexpr tl_uint32 kParentBytes = 16u << 20;  // 1024 blocks of up to 4096 bytes, with room to spare

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Sequence {
  Sequence(Order order, tl_uint32 smallest, tl_uint32 largest) {
    std::mt19937 rng(42);
    for (int i = 0; i < kBlocks; ++i) sizes.push_back(smallest + rng() % (largest - smallest + 1));
    for (int i = 0; i < kBlocks; ++i) release.push_back(i);
    if (order == Order::kLifo) std::reverse(release.begin(), release.end());
    if (order == Order::kRandom) std::shuffle(release.begin(), release.end(), rng);
  }
  std::vector<tl_uint32> sizes;
  std::vector<int> release;
};

// One pass: allocate every block, then release them in the sequence's order. A
// negative time when a request came back null (what was allocated is released).
template <class Alloc, class Free>
double Pass(const Sequence& seq, std::vector<void*>& blocks, Alloc alloc, Free release) {
  const double start = Now();
  bool failed = false;
  for (int i = 0; i < kBlocks; ++i) {
    blocks[i] = alloc(seq.sizes[i]);
    failed |= blocks[i] == nullptr;
  }
  for (int i : seq.release) {
    if (blocks[i] != nullptr) release(blocks[i], seq.sizes[i]);
  }
  const double time = Now() - start;
  return failed ? -1 : time;
}

template <class Alloc, class Free>
void Run(benchmark::State& state, const Sequence& seq, Alloc alloc, Free release) {
  std::vector<void*> blocks(kBlocks);
  double time = 0, mallocTime = 0;
  for (auto _ : state) {
    const double t = Pass(seq, blocks, alloc, release);
    benchmark::DoNotOptimize(blocks.data());
    const double m = Pass(seq, blocks, [](tl_uint32 n) { return std::malloc(n); }, [](void* p, tl_uint32) { std::free(p); });
    benchmark::DoNotOptimize(blocks.data());
    if (t < 0 || m < 0) {
      state.SkipWithError("an allocation returned null");
      return;
    }
    time += t;
    mallocTime += m;
  }
  const double ops = 2.0 * kBlocks * static_cast<double>(state.iterations());
  state.counters["ns_per_op"] = time / ops;
  state.counters["malloc_ns_per_op"] = mallocTime / ops;
  state.counters["ratio"] = mallocTime > 0 ? time / mallocTime : 0;
}

void Robust(benchmark::State& state, Order order) {
  std::vector<unsigned char> buffer(kHeapBytes);
  TLKR::TLRobustHeap heap;
  heap.Initialize(buffer.data(), kHeapBytes);
  Run(state, Sequence(order, 16, 4096), [&](tl_uint32 n) { return heap.Allocate(n); },
      [&](void* p, tl_uint32) { heap.Free(p); });
}

void SmallObjects(benchmark::State& state, Order order, tl_uint32 largest) {
  std::vector<unsigned char> buffer(kParentBytes);
  TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent;
  if (!parent.SetupInBuffer(buffer.data(), kParentBytes)) {
    state.SkipWithError("parent heap set-up failed");
    return;
  }
  {
    TLKR::TLGlobalSmallObjectAllocator a(parent.GetAllocator(), 4096, 128, 8, 16);
    Run(state, Sequence(order, largest == 128 ? 1 : 16, largest), [&](tl_uint32 n) { return a.Allocate(n); },
        [&](void* p, tl_uint32 n) { a.Free(p, n); });
  }
  parent.Shutdown();
}

void RobustLifo(benchmark::State& s) { Robust(s, Order::kLifo); }
void RobustFifo(benchmark::State& s) { Robust(s, Order::kFifo); }
void RobustRandom(benchmark::State& s) { Robust(s, Order::kRandom); }
void SmallObjectLifo(benchmark::State& s) { SmallObjects(s, Order::kLifo, 4096); }
void SmallObjectFifo(benchmark::State& s) { SmallObjects(s, Order::kFifo, 4096); }
void SmallObjectRandom(benchmark::State& s) { SmallObjects(s, Order::kRandom, 4096); }
void SmallObjectTinyLifo(benchmark::State& s) { SmallObjects(s, Order::kLifo, 128); }
void SmallObjectTinyFifo(benchmark::State& s) { SmallObjects(s, Order::kFifo, 128); }
void SmallObjectTinyRandom(benchmark::State& s) { SmallObjects(s, Order::kRandom, 128); }

BENCHMARK(RobustLifo);
BENCHMARK(RobustFifo);
BENCHMARK(RobustRandom);
BENCHMARK(SmallObjectLifo);
BENCHMARK(SmallObjectFifo);
BENCHMARK(SmallObjectRandom);
BENCHMARK(SmallObjectTinyLifo);
BENCHMARK(SmallObjectTinyFifo);
BENCHMARK(SmallObjectTinyRandom);

}  // namespace
