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
// The free indices form a stack kept without a lock: each stack entry holds the index
// below it (the entry of a free index names the next free index) and, in its upper
// half, the stack's depth from that entry down, and one 64-bit word holds the top index
// with a change count in its upper half, so that a reservation and a free on two
// threads, or on many, never take the manager's lock and never see a top that was taken
// and put back in between (the count differs). Each is one compare-exchange of that
// word; the handed-out count is the capacity less the depth at the top. The order is the one an
// array stack gives: the index freed last comes back first, and a fresh manager hands
// out index 0, 1, 2 and so on.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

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
  bool IsValid() const { return slots_ != nullptr && stack_ != nullptr; }

  // Any thread, without a lock. Stops the program when every slot is handed out.
  tl_uint32 AllocHandle();
  // Any thread, without a lock; the slot becomes free with the next generation (modulo 128).
  void FreeHandle(tl_uint32 handle);
  // Graphics thread: the entity of a handle whose create command ran (null allowed).
  void SetEntity(tl_uint32 handle, HGEntity* entity);
  // The slot word of the handle's index as an entity, without the generation check;
  // null for a handle without bit 31 or beyond the capacity.
  HGEntity* GetEntity(tl_uint32 handle) const;
  // The entity whose own handle is this one: null when the slot holds no entity, an
  // entity whose creation failed, or an entity of another generation.
  HGEntity* FindLiveEntity(tl_uint32 handle) const;
  // The raw slot word of an index (for checks); any thread.
  tl_uint64 GetSlotWord(tl_uint32 index) const;
  tl_uint32 GetCapacity() const { return capacity_; }
  // Exact while no other thread reserves or frees.
  tl_uint32 GetHandedOutCount() const;
  HGSystem* GetSystem() const { return system_; }

 private:
  HGSystem* system_;
  tl_uint64* slots_;
  tl_uint64* stack_;  // per free index: depth << 32 | the free index below (capacity: none)
  tl_uint32 capacity_;
  TLKR::TLAllocator* heap_;
  // Created and destroyed with the manager; the free stack itself takes no lock.
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  tl_uint64 head_ = 0;  // change count << 32 | top free index (capacity: none left)
};

}  // namespace TLHG
