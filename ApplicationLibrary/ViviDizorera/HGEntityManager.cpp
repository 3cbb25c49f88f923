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

// The free stack's top word: the change count in the upper half, the top index below.
tl_uint32 TopIndex(tl_uint64 head) { return static_cast<tl_uint32>(head); }
tl_uint64 NextHead(tl_uint64 head, tl_uint32 index) { return ((head >> 32) + 1) << 32 | index; }
// A stack entry: the depth from it down (itself included), the free index below it.
tl_uint64 StackEntry(tl_uint32 depth, tl_uint32 below) { return static_cast<tl_uint64>(depth) << 32 | below; }
tl_uint32 DepthOf(tl_uint64 entry) { return static_cast<tl_uint32>(entry >> 32); }
}  // namespace

HGEntityManager::HGEntityManager(tl_uint32 capacity, HGSystem* system, TLKR::TLAllocator* heap)
    : system_(system), capacity_(capacity), heap_(heap) {
  slots_ = static_cast<tl_uint64*>(TLAllocate(sizeof(tl_uint64) * capacity, 128, heap));
  stack_ = static_cast<tl_uint64*>(TLAllocate(sizeof(tl_uint64) * capacity, 128, heap));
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
    __atomic_store_n(&stack_[i], StackEntry(capacity - i, i + 1), __ATOMIC_RELAXED);
  }
  __atomic_store_n(&head_, 0, __ATOMIC_RELEASE);
}

HGEntityManager::~HGEntityManager() {
  TLDeallocateToHeap(slots_, heap_);
  TLDeallocateToHeap(stack_, heap_);
}

tl_uint32 HGEntityManager::AllocHandle() {
  tl_uint64 head = __atomic_load_n(&head_, __ATOMIC_ACQUIRE);
  tl_uint32 index;
  for (;;) {
    index = TopIndex(head);
    if (index >= capacity_) {
      TLPanic("ApplicationLibrary\\ViviDizorera\\Source\\HGEntityManager", 167,
              "The maximum number of Entity was exceeded. Please increase the number of management by "
              "HGSystemConfig::SetEntityManageNum() or decrease a simultaneous number of use.");
    }
    // The entry may be stale when another thread takes the index first; the change count
    // then makes the exchange fail and the loop reads again.
    const tl_uint32 below = static_cast<tl_uint32>(__atomic_load_n(&stack_[index], __ATOMIC_RELAXED));
    if (__atomic_compare_exchange_n(&head_, &head, NextHead(head, below), true, __ATOMIC_ACQUIRE,
                                     __ATOMIC_ACQUIRE)) {
      break;
    }
  }
  // The index is off the stack: this thread alone touches its slot until it is freed.
  const tl_uint64 word = LoadSlot(&slots_[index]);
  if (!(word & kFreeBit)) return 0;
  StoreSlot(&slots_[index], word ^ (kFreeBit | kReservedBit));
  return kHGHandleBit | (static_cast<tl_uint32>(word) & 0xFF000000u) | (index & kHGHandleIndexMask);
}

void HGEntityManager::FreeHandle(tl_uint32 handle) {
  const tl_uint32 index = handle & kHGHandleIndexMask;
  if (!(handle & kHGHandleBit) || index >= capacity_) return;
  // The index is not on the stack yet, so no other thread touches the slot.
  StoreSlot(&slots_[index], ((handle + 0x01000000u) & kHGHandleGenerationMask) | kFreeBit);
  // The entry below is read while it is on the stack, where nobody writes it; when it
  // left and came back in between, the change count makes the exchange fail.
  tl_uint64 head = __atomic_load_n(&head_, __ATOMIC_ACQUIRE);
  do {
    const tl_uint32 below = TopIndex(head);
    const tl_uint32 depth = below < capacity_ ? DepthOf(__atomic_load_n(&stack_[below], __ATOMIC_RELAXED)) : 0;
    __atomic_store_n(&stack_[index], StackEntry(depth + 1, below), __ATOMIC_RELAXED);
  } while (!__atomic_compare_exchange_n(&head_, &head, NextHead(head, index), true, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE));
}

tl_uint32 HGEntityManager::GetHandedOutCount() const {
  const tl_uint32 top = TopIndex(__atomic_load_n(&head_, __ATOMIC_ACQUIRE));
  if (top >= capacity_) return capacity_;
  return capacity_ - DepthOf(__atomic_load_n(&stack_[top], __ATOMIC_RELAXED));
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
