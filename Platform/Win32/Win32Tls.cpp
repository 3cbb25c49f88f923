#include "Platform/Win32/Win32Tls.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace {

// As many indices as the platform offers a process.
constexpr DWORD kMaxIndices = 1088;

// An index is in use when its generation is odd. TlsFree moves it on, so values a
// thread stored under an earlier allocation of the same index read as null.
std::atomic<DWORD> g_generation[kMaxIndices + 1];
std::mutex g_allocLock;

struct Value {
  void* value = nullptr;
  DWORD generation = 0;
};

// The calling thread's values, index by index; freed with the thread.
thread_local std::vector<Value> t_values;

bool InUse(DWORD index, DWORD* generation) {
  if (index == 0 || index > kMaxIndices) return false;
  *generation = g_generation[index].load(std::memory_order_acquire);
  return (*generation & 1) != 0;
}

}  // namespace

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> guard(g_allocLock);
  for (DWORD index = 1; index <= kMaxIndices; ++index) {
    DWORD generation = g_generation[index].load(std::memory_order_relaxed);
    if ((generation & 1) == 0) {
      g_generation[index].store(generation + 1, std::memory_order_release);
      return index;
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index) {
  std::lock_guard<std::mutex> guard(g_allocLock);
  DWORD generation;
  if (!InUse(index, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_generation[index].store(generation + 1, std::memory_order_release);
  return TRUE;
}

void* TlsGetValue(DWORD index) {
  DWORD generation;
  if (!InUse(index, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  if (index >= t_values.size() || t_values[index].generation != generation) return nullptr;
  return t_values[index].value;
}

BOOL TlsSetValue(DWORD index, void* value) {
  DWORD generation;
  if (!InUse(index, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (index >= t_values.size()) t_values.resize(index + 1);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  t_values[index] = Value{value, generation};
  return TRUE;
}
