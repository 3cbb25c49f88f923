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
// The object of a handle (a reference of its own), or null.
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);

// Thread ids: a creator may take a fresh id for a thread before it runs and the
// thread adopts it as its first act.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);

}  // namespace Win32Detail
