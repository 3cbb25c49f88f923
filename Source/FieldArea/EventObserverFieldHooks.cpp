// Linking the field area gives the event observer its regions (the field's ZarnRegion
// shapes, filed by the map point's entity id), the event conditions their debug shapes in
// the field's debug drawer and, while an observer exists, makes it the physics contact
// callback's pair observer.
#include "Source/Draw/EzDraw.h"
#include "Source/Event/EventConditionDraw.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Fx/ZarnContactPairCallback.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/ZarnRegion.h"

namespace NS_ZARN {

namespace {

bool DescribePoint(const MapPointParam* record, tl_int32* entityId, tl_int32* shape) {
  *entityId = record->entityId;
  *shape = record->shapeKind;
  return record->hasEntity && record->entityId != -1;
}

bool InitRegion(ZarnRegion* region, MapPointParam* record, tl_int32 value) { return region->Init(record, value); }

void DrawRegion(ZarnRegion* region) { region->DrawDebug(false, false); }

bool RegionContains(const ZarnRegion* region, const Vec4& point) { return region->IsInside(point); }

// The region's facing test with the condition's angle as its reaction angle.
bool RegionFacing(ZarnRegion* region, tl_float32 angle, const Vec4& point, const Vec4& facing) {
  region->SetReactionAngle(angle);
  return ZarnRegion::IsWithinReactionAngle(point, *region, facing);
}

tl_float32 RegionAngle(const ZarnRegion* region) { return region->GetReactionAngle(); }
void SetRegionAngle(ZarnRegion* region, tl_float32 degrees) { region->SetReactionAngle(degrees); }

void RegionFrame(const ZarnRegion* region, Vec4* position, Vec4* facing) {
  const tl_float32* p = region->GetPosition();
  *position = {p[0], p[1], p[2], 1.0f};
  *facing = region->GetFacing();
}

const EventRegionHooks kRegionHooks = {&DescribePoint,  &CreateZarnRegion, &InitRegion,     &DestroyZarnRegion,
                                       &DrawRegion,     nullptr,           &RegionContains, &RegionFacing,
                                       &RegionAngle,    &SetRegionAngle,   &RegionFrame};

// A condition's shape: the sphere of its distance, the arrow along its front and the fan of
// its half-angle, the fan's segments split evenly between its two sides.
void DrawConditionShape(const Vec4& point, const Vec4& front, tl_float32 distance, tl_float32 angle,
                        tl_int32 segments, const tl_float32 (&colour)[4]) {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  ez->GetState()->SetPrimaryColor(colour);
  EzDrawSphere(point, ez, distance);
  EzDrawArrow(point, front, distance, distance * 0.01f, ez);
  if (segments > 0) ZarnRegion::DrawReactionFan(front, point, distance, angle, 1.0f, 2.0f * angle / segments, ez);
}

bool RegionShown(const ZarnRegion* region) { return region->IsShown() || region->IsHighlighted(); }
void DrawRegionHighlighted(ZarnRegion* region) { region->DrawDebug(true, true); }

const EventConditionDrawHooks kConditionDrawHooks = {&DrawConditionShape, &RegionShown, &DrawRegionHighlighted};

// The contact callback's view of the observer: the pair of the character-side and the
// map-hit-side objects.
class ObserverContactPairs : public ZarnContactPairObserver {
 public:
  ZarnEventObserver* observer = nullptr;
  void RegisterContactPair(void* ownObject, void* otherObject) override {
    if (observer) observer->RegisterContactPair(ownObject, otherObject);
  }
};
ObserverContactPairs g_contactPairs;

void AttachObserver(ZarnEventObserver* observer) {
  g_contactPairs.observer = observer;
  ZarnSetContactPairObserver(&g_contactPairs);
}

void DetachObserver(ZarnEventObserver* observer) {
  if (g_contactPairs.observer != observer) return;
  g_contactPairs.observer = nullptr;
  if (ZarnGetContactPairObserver() == &g_contactPairs) ZarnSetContactPairObserver(nullptr);
}

const EventObserverHooks kObserverHooks = {&AttachObserver, &DetachObserver};

[[maybe_unused]] const bool g_observerHooked =
    (SetEventRegionHooks(&kRegionHooks), SetEventObserverHooks(&kObserverHooks),
     SetEventConditionDrawHooks(&kConditionDrawHooks), true);

}  // namespace

}  // namespace NS_ZARN
