// Threads as the engine expects them of the Windows platform and its run-time
// library, over pthreads.
//
// A thread created with CREATE_SUSPENDED waits at a start gate until ResumeThread
// opens it. Stacks are at least 256 KiB, whatever smaller size is asked for. The
// thread handle is a kernel object: waiting on it passes once the thread has ended.
// Priorities are stored and read back; the host scheduler is not changed.
// Suspending or terminating another thread is refused with a trace (a thread may
// suspend or end itself). The thread-naming exception of the debugger protocol
// names the calling thread for the host, cut to the host's 15 characters.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"

constexpr DWORD CREATE_SUSPENDED = 0x00000004u;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The smallest stack a thread gets.
constexpr unsigned kWin32MinimumStackSize = 256 * 1024;

// The run-time library's thread start: returns the thread handle (0 on failure, with
// the reason in GetLastError) and stores the thread id.
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*), void* argument,
                              unsigned initFlags, unsigned* threadId);
// Ends the calling thread at once (its automatic objects are unwound) with the code.
[[noreturn]] void _endthreadex(unsigned exitCode);

// Both return the previous suspend count, or 0xFFFFFFFF on failure.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetThreadId(HANDLE thread);

// The debugger protocol's exception. Only the thread-naming code is understood
// (arguments: 0x1000, the name's address, the thread id or 0xFFFFFFFF for the
// caller, 0); it names the calling thread for the host and continues. Any other
// code is traced and ignored.
constexpr DWORD MS_VC_EXCEPTION = 0x406D1388u;
typedef std::uintptr_t ULONG_PTR;
void RaiseException(DWORD code, DWORD flags, DWORD argumentCount, const ULONG_PTR* arguments);

// The host name of the calling thread (at most 15 characters), for tests.
void Win32GetHostThreadName(char* buffer, unsigned size);
