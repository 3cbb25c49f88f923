/*
 * Checks that a singleton requested by many threads is built once and seen complete, and that the
 * wake-upper panics for a lock that was not created but accepts one that was.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "ClassLibrary/Core/Util/detail/SyncObjectWakeupper.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

std::atomic<int> g_constructions{0};

struct SlowToBuild {
  SlowToBuild() {
    ++g_constructions;
    // Holds construction open so that other threads arrive meanwhile; ready is set last, so a
    // pointer published early would show 0.
    Sleep(20);
    ready = 1;
  }
  int ready = 0;
};

TEST(Singleton, BuiltOnceWhenManyThreadsAskAtOnce) {
  std::atomic<bool> go{false};
  // Sized in advance, so each thread writes its own slot and nothing reallocates.
  std::vector<SlowToBuild*> seen(8, nullptr);
  std::vector<int> readyFlags(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = TLUT::TLSingleton<SlowToBuild>::GetInstance();
      readyFlags[i] = seen[i]->ready;
    });
  }
  // Releases the spinning threads together, so that their first requests overlap.
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(1, g_constructions);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(seen[0], seen[i]);
    EXPECT_EQ(1, readyFlags[i]);  // nobody saw it half built
  }
  EXPECT_EQ(seen[0], TLUT::TLSingleton<SlowToBuild>::GetInstance());
}

// Create is not called here, which is the state the wake-upper must reject.
TLKR::TLPlainMutex& NeverCreated() {
  static TLKR::TLPlainMutex mutex;
  return mutex;
}

TLKR::TLPlainMutex& Created() {
  static TLKR::TLPlainMutex mutex;
  mutex.Create();
  return mutex;
}

TEST(SyncObjectWakeupper, PanicsWhenTheLockDoesNotExist) {
  EXPECT_EQ("Failed to create a SyncObject.",
            gwtest::PanicText([] { TLUT::detail::SyncObjectWakeupper<&NeverCreated> wakeupper; }));
  TLUT::detail::SyncObjectWakeupper<&Created> wakeupper;
  EXPECT_TRUE(Created().IsCreated());
}

}  // namespace
