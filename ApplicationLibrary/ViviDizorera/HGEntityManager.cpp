#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLHG {

namespace {
constexpr tl_uint64 kFreeBit = 1;
constexpr tl_uint64 kReservedBit = 2;

// Slot words are written by the game thread (reserve, free) and the graphics thread
// (the entity), and read by both: every access is atomic, stores release what they
// publish and loads acquire it.
tl_uint64 LoadSlot(const tl_uint64* slot) { return __atomic_load_n(slot, __ATOMIC_ACQUIRE); }
void StoreSlot(tl_uint64* slot, tl_uint64 word) { __atomic_store_n(slot, word, __ATOMIC_RELEASE); }
}  // namespace

HGEntityManager::HGEntityManager(tl_uint32 capacity, HGSystem* system, TLKR::TLAllocator* heap)
    : system_(system), capacity_(capacity), heap_(heap) {
  slots_ = static_cast<tl_uint64*>(TLAllocate(sizeof(tl_uint64) * capacity, 128, heap));
  stack_ = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * capacity, 128, heap));
  if (!IsValid()) {
    TLDeallocateToHeap(slots_, heap);
    TLDeallocateToHeap(stack_, heap);
    slots_ = nullptr;
    stack_ = nullptr;
    capacity_ = 0;
    return;
  }
  for (tl_uint32 i = 0; i < capacity; ++i) {
    StoreSlot(&slots_[i], kFreeBit);
    stack_[i] = i;
  }
}

HGEntityManager::~HGEntityManager() {
  TLDeallocateToHeap(slots_, heap_);
  TLDeallocateToHeap(stack_, heap_);
}

tl_uint32 HGEntityManager::AllocHandle() {
  mutex_.Lock(-1);
  if (top_ >= capacity_) {
    mutex_.Unlock();
    TLPanic("ApplicationLibrary\\ViviDizorera\\Source\\HGEntityManager", 167,
            "The maximum number of Entity was exceeded. Please increase the number of management by "
            "HGSystemConfig::SetEntityManageNum() or decrease a simultaneous number of use.");
  }
  const tl_uint32 index = stack_[top_++];
  const tl_uint64 word = LoadSlot(&slots_[index]);
  tl_uint32 handle = 0;
  if (word & kFreeBit) {
    StoreSlot(&slots_[index], word ^ (kFreeBit | kReservedBit));
    handle = kHGHandleBit | (static_cast<tl_uint32>(word) & 0xFF000000u) | (index & kHGHandleIndexMask);
  }
  mutex_.Unlock();
  return handle;
}

void HGEntityManager::FreeHandle(tl_uint32 handle) {
  const tl_uint32 index = handle & kHGHandleIndexMask;
  if (!(handle & kHGHandleBit) || index >= capacity_) return;
  // The index is not on the stack yet, so no other thread touches the slot.
  StoreSlot(&slots_[index], ((handle + 0x01000000u) & kHGHandleGenerationMask) | kFreeBit);
  mutex_.Lock(-1);
  stack_[--top_] = index;
  mutex_.Unlock();
}

void HGEntityManager::SetEntity(tl_uint32 handle, HGEntity* entity) {
  const tl_uint32 index = handle & kHGHandleIndexMask;
  if (!(handle & kHGHandleBit) || index >= capacity_) return;
  StoreSlot(&slots_[index], reinterpret_cast<tl_uint64>(entity));
}

HGEntity* HGEntityManager::GetEntity(tl_uint32 handle) const {
  const tl_uint32 index = handle & kHGHandleIndexMask;
  if (!(handle & kHGHandleBit) || index >= capacity_) return nullptr;
  const tl_uint64 word = LoadSlot(&slots_[index]);
  if (word & (kFreeBit | kReservedBit)) return nullptr;
  return reinterpret_cast<HGEntity*>(word);
}

tl_uint64 HGEntityManager::GetSlotWord(tl_uint32 index) const { return LoadSlot(&slots_[index]); }

HGEntity* HGEntityManager::FindLiveEntity(tl_uint32 handle) const {
  HGEntity* entity = GetEntity(handle);
  if (!entity || entity->GetHandle() != handle) return nullptr;
  return entity;
}

}  // namespace TLHG
