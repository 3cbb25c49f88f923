// Waits and signals of the Win32 layer's kernel objects: a mutex taken and released and
// an auto-reset event set and taken on one thread, and 1 to 4 pairs of threads each
// handing a token back and forth through two auto-reset events of their own, so that
// the pairs share no object (what they share is the layer).
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "Platform/Win32/Win32Sync.h"

namespace {

void BM_MutexWaitRelease(benchmark::State& state) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  for (auto _ : state) {
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  }
  CloseHandle(mutex);
}

void BM_EventSetWait(benchmark::State& state) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (auto _ : state) {
    SetEvent(event);
    WaitForSingleObject(event, INFINITE);
  }
  CloseHandle(event);
}

// Each pair passes its token kRounds times each way; the time is for all pairs.
void BM_PairsPingPong(benchmark::State& state) {
  constexpr int kRounds = 2000;
  const int pairs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<HANDLE> events;
    for (int i = 0; i < 2 * pairs; ++i) events.push_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    std::vector<std::thread> threads;
    for (int p = 0; p < pairs; ++p) {
      HANDLE ping = events[2 * p], pong = events[2 * p + 1];
      threads.emplace_back([=] {
        for (int r = 0; r < kRounds; ++r) {
          SetEvent(ping);
          WaitForSingleObject(pong, INFINITE);
        }
      });
      threads.emplace_back([=] {
        for (int r = 0; r < kRounds; ++r) {
          WaitForSingleObject(ping, INFINITE);
          SetEvent(pong);
        }
      });
    }
    for (auto& t : threads) t.join();
    for (HANDLE e : events) CloseHandle(e);
  }
  state.SetItemsProcessed(state.iterations() * pairs * kRounds);
}

}  // namespace

BENCHMARK(BM_MutexWaitRelease);
BENCHMARK(BM_EventSetWait);
BENCHMARK(BM_PairsPingPong)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
