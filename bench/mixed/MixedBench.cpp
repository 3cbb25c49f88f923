// The mixed workload: 1M operations per thread on blocks of 8 to 512 bytes, each one
// picking a slot of a fixed table at random (fixed seed) and allocating into it when
// empty or freeing it when full, so about half the operations allocate and half free.
// Every allocator runs it once on one thread and once on four threads sharing it,
// beside the C library's malloc and free on the same sequences in the same run; the
// regular heap also runs unlocked and with one unlocked heap per thread. The "ratio"
// counter is allocator time over malloc time (below 1: faster). Where Debian's mimalloc
// is installed (libmimalloc-dev, opened at run time without taking over the process's
// malloc) it runs the same sequences too: "mimalloc_ns_per_op" and "ratio_mimalloc",
// allocator time over mimalloc's. A null from any request is an error. The small-object
// allocator runs over a robust parent and over a regular one (SmallObjectsOverRegular,
// as the engine's global allocator has), and also runs the workload on blocks of 8 to
// 128 bytes only, which its pools serve without the parent heap (SmallObjectsPoolsOnly,
// its references on the same sizes).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"

namespace {

constexpr int kOps = 1000000;
constexpr int kSlots = 4096;
constexpr tl_uint32 kSmallest = 8, kLargest = 512, kPoolLargest = 128;
constexpr tl_uint32 kHeapBytes = 64u << 20;  // room for four threads' live blocks and fragmentation

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Op {
  tl_uint32 slot;
  tl_uint32 size;
};

// The largest block the running case asks for (set before its first run).
tl_uint32 g_largest = kLargest;

// One thread's operations: a slot and, for an allocation, its size.
const std::vector<Op>& Ops(int thread) {
  static std::vector<Op> ops[2][4];
  std::vector<Op>& mine = ops[g_largest == kLargest ? 0 : 1][thread];
  if (mine.empty()) {
    std::mt19937 rng(1234 + thread);
    mine.resize(kOps);
    for (Op& op : mine) {
      op.slot = rng() % kSlots;
      op.size = kSmallest + rng() % (g_largest - kSmallest + 1);
    }
  }
  return mine;
}

// Runs one thread's operations; returns false when a request came back null. Blocks
// still live at the end are freed outside the timing.
template <class Alloc, class Free>
bool Work(int thread, Alloc alloc, Free release, double& time) {
  const std::vector<Op>& ops = Ops(thread);
  std::vector<void*> slots(kSlots, nullptr);
  std::vector<tl_uint32> sizes(kSlots, 0);
  bool ok = true;
  const double start = Now();
  for (const Op& op : ops) {
    void*& slot = slots[op.slot];
    if (slot == nullptr) {
      slot = alloc(op.size);
      if (slot == nullptr) {
        ok = false;
        break;
      }
      sizes[op.slot] = op.size;
      *static_cast<volatile unsigned char*>(slot) = 1;
    } else {
      release(slot, sizes[op.slot]);
      slot = nullptr;
    }
  }
  time = Now() - start;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i] != nullptr) release(slots[i], sizes[i]);
  }
  return ok;
}

// Runs the workload on `threads` threads at once; the time is the longest thread's.
template <class Alloc, class Free>
bool RunThreads(int threads, Alloc alloc, Free release, double& time) {
  if (threads == 1) return Work(0, alloc, release, time);
  for (int t = 0; t < threads; ++t) Ops(t);
  std::vector<double> times(threads);
  std::atomic<bool> ok{true};
  std::atomic<int> ready{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < threads) {
      }
      if (!Work(t, alloc, release, times[t])) ok = false;
    });
  }
  for (auto& thread : pool) thread.join();
  time = 0;
  for (double t : times) time = t > time ? t : time;
  return ok;
}

void* MallocOf(tl_uint32 n) { return std::malloc(n); }
void FreeOf(void* p, tl_uint32) { std::free(p); }

// mimalloc's own entry points, from its library opened locally (its malloc and free,
// which would replace the C library's if linked, stay out of the process's scope).
struct Mimalloc {
  void* (*allocate)(size_t) = nullptr;
  void (*release)(void*) = nullptr;
  Mimalloc() {
    void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
    release = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
    if (allocate == nullptr || release == nullptr) allocate = nullptr;
  }
};
const Mimalloc& TheMimalloc() {
  static const Mimalloc mimalloc;
  return mimalloc;
}
// Read without a guard in the timed loop (set before the first run).
void* (*g_miAllocate)(size_t) = nullptr;
void (*g_miRelease)(void*) = nullptr;
void* MiMallocOf(tl_uint32 n) { return g_miAllocate(n); }
void MiFreeOf(void* p, tl_uint32) { g_miRelease(p); }

// Puts the counters of one case: the allocator's time beside malloc's and mimalloc's.
void Report(benchmark::State& state, double time, double mallocTime, double miTime) {
  const double ops = double(kOps) * static_cast<double>(state.iterations());
  state.counters["ns_per_op"] = time / ops;
  state.counters["malloc_ns_per_op"] = mallocTime / ops;
  state.counters["ratio"] = mallocTime > 0 ? time / mallocTime : 0;
  if (miTime > 0) {
    state.counters["mimalloc_ns_per_op"] = miTime / ops;
    state.counters["ratio_mimalloc"] = time / miTime;
  }
}
// The references' runs of one iteration.
void References(int threads, double& mallocTime, double& miTime) {
  double m = 0, mi = 0;
  RunThreads(threads, MallocOf, FreeOf, m);
  mallocTime += m;
  if (TheMimalloc().allocate != nullptr) {
    g_miAllocate = TheMimalloc().allocate;
    g_miRelease = TheMimalloc().release;
    RunThreads(threads, MiMallocOf, MiFreeOf, mi);
    miTime += mi;
  }
}

template <class Alloc, class Free>
void Measure(benchmark::State& state, Alloc alloc, Free release, tl_uint32 largest = kLargest) {
  g_largest = largest;
  const int threads = static_cast<int>(state.range(0));
  double time = 0, mallocTime = 0, miTime = 0;
  for (auto _ : state) {
    double t = 0;
    if (!RunThreads(threads, alloc, release, t)) {
      state.SkipWithError("an allocation returned null");
      return;
    }
    References(threads, mallocTime, miTime);
    time += t;
  }
  Report(state, time, mallocTime, miTime);
  g_largest = kLargest;
}

// A heap over its own buffer under a strategy of the given threading policy, with the
// allocator face the engine reaches heaps through.
template <class Heap, class Policy>
struct HeapHolder {
  typedef TLKR::TLDefaultHeapStrategy<Heap, Policy> Strategy;
  static HeapHolder* Resolve(HeapHolder* self) { return self; }
  static tl_int32 IdOf(HeapHolder*) { return 99; }
  static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return 0x73; }
  Strategy& GetStrategy() { return strategy; }

  HeapHolder() : storage(kHeapBytes), allocator(this) {
    strategy.CreateLock();
    ok = strategy.SetupHeap(storage.data(), kHeapBytes, 0);
  }
  ~HeapHolder() { strategy.DestroyLock(); }

  std::vector<unsigned char> storage;
  Strategy strategy;
  bool ok = false;
  TLKRD::HeapAllocator<HeapHolder> allocator;
};

template <class Heap, class Policy>
void HeapCase(benchmark::State& state) {
  auto holder = std::make_unique<HeapHolder<Heap, Policy>>();
  if (!holder->ok) {
    state.SkipWithError("heap set-up failed");
    return;
  }
  auto& strategy = holder->strategy;
  Measure(state, [&](tl_uint32 n) { return strategy.Allocate(n); }, [&](void* p, tl_uint32) { strategy.Free(p); });
}

void RegularUnlocked(benchmark::State& s) { HeapCase<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>(s); }
void RegularLocked(benchmark::State& s) { HeapCase<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>(s); }
void RobustUnlocked(benchmark::State& s) { HeapCase<TLKR::TLRobustHeap, TLKR::TLSingleThreadingPolicy>(s); }
void RobustLocked(benchmark::State& s) { HeapCase<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>(s); }

// One unlocked regular heap per thread.
void RegularPerThread(benchmark::State& state) {
  typedef HeapHolder<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy> Holder;
  std::vector<std::unique_ptr<Holder>> heaps;
  for (int t = 0; t < 4; ++t) heaps.push_back(std::make_unique<Holder>());
  double time = 0, mallocTime = 0, miTime = 0;
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double t = 0;
    bool ok = true;
    if (threads == 1) {
      ok = Work(0, [&](tl_uint32 n) { return heaps[0]->strategy.Allocate(n); },
                [&](void* p, tl_uint32) { heaps[0]->strategy.Free(p); }, t);
    } else {
      std::vector<double> times(threads);
      std::vector<std::thread> pool;
      std::atomic<bool> good{true};
      for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&, i] {
          Holder& heap = *heaps[i];
          if (!Work(i, [&](tl_uint32 n) { return heap.strategy.Allocate(n); },
                    [&](void* p, tl_uint32) { heap.strategy.Free(p); }, times[i]))
            good = false;
        });
      }
      for (auto& thread : pool) thread.join();
      for (double x : times) t = x > t ? x : t;
      ok = good;
    }
    if (!ok) {
      state.SkipWithError("an allocation returned null");
      return;
    }
    References(threads, mallocTime, miTime);
    time += t;
  }
  Report(state, time, mallocTime, miTime);
}

// The small-object allocator as the engine builds its global one (pools of 16 to 128
// bytes in steps of 16, chunks of 4096 bytes, multi-threaded), over a locked robust
// heap large enough for every request it passes on.
void SmallObjects(benchmark::State& state) {
  auto parent = std::make_unique<HeapHolder<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>>();
  TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> allocator(&parent->allocator, 4096, 128, 16, 16);
  Measure(state, [&](tl_uint32 n) { return allocator.Allocate(n); },
          [&](void* p, tl_uint32 n) { allocator.Free(p, n); });
}

// The same over a locked regular heap, the parent the engine's global allocator has
// (static heap 14).
void SmallObjectsOverRegular(benchmark::State& state) {
  auto parent = std::make_unique<HeapHolder<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>>();
  TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> allocator(&parent->allocator, 4096, 128, 16, 16);
  Measure(state, [&](tl_uint32 n) { return allocator.Allocate(n); },
          [&](void* p, tl_uint32 n) { allocator.Free(p, n); });
}

// The same on blocks its pools serve (8 to 128 bytes): the pools and the threads' caches
// and chunks alone.
void SmallObjectsPoolsOnly(benchmark::State& state) {
  auto parent = std::make_unique<HeapHolder<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>>();
  TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> allocator(&parent->allocator, 4096, 128, 16, 16);
  Measure(
      state, [&](tl_uint32 n) { return allocator.Allocate(n); }, [&](void* p, tl_uint32 n) { allocator.Free(p, n); },
      kPoolLargest);
}

// The same without locks (single-threaded allocator over an unlocked robust heap):
// what the locks add to SmallObjects/1.
void SmallObjectsUnlocked(benchmark::State& state) {
  auto parent = std::make_unique<HeapHolder<TLKR::TLRobustHeap, TLKR::TLSingleThreadingPolicy>>();
  TLKR::TLSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> allocator(&parent->allocator, 4096, 128, 16, 16);
  Measure(state, [&](tl_uint32 n) { return allocator.Allocate(n); },
          [&](void* p, tl_uint32 n) { allocator.Free(p, n); });
}

// Four threads, each with a small-object allocator of its own over one shared parent (the
// same locked robust heap as SmallObjects): beside SmallObjects/4, what sharing the pools
// (their lock and chunks whose blocks several threads hold) costs.
void SmallObjectsPerThread(benchmark::State& state) {
  typedef TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> Allocator;
  auto parent = std::make_unique<HeapHolder<TLKR::TLRobustHeap, TLKR::TLMultiThreadingPolicy>>();
  std::vector<std::unique_ptr<Allocator>> allocators;
  for (int t = 0; t < 4; ++t) allocators.push_back(std::make_unique<Allocator>(&parent->allocator, 4096, 128, 16, 16));
  const int threads = static_cast<int>(state.range(0));
  double time = 0, mallocTime = 0, miTime = 0;
  for (auto _ : state) {
    std::vector<double> times(threads);
    std::vector<std::thread> pool;
    std::atomic<bool> good{true};
    std::atomic<int> ready{0};
    for (int i = 0; i < threads; ++i) {
      pool.emplace_back([&, i] {
        Allocator& mine = *allocators[i];
        ready.fetch_add(1);
        while (ready.load() < threads) {
        }
        if (!Work(i, [&](tl_uint32 n) { return mine.Allocate(n); }, [&](void* p, tl_uint32 n) { mine.Free(p, n); },
                  times[i]))
          good = false;
      });
    }
    for (auto& thread : pool) thread.join();
    double t = 0;
    for (double x : times) t = x > t ? x : t;
    if (!good) {
      state.SkipWithError("an allocation returned null");
      return;
    }
    References(threads, mallocTime, miTime);
    time += t;
  }
  Report(state, time, mallocTime, miTime);
}

BENCHMARK(RegularUnlocked)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RegularLocked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RegularPerThread)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RobustUnlocked)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RobustLocked)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallObjects)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallObjectsOverRegular)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallObjectsPoolsOnly)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallObjectsPerThread)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallObjectsUnlocked)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
