// Allocate/free of mixed sizes (16 to 4096 bytes) in LIFO, FIFO and random release
// order, on the regular heap and the bi-heap, each beside the C library's malloc and
// free on the same sequence in the same run. The "ratio" counter is heap time over
// malloc time (below 1: the heap is faster).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"

namespace {

// Each benchmark function picks a heap type and an order and hands them to Run, which sets the
// heap up on its own buffer and builds one Sequence. Every iteration sends that sequence through
// Pass twice, first to the heap and then to malloc, reusing one pointer table. The summed times
// become the counters; the library's own time column covers both passes together.
enum class Order { kLifo, kFifo, kRandom };

constexpr int kBlocks = 1024;
// With all 1024 blocks live at the 4096-byte maximum the payload is 4 MiB, so half the buffer
// remains for the heap's own data and fragmentation.
constexpr tl_uint32 kHeapBytes = 8u << 20;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Sequence {
  explicit Sequence(Order order) {
    std::mt19937 rng(42);
    // Sizes are drawn from the fixed seed before the shuffle uses rng, so all three orders request
    // the same sizes and differ only in release.
    for (int i = 0; i < kBlocks; ++i) sizes.push_back(16 + rng() % (4096 - 16 + 1));
    for (int i = 0; i < kBlocks; ++i) release.push_back(i);
    if (order == Order::kLifo) std::reverse(release.begin(), release.end());
    if (order == Order::kRandom) std::shuffle(release.begin(), release.end(), rng);
  }
  std::vector<tl_uint32> sizes;
  std::vector<int> release;
};

template <class Alloc, class Free>
double Pass(const Sequence& seq, std::vector<void*>& blocks, Alloc alloc, Free release) {
  const double start = Now();
  for (int i = 0; i < kBlocks; ++i) blocks[i] = alloc(seq.sizes[i]);
  // Each index occurs once in release, so a pass frees exactly the blocks it allocated.
  for (int i : seq.release) release(blocks[i]);
  return Now() - start;
}

template <class Heap>
void Run(benchmark::State& state, Order order) {
  std::vector<unsigned char> buffer(kHeapBytes);
  Heap heap;
  heap.Setup(buffer.data(), kHeapBytes);
  const Sequence seq(order);
  std::vector<void*> blocks(kBlocks);
  double heapTime = 0, mallocTime = 0;
  for (auto _ : state) {
    heapTime += Pass(seq, blocks, [&](tl_uint32 n) { return heap.Allocate(n); }, [&](void* p) { heap.Free(p); });
    benchmark::DoNotOptimize(blocks.data());
    mallocTime += Pass(seq, blocks, [](tl_uint32 n) { return std::malloc(n); }, [](void* p) { std::free(p); });
    benchmark::DoNotOptimize(blocks.data());
  }
  // Allocations and frees each count as one operation: 10 iterations give 2 * 1024 * 10 = 20480.
  const double ops = 2.0 * kBlocks * static_cast<double>(state.iterations());
  state.counters["heap_ns_per_op"] = heapTime / ops;
  state.counters["malloc_ns_per_op"] = mallocTime / ops;
  state.counters["ratio"] = mallocTime > 0 ? heapTime / mallocTime : 0;
}

void RegularLifo(benchmark::State& s) { Run<TLKR::TLRegularHeap>(s, Order::kLifo); }
void RegularFifo(benchmark::State& s) { Run<TLKR::TLRegularHeap>(s, Order::kFifo); }
void RegularRandom(benchmark::State& s) { Run<TLKR::TLRegularHeap>(s, Order::kRandom); }
void BiHeapLifo(benchmark::State& s) { Run<TLKR::TLBiHeap>(s, Order::kLifo); }
void BiHeapFifo(benchmark::State& s) { Run<TLKR::TLBiHeap>(s, Order::kFifo); }
void BiHeapRandom(benchmark::State& s) { Run<TLKR::TLBiHeap>(s, Order::kRandom); }

BENCHMARK(RegularLifo);
BENCHMARK(RegularFifo);
BENCHMARK(RegularRandom);
BENCHMARK(BiHeapLifo);
BENCHMARK(BiHeapFifo);
BENCHMARK(BiHeapRandom);

}  // namespace
