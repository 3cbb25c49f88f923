// The event pages' view of the world: positions through the event conditions' world
// lookups (the local player, characters and objects by entity id, regions by their
// entity id) and lines on the world's debug drawer. Installed with the world's event
// hooks. Main thread only.
#include "Source/Draw/EzDraw.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/EventWorld/EventDbgWorldLinks.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

namespace {

// The local player's entity id among the lookups.
constexpr tl_int32 kDbgLocalPlayerId = 10000;

class WorldDbgEventLinks : public ZarnDbgEventLinks {
 public:
  bool GetPlayerPosition(Vec4* out) override { return GetChrPosition(kDbgLocalPlayerId, out); }
  bool GetChrPosition(tl_int32 entityId, Vec4* out) override {
    Vec4 axis;
    return EventConditionLinks::Get().GetChrReference(entityId, -1, out, &axis);
  }
  bool GetObjPosition(tl_int32 entityId, Vec4* out) override {
    Vec4 axis;
    return EventConditionLinks::Get().GetObjReference(entityId, -1, out, &axis);
  }
  bool GetRegionPosition(tl_int32 entityId, Vec4* out) override {
    ZarnRegion* region = FindEventRegion(entityId);
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (!region || !hooks || !hooks->getFrame) return false;
    Vec4 facing;
    hooks->getFrame(region, out, &facing);
    return true;
  }
  void DrawLine(const Vec4& from, const Vec4& to, const tl_float32 (&colour)[4]) override {
    EzDraw* ez = GetWorldDebugEzDraw();
    if (!ez) return;
    ez->GetState()->SetPrimaryColor(colour);
    ez->DrawLine(from, to);
  }
  // A cross of 0.2 on each side of the dummy polygon and its facing axis.
  void DrawObjDummyPoly(tl_int32 entityId, tl_int32 dummyPolyId, const tl_float32 (&colour)[4]) override {
    Vec4 at, axis;
    if (!EventConditionLinks::Get().GetObjReference(entityId, dummyPolyId, &at, &axis)) return;
    constexpr tl_float32 k = 0.2f;
    DrawLine({at.x - k, at.y, at.z, 1.0f}, {at.x + k, at.y, at.z, 1.0f}, colour);
    DrawLine({at.x, at.y - k, at.z, 1.0f}, {at.x, at.y + k, at.z, 1.0f}, colour);
    DrawLine({at.x, at.y, at.z - k, 1.0f}, {at.x, at.y, at.z + k, 1.0f}, colour);
    DrawLine(at, {at.x + axis.x * 2.0f * k, at.y + axis.y * 2.0f * k, at.z + axis.z * 2.0f * k, 1.0f}, colour);
  }
};

WorldDbgEventLinks g_dbgLinks;

}  // namespace

ZarnDbgEventLinks& GetEventDbgWorldLinks() { return g_dbgLinks; }

}  // namespace NS_ZARN
