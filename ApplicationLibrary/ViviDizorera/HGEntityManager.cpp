#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"

#include <thread>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLHG {

namespace {
constexpr tl_uint64 kFreeBit = 1;

#if !GW_HG_SHARED_STACK_ONLY
void WaitWhile(const std::atomic<bool>& flag) {
  for (int spins = 0; flag.load(std::memory_order_acquire); ++spins) {
    if (spins < 64) {
      __builtin_ia32_pause();
    } else {
      std::this_thread::yield();
    }
  }
}
#endif
}  // namespace

HGEntityManager::HGEntityManager(tl_uint32 capacity, HGSystem* system, TLKR::TLAllocator* heap)
    : system_(system), capacity_(capacity), heap_(heap), owner_(ThreadMark()) {
  slots_ = static_cast<tl_uint64*>(TLAllocate(sizeof(tl_uint64) * capacity, 128, heap));
  stack_ = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * capacity, 128, heap));
  next_ = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * capacity, 128, heap));
  if (!IsValid()) {
    TLDeallocateToHeap(slots_, heap);
    TLDeallocateToHeap(stack_, heap);
    TLDeallocateToHeap(next_, heap);
    slots_ = nullptr;
    stack_ = nullptr;
    next_ = nullptr;
    capacity_ = 0;
    return;
  }
  for (tl_uint32 i = 0; i < capacity; ++i) {
    StoreSlot(i, kFreeBit);
    stack_[i] = i;
  }
  top_.store(0, std::memory_order_release);
}

HGEntityManager::~HGEntityManager() {
  TLDeallocateToHeap(slots_, heap_);
  TLDeallocateToHeap(stack_, heap_);
  TLDeallocateToHeap(next_, heap_);
}

void HGEntityManager::Claim() {
  mutex_.Lock(-1);
#if !GW_HG_SHARED_STACK_ONLY
  claimed_.store(true, std::memory_order_relaxed);
  // Every thread passes a full barrier: the owner either sees the claim before it uses
  // the stack, or its flag is seen here.
  FlushProcessWriteBuffers();
  WaitWhile(ownerIn_);
#endif
}

void HGEntityManager::Unclaim() {
#if !GW_HG_SHARED_STACK_ONLY
  claimed_.store(false, std::memory_order_release);
#endif
  mutex_.Unlock();
}

tl_uint32 HGEntityManager::AllocHandleShared() {
  Claim();
  if (inbox_.load(std::memory_order_acquire) != kEmptyInbox) DrainInbox();
  const tl_uint32 top = top_.load(std::memory_order_relaxed);
  if (top >= capacity_) {
    Unclaim();
    TLPanic("ApplicationLibrary\\ViviDizorera\\Source\\HGEntityManager", 167,
            "The maximum number of Entity was exceeded. Please increase the number of management by "
            "HGSystemConfig::SetEntityManageNum() or decrease a simultaneous number of use.");
  }
  const tl_uint32 handle = Reserve(stack_[top]);
  top_.store(top + 1, std::memory_order_relaxed);
  Unclaim();
  return handle;
}

void HGEntityManager::PostFree(tl_uint32 index) {
  tl_uint64 head = inbox_.load(std::memory_order_relaxed);
  tl_uint64 next;
  do {
    // The entry is this thread's until the exchange publishes it.
    __atomic_store_n(&next_[index], static_cast<tl_uint32>(head), __ATOMIC_RELAXED);
    next = ((head >> 32) + 1) << 32 | index;
  } while (!inbox_.compare_exchange_weak(head, next, std::memory_order_release, std::memory_order_relaxed));
}

void HGEntityManager::DrainInbox() {
  const tl_uint64 head = inbox_.exchange(kEmptyInbox, std::memory_order_acquire);
  const tl_uint32 depth = static_cast<tl_uint32>(head >> 32);
  tl_uint32 index = static_cast<tl_uint32>(head);
  tl_uint32 top = top_.load(std::memory_order_relaxed);
  // Every index in the list was handed out from the stack, so the top is at least its
  // depth; of a list deeper (handles freed twice) only the newest entries fit, and
  // nothing is written below the stack.
  const tl_uint32 count = depth < top ? depth : top;
  top -= count;
  for (tl_uint32 i = 0; i < count; ++i) {
    stack_[top + i] = index;
    index = __atomic_load_n(&next_[index], __ATOMIC_RELAXED);
  }
  top_.store(top, std::memory_order_relaxed);
}

tl_uint32 HGEntityManager::GetHandedOutCount() const {
  const tl_uint32 waiting = static_cast<tl_uint32>(inbox_.load(std::memory_order_acquire) >> 32);
  const tl_uint32 top = top_.load(std::memory_order_acquire);
  return waiting < top ? top - waiting : 0;  // (more waiting only after a handle was freed twice)
}

HGEntity* HGEntityManager::FindLiveEntity(tl_uint32 handle) const {
  HGEntity* entity = GetEntity(handle);
  if (!entity || entity->GetHandle() != handle) return nullptr;
  return entity;
}

}  // namespace TLHG
