/*
 * Starts short threads with _beginthreadex and checks what their creator sees through the handle:
 * waits, exit codes, resume counts and refused calls. Bodies that report back write into a Probe
 * on the test's stack, so the test has to wait for the thread's end before it returns. Exit codes
 * come both from a returned value and from _endthreadex.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>

#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Thread.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

struct Probe {
  // Atomic, as it is read while the suspended thread still exists; the plain fields are read only
  // after the wait has reported the thread's end.
  std::atomic<int> runs{0};
  std::atomic<DWORD> id{0};
  size_t stackSize = 0;
  std::string hostName;
  bool unwound = false;
};

unsigned Body(void* raw) {
  Probe* probe = static_cast<Probe*>(raw);
  probe->id = GetCurrentThreadId();
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &probe->stackSize);
  pthread_attr_destroy(&attributes);
  ++probe->runs;
  return 7;
}

}  // namespace

TEST(Win32Thread, ASuspendedThreadWaitsForResumeAndItsHandleSignalsItsEnd) {
  Probe probe;
  unsigned id = 0;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0x2000, Body, &probe, CREATE_SUSPENDED, &id));
  ASSERT_NE(nullptr, thread);
  EXPECT_NE(0u, id);
  EXPECT_EQ(id, GetThreadId(thread));
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(thread, 50));
  EXPECT_EQ(0, probe.runs.load());
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(STILL_ACTIVE, code);

  // The result is the suspend count before the call: 1 here, 0 once the thread has ended.
  EXPECT_EQ(1u, ResumeThread(thread));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  EXPECT_EQ(1, probe.runs.load());
  EXPECT_EQ(id, probe.id.load());  // the thread sees the id its creator was given
  EXPECT_GE(probe.stackSize, static_cast<size_t>(kWin32MinimumStackSize));
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(7u, code);
  EXPECT_EQ(0u, ResumeThread(thread));
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_EQ(0xFFFFFFFFu, ResumeThread(thread));
}

namespace {

struct Unwound {
  bool* flag;
  ~Unwound() { *flag = true; }
};

unsigned EndsItself(void* raw) {
  Probe* probe = static_cast<Probe*>(raw);
  const char* info_name = "a thread with a long name";
  ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>(info_name), 0xFFFFFFFFu, 0};
  RaiseException(MS_VC_EXCEPTION, 0, 4, info);
  char name[32];
  Win32GetHostThreadName(name, sizeof name);
  probe->hostName = name;
  // _endthreadex does not return here, so the flag is set only if ending the thread unwinds its
  // stack.
  Unwound guard{&probe->unwound};
  _endthreadex(3);
}

unsigned WaitsForever(void*) {
  // Keeps the thread running during the calls on its handle, yet lets the infinite wait finish.
  Sleep(200);
  return 0;
}

}  // namespace

TEST(Win32Thread, ThreadsEndThemselvesNameThemselvesAndAreNotSuspendedFromOutside) {
  Probe probe;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndsItself, &probe, 0, nullptr));
  ASSERT_NE(nullptr, thread);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(3u, code);
  EXPECT_TRUE(probe.unwound);
  // Linux keeps 15 characters of a thread name plus the zero; the 32-byte buffer is not what cuts
  // it.
  EXPECT_EQ("a thread with a", probe.hostName);
  CloseHandle(thread);

  HANDLE other = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WaitsForever, nullptr, 0, nullptr));
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(0xFFFFFFFFu, SuspendThread(other));
  EXPECT_FALSE(TerminateThread(other, 0));
  EXPECT_TRUE(SetThreadPriority(other, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(THREAD_PRIORITY_HIGHEST, GetThreadPriority(other));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(other, INFINITE));
  CloseHandle(other);
}
