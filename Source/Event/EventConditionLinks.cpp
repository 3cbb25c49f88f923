/*
 * Holds the pointer behind Get, which falls back to a base instance, and the base bodies that need
 * more than a fixed answer.
 */
#include "Source/Event/EventConditionLinks.h"

namespace NS_ZARN {

namespace {
EventConditionLinks g_noConditionLinks;
EventConditionLinks* g_conditionLinks = &g_noConditionLinks;
}  // namespace

EventConditionLinks& EventConditionLinks::Get() { return *g_conditionLinks; }
void EventConditionLinks::Set(EventConditionLinks* links) { g_conditionLinks = links ? links : &g_noConditionLinks; }

bool EventConditionLinks::GetChrReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ) {
  (void)dummyPoly;
  // Asks the virtual GetChr, so links that override only that still answer here, with the
  // character's own position.
  const Chr chr = GetChr(entityId);
  if (!chr.exists) return false;
  *position = chr.position;
  *axisZ = chr.axisZ;
  return true;
}

bool EventConditionLinks::GetObjReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ) {
  (void)dummyPoly;
  const Obj obj = GetObj(entityId);
  if (!obj.exists) return false;
  *position = obj.position;
  *axisZ = obj.axisZ;
  return true;
}

void EventConditionLinks::SetMenuStateValue(tl_int32 index, tl_int32 value) {
  if (index < 0) return;
  // Slots fill from the front and are not released, so an existing entry is met before the first
  // free slot and no index takes two.
  for (MenuStateSlot& slot : menuStates_) {
    if (slot.index == index || slot.index < 0) {
      slot.index = index;
      slot.value = value;
      return;
    }
  }
}

tl_int32 EventConditionLinks::GetMenuStateValue(tl_int32 index) {
  for (const MenuStateSlot& slot : menuStates_) {
    if (slot.index == index) return slot.value;
  }
  return 0;
}

}  // namespace NS_ZARN
