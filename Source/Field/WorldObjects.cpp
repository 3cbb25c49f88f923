/*
 * Builds attachment slots for map objects and links them into the object's slot list. The
 * factories share one template and differ in slot type and requested alignment.
 */
#include "Source/Field/WorldObjects.h"

#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

// ---- slots

namespace {
template <class T>
T* CreateSlot(ObjAttachSlotList& list, tl_size alignment) {
  // The request is raised to the type's own alignment if smaller; on failure the list stays
  // unchanged.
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
  // The cast is unchecked, so FindSlot(0, 0) must match shine slots only.
  if (auto* found = static_cast<ObjShineTreasureSlot*>(list.FindSlot(0, 0))) {
    found->MarkReused();
    return found;
  }
  return CreateObjShineTreasureSlot(list);
}

}  // namespace NS_ZARN
