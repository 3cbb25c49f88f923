#include "Platform/Win32/Win32Tls.h"

#include <pthread.h>

#include <atomic>
#include <cstddef>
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

// The calling thread's values, index by index. They sit under a pthread key, whose
// destructor runs after every C++ thread_local destructor of the thread, so clean-up
// code of a thread can still use its values; the key's destructor frees them (and
// frees them again should late clean-up code have stored a value anew).
struct ThreadValues {
  std::vector<Value> values;
};

// The same pointer as the key holds, for the reads (a plain thread-local word, still
// readable while the key's destructor runs).
thread_local ThreadValues* t_values = nullptr;

// What the reads look at: the calling thread's values as an array and their count (0
// while the thread has none). Set wherever the thread's vector changes.
thread_local Value* t_valueData = nullptr;
thread_local std::size_t t_valueCount = 0;

void FreeThreadValues(void* values) {
  if (t_values == values) {
    t_values = nullptr;
    t_valueData = nullptr;
    t_valueCount = 0;
  }
  delete static_cast<ThreadValues*>(values);
}

pthread_key_t ValuesKey() {
  static pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, FreeThreadValues);
    return k;
  }();
  return key;
}

ThreadValues* CurrentValues() { return t_values; }

ThreadValues* MakeThreadValues() {
  ThreadValues* values = CurrentValues();
  if (values == nullptr) {
    values = new ThreadValues;
    pthread_setspecific(ValuesKey(), values);
    t_values = values;
  }
  return values;
}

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
  if (index >= t_valueCount) return nullptr;
  const Value& value = t_valueData[index];
  return value.generation == generation ? value.value : nullptr;
}

BOOL TlsSetValue(DWORD index, void* value) {
  DWORD generation;
  if (!InUse(index, &generation)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    std::vector<Value>& values = MakeThreadValues()->values;
    if (index >= values.size()) {
      values.resize(index + 1);
      t_valueData = values.data();
      t_valueCount = values.size();
    }
    values[index] = Value{value, generation};
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
