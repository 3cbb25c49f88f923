// The inside of the Win32 layer's kernel objects, for the layer's own sources: one
// process-wide lock guards the state of every object and the handle table; a waiting
// thread registers a wait block with each object it waits on and is woken when one of
// them changes. A new waitable kind (a thread, say) derives from KernelObject.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Win32/Win32Base.h"

namespace Win32Detail {

// The lock over all kernel object state.
std::mutex& KernelLock();

struct WaitBlock {
  std::condition_variable wake;
};

class KernelObject : public std::enable_shared_from_this<KernelObject> {
 public:
  virtual ~KernelObject() = default;
  // Under KernelLock(): would a wait by this thread be satisfied now?
  virtual bool IsSignaled(DWORD threadId) const = 0;
  // Under KernelLock(): consume the signal for a satisfied wait. True when the wait
  // must report the object abandoned.
  virtual bool Acquire(DWORD threadId) {
    (void)threadId;
    return false;
  }
  // Under KernelLock(): wake every thread waiting on this object.
  void WakeWaiters();

  std::vector<WaitBlock*> waiters;
};

// Puts an object in the handle table; null (ERROR_NOT_ENOUGH_MEMORY) on failure.
HANDLE InsertObject(std::shared_ptr<KernelObject> object);
// Under KernelLock(): the object of a handle, or null.
std::shared_ptr<KernelObject> LookupObject(HANDLE handle);

// Thread ids: a creator may take a fresh id for a thread before it runs and the
// thread adopts it as its first act.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);

}  // namespace Win32Detail
