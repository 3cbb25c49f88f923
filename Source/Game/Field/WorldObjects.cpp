/*
 * Keeps the use counts of shared model records and builds attachment slots for objects. An ObjIns
 * takes at most one use of its record, and a record whose count reaches or leaves zero puts itself
 * on its owner's change list. The slot factories allocate, construct and link in one step.
 */
#include "Source/Game/Field/WorldObjects.h"

#include "Source/Game/Field/WorldFeature.h"

namespace NS_ZARN {

// ---- ObjRes

tl_int32 ObjRes::GetUseCount() const {
  const tl_int32 raw = use_ & kCountMask;
  // Bit 13 is the sign: a raw 0x3FFF reads as 16383 - 16384 = -1.
  return raw & 0x2000 ? raw - 0x4000 : raw;
}

void ObjRes::SetCount(tl_int32 count) {
  use_ = static_cast<tl_uint16>((use_ & ~kCountMask) | (static_cast<tl_uint32>(count) & kCountMask));
}

void ObjRes::Queue() {
  // The bit is set even without an owner, in which case the record joins no list. While it stays
  // set the record is not linked again, which would corrupt the chain through next_.
  use_ |= kQueued;
  if (!owner_) return;
  next_ = owner_->head;
  owner_->head = this;
}

void ObjRes::AddUse() {
  const tl_int32 old = GetUseCount();
  SetCount(old + 1);
  // Only the step from 0 to 1 queues. If the last use goes again before the owner clears the bit,
  // the record still has one entry, so the owner must read the current count.
  if (old == 0 && !(use_ & (kQueued | kHeld))) Queue();
}

void ObjRes::RemoveUse() {
  const tl_int32 now = GetUseCount() - 1;
  SetCount(now);
  if (now == 0 && !(use_ & (kQueued | kHeld))) Queue();
}

// ---- ObjIns

void ObjIns::AcquireResUse() {
  if (flags_ & kHoldsResUse) return;
  flags_ |= kHoldsResUse;
  if (res_) res_->AddUse();
}

void ObjIns::ReleaseResUse() {
  if (!(flags_ & kHoldsResUse)) return;
  flags_ &= static_cast<tl_uint8>(~kHoldsResUse);
  if (res_) res_->RemoveUse();
}

// ---- slots

namespace {
template <class T>
T* CreateSlot(ObjAttachSlotList& list, tl_size alignment) {
  // The requested alignment is raised to the type's own when smaller, as the placement new below
  // needs.
  void* block = AllocAttachSlot(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
  if (!block) return nullptr;
  T* slot = new (block) T();
  list.LinkSlot(slot);
  return slot;
}
}  // namespace

ObjBurnSlot* CreateObjBurnSlot(ObjAttachSlotList& list) { return CreateSlot<ObjBurnSlot>(list, 4); }
ObjRigidOffsetSfxSlot* CreateObjRigidOffsetSfxSlot(ObjAttachSlotList& list) {
  return CreateSlot<ObjRigidOffsetSfxSlot>(list, 16);
}
ObjShineTreasureSlot* CreateObjShineTreasureSlot(ObjAttachSlotList& list) {
  return CreateSlot<ObjShineTreasureSlot>(list, 4);
}

ObjShineTreasureSlot* GetOrCreateObjShineTreasureSlot(ObjAttachSlotList& list) {
  if (auto* found = static_cast<ObjShineTreasureSlot*>(list.FindSlot(0, 0))) {
    found->MarkReused();
    return found;
  }
  return CreateObjShineTreasureSlot(list);
}

}  // namespace NS_ZARN
