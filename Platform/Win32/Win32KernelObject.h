// The inside of the Win32 layer's kernel objects, for the layer's own sources. Every
// object has its own lock over its state; the handle table is split into shards, each
// with its own lock, so calls on unrelated objects never meet. A waiting thread
// registers a wait block with each object it waits on and is woken when one of them
// changes. A new waitable kind (a thread, say) derives from KernelObject.
//
// Lock order: a handle-table shard, then an object (several objects in address
// order); nothing else is taken under an object's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Win32/Win32Base.h"

namespace Win32Detail {

// A waiting thread's wake-up word: 0 while nothing it waits on changed since its last
// look, 1 once something did (set, and the thread woken, under the object's lock).
struct WaitBlock {
  std::atomic<std::uint32_t> changed{0};
};

enum class ObjectKind : std::uint8_t { kMutex, kEvent, kSemaphore, kThread, kFile, kFind };

class KernelObject : public std::enable_shared_from_this<KernelObject> {
 public:
  explicit KernelObject(ObjectKind kind) : kind(kind) {}
  virtual ~KernelObject() = default;
  // Under lock: would a wait by this thread be satisfied now?
  virtual bool IsSignaled(DWORD threadId) const = 0;
  // Under lock: consume the signal for a satisfied wait. True when the wait must
  // report the object abandoned.
  virtual bool Acquire(DWORD threadId) {
    (void)threadId;
    return false;
  }
  // Under lock: wake every thread waiting on this object.
  void WakeWaiters();

  const ObjectKind kind;
  std::mutex lock;
  std::vector<WaitBlock*> waiters;  // under lock
};

// Puts an object in the handle table; null (ERROR_NOT_ENOUGH_MEMORY) on failure.
HANDLE InsertObject(std::shared_ptr<KernelObject> object);

// Each thread keeps the objects of the synchronisation handles it used last (with a
// reference of their own): an entry answers while the handle's shard of the table has
// closed no handle since it was filled, so a handle closed before a call (as this thread
// sees it) is never answered from the cache. Objects of other kinds (files) are kept
// without a reference: their entry answers only while something else still holds the
// object.
struct CachedHandle {
  std::uintptr_t handle = 0;
  std::uint64_t closes = 0;
  // The close count of the handle's shard, which `closes` was read from.
  const std::atomic<std::uint64_t>* shardCloses = nullptr;
  std::shared_ptr<KernelObject> object;
  std::weak_ptr<KernelObject> weak;
};

struct HandleCache {
  static constexpr std::uintptr_t kEntries = 16;
  CachedHandle entries[kEntries];
};

// The calling thread's cache; null until its first look past it (and again as the
// thread ends).
extern thread_local constinit HandleCache* t_handleCache;

// LookupObject's look when the thread's cache does not answer: the table.
std::shared_ptr<KernelObject> LookupObjectPastCache(HANDLE handle);

// The object of a handle (a reference of its own), or null.
__attribute__((always_inline)) inline std::shared_ptr<KernelObject> LookupObject(HANDLE handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (HandleCache* cache = t_handleCache) {
    CachedHandle& entry = cache->entries[(value >> 2) % HandleCache::kEntries];
    if (entry.handle == value && value != 0 && entry.closes == entry.shardCloses->load(std::memory_order_acquire)) {
      if (entry.object != nullptr) return entry.object;
      if (std::shared_ptr<KernelObject> alive = entry.weak.lock()) return alive;
    }
  }
  return LookupObjectPastCache(handle);
}

// Thread ids: a creator may take a fresh id for a thread before it runs and the
// thread adopts it as its first act.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);

}  // namespace Win32Detail
