#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"

#include <cstdlib>
#include <new>

namespace {

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> Lock;

// The object outlives the exit handler (which only frees its OS object), so a call
// made during the rest of the process end can create it again.
alignas(Lock) unsigned char g_storage[sizeof(Lock)];

void DestroyAtExit() { std::launder(reinterpret_cast<Lock*>(g_storage))->Destroy(); }

Lock* Construct() {
  Lock* lock = new (g_storage) Lock();
  std::atexit(DestroyAtExit);
  return lock;
}

}  // namespace

TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex>& TLGetSingletonLock() {
  static Lock* lock = Construct();
  if (!lock->IsCreated()) lock->Create();
  return *lock;
}
