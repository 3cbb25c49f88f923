/*
 * Implements the slot list behind the attach framework: finding, linking, sweeping and destroying
 * slots on a singly linked list. Both sweeps share one template that detaches the list and relinks
 * the slots its test keeps. The list owns its slots, so one that is not relinked is destroyed.
 */
#include "Source/Field/AttachSys.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

void* AllocAttachSlot(tl_size size, tl_size alignment) { return TLAllocate(size, alignment, TLGetDefaultHeap()); }

void DestroyAttachSlot(AttachSysSlotBaseImpl* slot) {
  if (!slot) return;
  // The memory came from a raw allocation, so the virtual destructor is run by hand before the
  // block is returned.
  slot->~AttachSysSlotBaseImpl();
  TLDeallocate(slot);
}

AttachSysSlotBaseImpl* AttachSysBaseImpl::FindSlot(tl_int32 kind, tl_int32 key) const {
  for (AttachSysSlotBaseImpl* s = head; s; s = s->next) {
    if (s->GetKind() == kind && s->GetKey() == key && s->IsInUse()) return s;
  }
  return nullptr;
}

AttachSysSlotBaseImpl* AttachSysBaseImpl::LinkSlot(AttachSysSlotBaseImpl* slot) {
  slot->next = head;
  head = slot;
  slot->MarkInUse();
  return slot;
}

namespace {
bool KeepSweep(AttachSysSlotBaseImpl* s) { return s->KeepOnSweep(); }
bool KeepDeath(AttachSysSlotBaseImpl* s) { return s->KeepOnDeath(); }
}  // namespace

template <bool (*Keep)(AttachSysSlotBaseImpl*)>
void AttachSysBaseImpl::SweepWith() {
  AttachSysSlotBaseImpl* s = head;
  head = nullptr;
  while (s) {
    // Read before the slot is handled, because LinkSlot overwrites next and destroying frees it.
    // Keeping A and C of A, B, C leaves C, A.
    AttachSysSlotBaseImpl* n = s->next;
    if (Keep(s)) {
      LinkSlot(s);
    } else {
      DestroyAttachSlot(s);
    }
    s = n;
  }
}

void AttachSysBaseImpl::SweepSlots() { SweepWith<&KeepSweep>(); }
void AttachSysBaseImpl::SweepSlotsOnDeath() { SweepWith<&KeepDeath>(); }

void AttachSysBaseImpl::DestroyAllSlots() {
  AttachSysSlotBaseImpl* s = head;
  head = nullptr;
  while (s) {
    AttachSysSlotBaseImpl* n = s->next;
    DestroyAttachSlot(s);
    s = n;
  }
}

tl_int32 AttachSysBaseImpl::CountSlots() const {
  tl_int32 n = 0;
  for (AttachSysSlotBaseImpl* s = head; s; s = s->next) ++n;
  return n;
}

}  // namespace NS_ZARN
