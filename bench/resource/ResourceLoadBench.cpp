// Loading files through the resource manager (load-event queue, transfer task manager,
// file loaders, post-processor) against the same work done directly on the calling
// thread: one 16 MiB DCX inflated into its buffer, 256 small plain files and 32 plain files
// of 256 KiB (each read in four chunks). The paired benches do both in every iteration,
// in turn, so that a swing in the machine's load falls on both alike; their counters
// give each side's time and the ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace {

const size_t kLargeSize = 16 << 20;
const int kSmallCount = 256;
const size_t kSmallSize = 6000;
const int kMediumCount = 32;
const size_t kMediumSize = 256 << 10;

std::vector<tl_uint8> Text(size_t size, tl_uint32 state) {
  static const char* const kWords[] = {"lantern ", "ashen ", "gloam ", "ward ", "ember ", "vault ", "\n", "bell "};
  std::vector<tl_uint8> out;
  out.reserve(size);
  while (out.size() < size) {
    state = state * 1103515245u + 12345u;
    for (const char* p = kWords[(state >> 16) & 7]; *p && out.size() < size; ++p) out.push_back(static_cast<tl_uint8>(*p));
  }
  return out;
}

void Write(const std::string& path, const std::vector<tl_uint8>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The files, written once into a fresh folder, and the resource manager set up as the
// game sets it up.
struct Fixture {
  std::string folder;
  std::u16string large;
  std::vector<std::u16string> small;
  std::vector<std::u16string> medium;
  TLResourceFileLoadEventQueue* queue = nullptr;

  Fixture() {
    char name[] = "/tmp/gw-resource-bench-XXXXXX";
    folder = mkdtemp(name) ? name : "/tmp";
    GWTools::ContainerOptions options;
    std::vector<tl_uint8> dcx;
    std::string error;
    GWTools::WriteContainer(options, Text(kLargeSize, 7).data(), kLargeSize, &dcx, &error);
    Write(folder + "/large.dcx", dcx);
    large = Wide(folder + "/large.dcx");
    for (int i = 0; i < kSmallCount; ++i) {
      const std::string path = folder + "/small" + std::to_string(i) + ".bin";
      Write(path, Text(kSmallSize, static_cast<tl_uint32>(i)));
      small.push_back(Wide(path));
    }
    for (int i = 0; i < kMediumCount; ++i) {
      const std::string path = folder + "/medium" + std::to_string(i) + ".bin";
      Write(path, Text(kMediumSize, static_cast<tl_uint32>(100 + i)));
      medium.push_back(Wide(path));
    }
    TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10);
    queue = TLResourceManager::CreateFileLoadEventQueue();
  }
  // The files go with the run: a folder made for them is removed whole.
  ~Fixture() {
    std::error_code ignored;
    if (folder != "/tmp") std::filesystem::remove_all(folder, ignored);
  }
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Requests every path, submits, and waits for each final event; false on a failure.
// The client polls: a load-event queue gives its client no wait, only PeekEvent, which the
// game's file manager calls at the start of each update until it answers false (and its
// shut-down drain polls with a short sleep between looks). Here the polls follow each
// other with a yield between them, so the figure is the engine's time to deliver.
bool LoadAll(const std::vector<std::u16string>& paths, tl_uint8 kind, size_t* bytes) {
  TLResourceFileLoadEventQueue* queue = Data().queue;
  std::vector<TLResourceFileHandle> handles(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    TLResourceFileRequest request(paths[i].c_str(), nullptr);
    request.kind = kind;
    queue->RequestFile(handles[i], request);
  }
  if (!queue->Submit()) return false;
  size_t done = 0;
  bool ok = true;
  while (done < paths.size()) {
    TLResourceFileLoadEvent event;
    if (!queue->PeekEvent(event)) {
      // Looks again at once, not after a frame's or a poll interval's while.
      std::this_thread::yield();
      continue;
    }
    if (event.code == 1) ++done;
    if (event.code < 0 && event.code != -247) {
      ok = false;
      ++done;
    }
    queue->PopEvent();
  }
  for (TLResourceFileHandle& handle : handles) {
    *bytes += handle.GetSize();
    handle.Release();
  }
  return ok;
}

// Opens and reads a whole file into a new block.
std::vector<tl_uint8> ReadWhole(const std::u16string& path) {
  TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  std::vector<tl_uint8> out(static_cast<size_t>(file.GetSize()));
  size_t at = 0;
  while (at < out.size()) {
    const tl_int32 n = in.Read(out.data() + at, static_cast<tl_int32>(out.size() - at));
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  out.resize(at);
  return out;
}

void BM_LargeDcxThroughLoaders(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  for (auto _ : state) {
    size_t bytes = 0;
    if (!LoadAll({Data().large}, 0x83, &bytes) || bytes != kLargeSize) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeSize));
}

void BM_LargeDcxDirect(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  std::vector<tl_uint8> out(kLargeSize);
  TLCM::TLSimpleDecompressionUtility utility;
  for (auto _ : state) {
    const std::vector<tl_uint8> container = ReadWhole(Data().large);
    utility.OpenMemoryToBuffer(container.data(), static_cast<tl_uint32>(container.size()), out.data(),
                               static_cast<tl_uint32>(out.size()), nullptr);
    if (utility.Process(0) != 1) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargeSize));
}

void BM_SmallFilesThroughLoaders(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  for (auto _ : state) {
    size_t bytes = 0;
    if (!LoadAll(Data().small, 0xFF, &bytes) || bytes != kSmallCount * kSmallSize) state.SkipWithError("load failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallCount);
}

void BM_SmallFilesDirect(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::u16string& path : Data().small) bytes += ReadWhole(path).size();
    if (bytes != kSmallCount * kSmallSize) state.SkipWithError("read failed");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSmallCount);
}

void BM_MediumFilesThroughLoaders(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  for (auto _ : state) {
    size_t bytes = 0;
    if (!LoadAll(Data().medium, 0xFF, &bytes) || bytes != kMediumCount * kMediumSize) {
      state.SkipWithError("load failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMediumCount * static_cast<int64_t>(kMediumSize));
}

// The files read in turn, each into a block of its own that is kept until all are read:
// what the loaders hand their client (every handle holds its file's bytes until the
// batch is done), so both write the same 4 MiB afresh in every iteration.
void BM_MediumFilesDirect(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  for (auto _ : state) {
    std::vector<std::vector<tl_uint8>> files;
    files.reserve(kMediumCount);
    size_t bytes = 0;
    for (const std::u16string& path : Data().medium) {
      files.push_back(ReadWhole(path));
      bytes += files.back().size();
    }
    if (bytes != kMediumCount * kMediumSize) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMediumCount * static_cast<int64_t>(kMediumSize));
}

// Each iteration loads the set through the manager and does the same work directly, the
// side that goes first alternating. "through_ms" and "direct_ms" are each side's mean
// time, "ratio" their quotient, and "pair_median" the median of the iterations' own
// quotients (a wake-up of a millisecond or more in one batch moves the mean, not it).
double Seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Through, class Direct>
void Paired(benchmark::State& state, Through through, Direct direct) {
  double throughTotal = 0;
  double directTotal = 0;
  std::vector<double> quotients;
  bool throughFirst = true;
  for (auto _ : state) {
    double throughTime = 0;
    double directTime = 0;
    for (int side = 0; side < 2; ++side) {
      const bool isThrough = (side == 0) == throughFirst;
      const double start = Seconds();
      const bool ok = isThrough ? through() : direct();
      const double seconds = Seconds() - start;
      if (!ok) state.SkipWithError(isThrough ? "load failed" : "read failed");
      (isThrough ? throughTime : directTime) = seconds;
    }
    throughFirst = !throughFirst;
    throughTotal += throughTime;
    directTotal += directTime;
    if (directTime > 0) quotients.push_back(throughTime / directTime);
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["through_ms"] = throughTotal * 1e3 / n;
    state.counters["direct_ms"] = directTotal * 1e3 / n;
  }
  if (directTotal > 0) state.counters["ratio"] = throughTotal / directTotal;
  if (!quotients.empty()) {
    std::nth_element(quotients.begin(), quotients.begin() + static_cast<std::ptrdiff_t>(quotients.size() / 2),
                     quotients.end());
    state.counters["pair_median"] = quotients[quotients.size() / 2];
  }
}

// The files read in turn, each into a block of its own kept until all are read: what
// the loaders hand their client (every handle holds its file's bytes until the batch is
// done), so both sides write the same bytes afresh in every iteration.
bool ReadAllInTurn(const std::vector<std::u16string>& paths, size_t expected) {
  std::vector<std::vector<tl_uint8>> files;
  files.reserve(paths.size());
  size_t bytes = 0;
  for (const std::u16string& path : paths) {
    files.push_back(ReadWhole(path));
    bytes += files.back().size();
  }
  return bytes == expected;
}

void BM_SmallFilesPaired(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  Paired(
      state,
      [] {
        size_t bytes = 0;
        return LoadAll(Data().small, 0xFF, &bytes) && bytes == kSmallCount * kSmallSize;
      },
      [] { return ReadAllInTurn(Data().small, kSmallCount * kSmallSize); });
}

void BM_MediumFilesPaired(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  Paired(
      state,
      [] {
        size_t bytes = 0;
        return LoadAll(Data().medium, 0xFF, &bytes) && bytes == kMediumCount * kMediumSize;
      },
      [] { return ReadAllInTurn(Data().medium, kMediumCount * kMediumSize); });
}

// The small-file pair again while more threads want a processor than the machine has:
// processors + 4 threads that each spin on a yield until the case ends, so that the
// manager's workers and the client wait their turn beside them ("load_threads" says how
// many, "processors" against how many processors).
struct BusyThreads {
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  explicit BusyThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      threads.emplace_back([this] {
        while (!stop.load(std::memory_order_relaxed)) std::this_thread::yield();
      });
    }
  }
  ~BusyThreads() {
    stop = true;
    for (std::thread& thread : threads) thread.join();
  }
};

void BM_SmallFilesPairedOversubscribed(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  BusyThreads load(processors + 4);
  Paired(
      state,
      [] {
        size_t bytes = 0;
        return LoadAll(Data().small, 0xFF, &bytes) && bytes == kSmallCount * kSmallSize;
      },
      [] { return ReadAllInTurn(Data().small, kSmallCount * kSmallSize); });
  state.counters["load_threads"] = static_cast<double>(processors + 4);
  state.counters["processors"] = static_cast<double>(processors);
}

void BM_LargeDcxPaired(benchmark::State& state) {
  Data();  // the files and the manager are made before the clock starts
  std::vector<tl_uint8> out(kLargeSize);
  TLCM::TLSimpleDecompressionUtility utility;
  Paired(
      state,
      [] {
        size_t bytes = 0;
        return LoadAll({Data().large}, 0x83, &bytes) && bytes == kLargeSize;
      },
      [&] {
        const std::vector<tl_uint8> container = ReadWhole(Data().large);
        utility.OpenMemoryToBuffer(container.data(), static_cast<tl_uint32>(container.size()), out.data(),
                                   static_cast<tl_uint32>(out.size()), nullptr);
        const bool ok = utility.Process(0) == 1;
        benchmark::DoNotOptimize(out.data());
        return ok;
      });
}

}  // namespace

BENCHMARK(BM_LargeDcxThroughLoaders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeDcxDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFilesThroughLoaders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFilesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediumFilesThroughLoaders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediumFilesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFilesPaired)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediumFilesPaired)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeDcxPaired)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SmallFilesPairedOversubscribed)->Unit(benchmark::kMillisecond)->UseRealTime();
