// Critical sections, owned recursive mutexes, events, semaphores and waits with the
// Windows meanings the engine relies on, over pthreads and the C++ library.
//
// Kernel objects (mutexes, events, semaphores) are reached through handles; a closed
// or unknown handle makes every call fail with ERROR_INVALID_HANDLE. Only unnamed
// objects exist: a name makes creation fail with ERROR_NOT_SUPPORTED.
#pragma once

#include "Platform/Win32/Win32Base.h"

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_ABANDONED_0 = WAIT_ABANDONED;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Makes every running thread of the process pass a full memory barrier before it
// returns: a store another thread made before the call is visible after it, and that
// thread's later loads see what the caller stored before the call.
void FlushProcessWriteBuffers();

// A recursive lock held by value. Its holder may enter it again; each entry needs
// its own leave; a leave by a thread that does not hold it changes nothing. The
// storage is opaque here: a lock word, the holder and its entry count.
struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[48];
};

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

// An owned mutex: its owner may wait on it again (each wait needs a release);
// ReleaseMutex by a thread that does not own it fails with ERROR_NOT_OWNER. A mutex
// whose owner ends without releasing it is abandoned: the next wait acquires it and
// reports WAIT_ABANDONED.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// A manual-reset event stays set until reset; an auto-reset event lets one wait pass
// and resets itself.
HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A counting semaphore with a maximum: creation fails unless 0 <= initial <= maximum
// and maximum > 0; a release that would pass the maximum fails with
// ERROR_TOO_MANY_POSTS and changes nothing.
HANDLE CreateSemaphoreW(SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Waits return WAIT_OBJECT_0 (+ index), WAIT_ABANDONED_0 (+ index), WAIT_TIMEOUT, or
// WAIT_FAILED with the reason in GetLastError. A time-out of 0 only tests;
// INFINITE waits without limit.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE object);

// A process-unique id of the calling thread, never 0 and never reused.
DWORD GetCurrentThreadId();
