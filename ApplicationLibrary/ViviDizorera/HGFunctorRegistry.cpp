/*
 * Gives out raw memory for functor handlers through one process-wide registry, made on first use,
 * whose mutex is held during each allocation.
 */
#include "ApplicationLibrary/ViviDizorera/HGFunctorRegistry.h"

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLHG {

namespace {

class HGFunctorRegistry {
 public:
  static HGFunctorRegistry* GetInstance() {
    static HGFunctorRegistry registry;
    return &registry;
  }
  void* Lookup(const HGFunctorKind& kind) {
    mutex_.Lock(-1);
    // A size or alignment of 0 is raised to 1 before the heap is asked.
    void* block = TLAllocate(kind.size ? kind.size : 1, kind.alignment ? kind.alignment : 1, TLGetDefaultHeap());
    mutex_.Unlock();
    return block;
  }

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
};

}  // namespace

void* LookupFunctorHandler(const HGFunctorKind& kind) { return HGFunctorRegistry::GetInstance()->Lookup(kind); }

}  // namespace TLHG
