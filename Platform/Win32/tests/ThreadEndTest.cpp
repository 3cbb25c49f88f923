#include <gtest/gtest.h>

#include <thread>

#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Tls.h"

namespace {

DWORD g_index = 0;
HANDLE g_mutex = nullptr;
int g_lateResults = 0;
int g_stored = 1;
int g_storedLate = 2;

// Clean-up code that runs as a thread ends, as engine clean-up does: the thread's
// slot values and its mutexes are still there for it.
struct LateCleanup {
  ~LateCleanup() {
    if (TlsGetValue(g_index) == &g_stored && TlsSetValue(g_index, &g_storedLate) &&
        TlsGetValue(g_index) == &g_storedLate) {
      ++g_lateResults;
    }
    if (WaitForSingleObject(g_mutex, 0) == WAIT_OBJECT_0 && ReleaseMutex(g_mutex)) ++g_lateResults;
  }
};

TEST(Win32ThreadEnd, ThreadStateStaysUsableAfterTheLayersCleanUp) {
  // Counts this run's clean-up only (the test may run repeatedly in one process).
  g_lateResults = 0;
  g_index = TlsAlloc();
  g_mutex = CreateMutexW(nullptr, FALSE, nullptr);
  std::thread([] {
    thread_local LateCleanup late;
    (void)late;
    TlsSetValue(g_index, &g_stored);
    WaitForSingleObject(g_mutex, INFINITE);  // still owned when the thread ends
  }).join();
  EXPECT_EQ(2, g_lateResults);
  // The mutex the thread ended with was abandoned, not left owned.
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(g_mutex, 0));
  ReleaseMutex(g_mutex);
  CloseHandle(g_mutex);
  TlsFree(g_index);
}

}  // namespace
