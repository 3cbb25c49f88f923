// Entity handles. The game thread names an entity before it exists: it takes a handle
// here, records the create command and further commands under that handle, and the
// graphics thread later stores the new entity in the handle's slot.
//
// A handle is 0x80000000 | generation << 24 | index (7-bit generation, 24-bit index);
// 0 names no entity. A slot word is free (generation << 24 | 1), reserved
// (generation << 24 | 2) or live (the entity's address, null when its creation failed).
// Freed indices are reused last-in first-out, each time with the next generation.
// Slot words are read and written atomically (acquire and release): the graphics thread
// reads them while the game thread reserves and frees slots.
//
// The free indices form a stack: the index freed last comes back first, and a fresh
// manager hands out index 0, 1, 2 and so on. The stack belongs to the thread that made
// the manager (the game thread, which records the commands): it reserves and frees with
// plain loads and stores, announcing itself in a flag that other threads look at. Any
// other thread that reserves first claims the stack (under the manager's mutex, through a
// process-wide barrier, waiting until the owner is out). Frees on other threads (the
// graphics thread releasing entities) go to a list of their own with one
// compare-exchange each; whoever holds the stack next moves that list onto the stack,
// the index freed last on top, before it reserves or frees. The handed-out count is the
// stack's top less the indices waiting in that list.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

// ThreadSanitizer cannot follow the process-wide barrier of a claim: under it every
// thread takes the shared way.
#if defined(__SANITIZE_THREAD__)
#define GW_HG_SHARED_STACK_ONLY 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GW_HG_SHARED_STACK_ONLY 1
#endif
#endif
#ifndef GW_HG_SHARED_STACK_ONLY
#define GW_HG_SHARED_STACK_ONLY 0
#endif

namespace TLKR {
class TLAllocator;
}

namespace TLHG {

class HGEntity;
class HGSystem;

constexpr tl_uint32 kHGHandleBit = 0x80000000u;
constexpr tl_uint32 kHGHandleIndexMask = 0x00FFFFFFu;
constexpr tl_uint32 kHGHandleGenerationMask = 0x7F000000u;

class HGEntityManager {
 public:
  // Capacity slots, every one free with generation 0.
  HGEntityManager(tl_uint32 capacity, HGSystem* system, TLKR::TLAllocator* heap);
  ~HGEntityManager();
  HGEntityManager(const HGEntityManager&) = delete;
  HGEntityManager& operator=(const HGEntityManager&) = delete;

  // False when the arrays could not be had (the manager then hands out nothing).
  bool IsValid() const { return slots_ != nullptr && stack_ != nullptr && next_ != nullptr; }

  // Any thread. Stops the program when every slot is handed out.
  tl_uint32 AllocHandle() {
    if (EnterOwned()) {
      if (inbox_.load(std::memory_order_acquire) != kEmptyInbox) DrainInbox();
      const tl_uint32 top = top_.load(std::memory_order_relaxed);
      if (top < capacity_) {
        const tl_uint32 handle = Reserve(stack_[top]);
        top_.store(top + 1, std::memory_order_relaxed);
        LeaveOwned();
        return handle;
      }
      LeaveOwned();
    }
    return AllocHandleShared();
  }
  // Any thread; the slot becomes free with the next generation (modulo 128).
  void FreeHandle(tl_uint32 handle) {
    const tl_uint32 index = handle & kHGHandleIndexMask;
    if (!(handle & kHGHandleBit) || index >= capacity_) return;
    // The index is not on the stack yet, so no other thread touches the slot.
    StoreSlot(index, ((handle + 0x01000000u) & kHGHandleGenerationMask) | 1u);
    if (EnterOwned()) {
      if (inbox_.load(std::memory_order_acquire) != kEmptyInbox) DrainInbox();
      const tl_uint32 top = top_.load(std::memory_order_relaxed);
      if (top > 0) {
        stack_[top - 1] = index;
        top_.store(top - 1, std::memory_order_relaxed);
      }
      LeaveOwned();
      return;
    }
    PostFree(index);
  }
  // Graphics thread: the entity of a handle whose create command ran (null allowed).
  void SetEntity(tl_uint32 handle, HGEntity* entity) {
    const tl_uint32 index = handle & kHGHandleIndexMask;
    if (!(handle & kHGHandleBit) || index >= capacity_) return;
    StoreSlot(index, reinterpret_cast<tl_uint64>(entity));
  }
  // The slot word of the handle's index as an entity, without the generation check;
  // null for a handle without bit 31 or beyond the capacity.
  HGEntity* GetEntity(tl_uint32 handle) const {
    const tl_uint32 index = handle & kHGHandleIndexMask;
    if (!(handle & kHGHandleBit) || index >= capacity_) return nullptr;
    const tl_uint64 word = GetSlotWord(index);
    if (word & 3u) return nullptr;
    return reinterpret_cast<HGEntity*>(word);
  }
  // The entity whose own handle is this one: null when the slot holds no entity, an
  // entity whose creation failed, or an entity of another generation.
  HGEntity* FindLiveEntity(tl_uint32 handle) const;
  // The raw slot word of an index (for checks); any thread.
  tl_uint64 GetSlotWord(tl_uint32 index) const { return __atomic_load_n(&slots_[index], __ATOMIC_ACQUIRE); }
  tl_uint32 GetCapacity() const { return capacity_; }
  // The slot words (capacity of them), fixed for the manager's life: the stream reader
  // keeps the array at hand instead of asking for each packet. Read them atomically.
  const tl_uint64* GetSlotWords() const { return slots_; }
  // Exact while no other thread reserves or frees.
  tl_uint32 GetHandedOutCount() const;
  HGSystem* GetSystem() const { return system_; }

 private:
  // Depth 0; the index half means nothing then. Zero, so that the holder's look at the
  // list is a compare with zero.
  static constexpr tl_uint64 kEmptyInbox = 0;

  // A word that differs between any two live threads.
  static const void* ThreadMark() {
    static thread_local char mark;
    return &mark;
  }
  void StoreSlot(tl_uint32 index, tl_uint64 word) { __atomic_store_n(&slots_[index], word, __ATOMIC_RELEASE); }
  // The slot of a free index taken off the stack: reserved, and its handle (0 when the
  // slot was not free).
  tl_uint32 Reserve(tl_uint32 index) {
    // (The slot's address is taken once: the acquiring load would make the array's address
    // be read again for the store.)
    tl_uint64* slot = &slots_[index];
    const tl_uint64 word = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (!(word & 1u)) return 0;
    __atomic_store_n(slot, word ^ 3u, __ATOMIC_RELEASE);
    return kHGHandleBit | (static_cast<tl_uint32>(word) & 0xFF000000u) | (index & kHGHandleIndexMask);
  }
  // The owning thread's way in: true when it may use the stack now. Its flag is seen by
  // a claimer after the claimer's barrier, or the owner sees the claim here and steps
  // back to the shared way.
  bool EnterOwned() {
#if GW_HG_SHARED_STACK_ONLY
    return false;
#else
    if (owner_ != ThreadMark()) return false;
    ownerIn_.store(true, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (!claimed_.load(std::memory_order_acquire)) return true;
    ownerIn_.store(false, std::memory_order_release);
    return false;
#endif
  }
  void LeaveOwned() { ownerIn_.store(false, std::memory_order_release); }
  void Claim();
  void Unclaim();
  tl_uint32 AllocHandleShared();
  // Another thread's free: onto the list that waits for the stack's holder.
  void PostFree(tl_uint32 index);
  // The stack's holder moves the waiting frees onto the stack, the last on top.
  void DrainInbox();

  HGSystem* system_;
  tl_uint64* slots_;
  tl_uint32* stack_;  // the free indices from the top up
  tl_uint32 capacity_;
  std::atomic<tl_uint32> top_{0};  // handed-out stack entries: stack_[top_] is handed out next
  TLKR::TLAllocator* heap_;
  // Created and destroyed with the manager; serialises the threads that claim the stack.
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  const void* owner_;  // the owning thread's mark, set once at construction
  std::atomic<bool> ownerIn_{false};
  std::atomic<bool> claimed_{false};
  tl_uint32* next_;
  // Frees by other threads: depth << 32 | the last freed index; each index names the
  // one freed before it in next_. On a line of its own: the freeing thread's exchanges
  // leave the owner's members where they are.
  alignas(64) std::atomic<tl_uint64> inbox_{kEmptyInbox};
  char inboxLine_[64 - sizeof(std::atomic<tl_uint64>)] = {};
};

}  // namespace TLHG
