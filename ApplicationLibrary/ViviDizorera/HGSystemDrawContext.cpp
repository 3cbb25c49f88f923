/*
 * Chooses the draw context for a plan run: a live factory entity is asked first, and each way that
 * can fail falls through to a plain context built on the heap.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLHG {

HGDrawContext* HGSystem::CreateDrawContext(tl_uint32 factory) {
  if (!device_) return nullptr;
  if (factory) {
    auto* entity = HGEntityCast<HGDrawContextFactoryEntity>(entityManager_->FindLiveEntity(factory));
    if (entity) {
      if (HGDrawContext* context = entity->CreateDrawContext(device_)) return context;
    }
  }
  void* block = TLAllocate(sizeof(HGDrawContext), 128, heap_);
  if (!block) return nullptr;
  try {
    return ::new (block) HGDrawContext(device_, this);
  } catch (...) {
    // No one owns the block when the constructor throws, so it returns to its heap before the
    // exception travels on.
    TLDeallocateToHeap(block, heap_);
    throw;
  }
}

}  // namespace TLHG
