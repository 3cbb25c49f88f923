// The event proxy's spell, effect, damage, rumble and event-body methods. A point is a
// character (its model's dummy polygon, or its position), else an object (its dummy
// polygon, or its position), else a region of the observer; positions carry w = 1.
// Event bodies are found by body id in the manager's 40 slots, the first match winning.
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventBody.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

using namespace actorsteps;

namespace {

// Script ids are turned here into positions, rotations and handles, which are then passed to
// EventActorLinks. The spell methods are thin fronts for two helpers: CastAtPoint takes its
// rotation from the script, CastAtTarget works it out from two points, and both find their points
// through ResolveSpellPoint. Camera effects and event bodies live in slots of the event manager
// instead, so their methods go through those slots and do nothing without a manager.
bool ResolveSpellPoint(tl_int32 entityId, tl_int32 dummyPoly, Vec4* out) {
  EventConditionLinks& world = EventConditionLinks::Get();
  EventActorLinks& actors = EventActorLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  if (chr.exists) {
    // The first kind that exists decides: a character whose dummy polygon is not found gives false
    // and does not fall through to an object or region. The comma expression sets w only after a
    // successful lookup and then yields true.
    if (dummyPoly != -1) return actors.GetChrDummyPolyPosition(entityId, dummyPoly, out) && (out->w = 1.0f, true);
    return *out = chr.position, out->w = 1.0f, true;
  }
  const EventConditionLinks::Obj obj = world.GetObj(entityId);
  if (obj.exists) {
    // The lookup also hands back a yaw, which a point has no use for.
    tl_float32 yaw = 0.0f;
    if (dummyPoly != -1) return actors.GetObjDummyPoly(entityId, dummyPoly, out, &yaw) && (out->w = 1.0f, true);
    return *out = obj.position, out->w = 1.0f, true;
  }
  // Reached only when the id names neither a character nor an object. The dummy polygon is ignored
  // for a region.
  ZarnEventObserver* observer = RegistrationObserver();
  ZarnRegion* region = observer ? observer->FindRegion(entityId) : nullptr;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  if (!region || !hooks || !hooks->getFrame) return false;
  Vec4 facing;
  hooks->getFrame(region, out, &facing);
  out->w = 1.0f;
  return true;
}

// The homing target's handle: an object's wins over a character's; -1 for neither.
tl_int32 HomingHandle(tl_int32 targetId) {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 handle = EventConditionLinks::Get().GetChr(targetId).exists ? actors.GetChrHandle(targetId) : -1;
  if (EventConditionLinks::Get().GetObj(targetId).exists) handle = actors.GetObjHandle(targetId);
  return handle;
}

// True means the cast was handed on, not that it had any effect. The point and the caster must
// both exist; a missing homing target does not stop the cast.
bool CastAtPoint(int casterId, int pointId, int behaviorId, int x, int y, int z, const Vec4& offset, int targetId,
                 bool homing, int magicId = -1) {
  if (!HasEventMan()) return false;
  Vec4 point;
  const bool hasPoint = ResolveSpellPoint(pointId, -1, &point);
  const bool hasCaster = FindChr(casterId).exists;
  // A target of -1 stands for no homing, and HomingHandle gives the same value when the id names
  // neither a character nor an object.
  const tl_int32 target = homing ? HomingHandle(targetId) : -1;
  if (!hasPoint || !hasCaster) return false;
  // The script's angles are degrees and the cast takes radians: 90 * 0.017453292 is about 1.5708.
  const Vec4 rotation = {static_cast<tl_float32>(x) * 0.017453292f, static_cast<tl_float32>(y) * 0.017453292f,
                         static_cast<tl_float32>(z) * 0.017453292f, 1.0f};
  // The offset is added along the world axes and is not turned by the rotation: point (10, 0, 5)
  // with offset (0, 2, 0) gives (10, 2, 5). The offset's own w is unused.
  const Vec4 at = {point.x + offset.x, point.y + offset.y, point.z + offset.z, 1.0f};
  EventActorLinks::Get().CastBehavior(casterId, behaviorId, at, rotation, target, magicId);
  return true;
}

bool CastAtTarget(int casterId, int sourceId, int sourcePoly, int targetId, int behaviorId, int magicId) {
  if (!HasEventMan() || !FindChr(casterId).exists) return false;
  Vec4 source, aim;
  if (!ResolveSpellPoint(sourceId, sourcePoly, &source) || !ResolveSpellPoint(targetId, -1, &aim)) return false;
  // The aim is raised one unit above the resolved position, whatever kind of target it is.
  aim.y += 1.0f;
  const tl_float32 dx = aim.x - source.x, dy = aim.y - source.y, dz = aim.z - source.z;
  // Pitch comes from the height over the horizontal distance, and yaw is 0 towards negative z.
  // From (0, 0, 0) to a target at (0, 0, -5), the raised aim gives dy 1 and dz -5, so pitch is
  // atan2(1, 5), about 0.197, and yaw is 0. A target straight above is no special case, as atan2
  // accepts zeros.
  const Vec4 rotation = {std::atan2(dy, std::sqrt(dx * dx + dz * dz)), std::atan2(-dx, -dz), 0.0f, 1.0f};
  EventConditionLinks& world = EventConditionLinks::Get();
  // A region can be aimed at but has no handle to home on, so it passes -1.
  const bool isTarget = world.GetChr(targetId).exists || world.GetObj(targetId).exists;
  EventActorLinks::Get().CastBehavior(casterId, behaviorId, source, rotation, isTarget ? HomingHandle(targetId) : -1,
                                      magicId);
  return true;
}

ZarnEventMan::EventBody* BodySlot(tl_int32 bodyId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return nullptr;
  for (ZarnEventMan::EventBody& slot : man->eventBodies) {
    // A body id of -1 marks a free slot, so asking for -1 finds nothing even while free slots
    // exist.
    if (slot.bodyId != -1 && slot.bodyId == bodyId && slot.body) return &slot;
  }
  return nullptr;
}

// Null covers a missing manager, an unknown id and a slot without a body, so callers need a single
// test.
EventBody* FindBody(tl_int32 bodyId) {
  ZarnEventMan::EventBody* slot = BodySlot(bodyId);
  return slot ? slot->body : nullptr;
}

// Has to be asked before camSfx is indexed, since the slot number comes straight from the caller.
bool ValidCamSlot(int slot) { return slot >= 0 && slot < ZarnEventMan::kCamSfxSlots; }

}  // namespace

bool ZarnEventProxy::CastPointSpell(int casterId, int pointId, int behaviorId, int x, int y, int z) {
  return CastAtPoint(casterId, pointId, behaviorId, x, y, z, {0, 0, 0, 0}, -1, false);
}

// A free function that can also name a magic id, which the point-spell members leave at -1. It
// takes magicId before behaviorId, the reverse of CastAtPoint, and both are integers, so a mix-up
// would compile.
bool CastEventPointSpell(tl_int32 casterId, tl_int32 pointId, tl_int32 magicId, tl_int32 behaviorId, tl_int32 x,
                         tl_int32 y, tl_int32 z) {
  return CastAtPoint(casterId, pointId, behaviorId, x, y, z, {0, 0, 0, 0}, -1, false, magicId);
}

bool ZarnEventProxy::CastPointSpellPlus(int casterId, int pointId, int behaviorId, int x, int y, int z, float ox,
                                        float oy, float oz) {
  return CastAtPoint(casterId, pointId, behaviorId, x, y, z, {ox, oy, oz, 0}, -1, false);
}

bool ZarnEventProxy::CastPointSpell_Horming(int casterId, int pointId, int behaviorId, int x, int y, int z,
                                            int targetId) {
  return CastAtPoint(casterId, pointId, behaviorId, x, y, z, {0, 0, 0, 0}, targetId, true);
}

bool ZarnEventProxy::CastPointSpellPlus_Horming(int casterId, int pointId, int behaviorId, int x, int y, int z,
                                                float ox, float oy, float oz, int targetId) {
  return CastAtPoint(casterId, pointId, behaviorId, x, y, z, {ox, oy, oz, 0}, targetId, true);
}

bool ZarnEventProxy::CastTargetSpell(int casterId, int sourceId, int sourcePoly, int targetId, int behaviorId) {
  return CastAtTarget(casterId, sourceId, sourcePoly, targetId, behaviorId, -1);
}

bool ZarnEventProxy::CastTargetSpellPlus(int casterId, int sourceId, int sourcePoly, int targetId, int behaviorId,
                                         int magicId) {
  return CastAtTarget(casterId, sourceId, sourcePoly, targetId, behaviorId, magicId);
}

// Accepts a region id only, and unlike the spell points it also uses the region's facing to orient
// the effect.
void ZarnEventProxy::CreateSfx(int regionId, int effectId) {
  if (!HasEventMan()) return;
  ZarnEventObserver* observer = RegistrationObserver();
  ZarnRegion* region = observer ? observer->FindRegion(regionId) : nullptr;
  const EventRegionHooks* hooks = GetEventRegionHooks();
  if (!region || !hooks || !hooks->getFrame) return;
  Vec4 position, facing;
  hooks->getFrame(region, &position, &facing);
  position.w = 1.0f;
  EventActorLinks::Get().SpawnEffect(effectId, position, facing);
}

void ZarnEventProxy::CreateSfx_DummyPoly(int entityId, int dummyPoly, int effectId) {
  if (!HasEventMan()) return;
  EventConditionLinks& world = EventConditionLinks::Get();
  // Objects are tried before characters here, the opposite of ResolveSpellPoint, so an id naming
  // both gets the effect on the object.
  if (world.GetObj(entityId).exists) {
    EventActorLinks::Get().SpawnObjEffect(entityId, dummyPoly, effectId);
  } else if (world.GetChr(entityId).exists) {
    EventActorLinks::Get().SpawnChrDummyPolyEffect(entityId, dummyPoly, effectId);
  }
}

// Tests the event manager first (it holds the slots); slots 0..4 only.
void ZarnEventProxy::CreateCamSfx(int effectId, int slot) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // A value of 0 marks an empty slot. An occupied slot keeps its effect and the new request is
  // dropped until DeleteCamSfx has emptied it.
  if (!man || !ValidCamSlot(slot) || man->camSfx[slot] != 0) return;
  man->camSfx[slot] = EventActorLinks::Get().CreateCameraEffect(effectId);
}

void ZarnEventProxy::DeleteCamSfx(int slot) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !ValidCamSlot(slot) || man->camSfx[slot] == 0) return;
  EventActorLinks::Get().DeleteCameraEffect(man->camSfx[slot]);
  // Without this reset CreateCamSfx would go on refusing the slot, and a second delete would pass
  // on a handle already given up.
  man->camSfx[slot] = 0;
}

bool ZarnEventProxy::SetObjSfx(int objectId, int dummyPoly, int effectId, bool keep) {
  if (!HasEventMan() || !EventConditionLinks::Get().GetObj(objectId).exists) return false;
  return AddObjSfxSet(true, objectId, dummyPoly, effectId, keep, -1, -1) != nullptr;
}

bool ZarnEventProxy::DeleteObjSfxDmyPlyID(int objectId, int dummyPoly) {
  // The short circuit means no deletion is tried without an event manager; false covers that case
  // as well as a failed deletion.
  return HasEventMan() && DeleteObjSfxSetsOf(objectId, dummyPoly);
}

// The argument is an object id, and no dummy polygon narrows the deletion.
bool ZarnEventProxy::DeleteObjSfxEventID(int objectId) { return HasEventMan() && DeleteObjSfxSetsOfEntity(objectId); }

bool ZarnEventProxy::DeleteObjSfxAll() { return HasEventMan() && DeleteAllObjSfxSets(); }

// No test of the event manager; both characters must exist.
void ZarnEventProxy::CreateDamage_NoCollision(int attackId, int attackerId, int targetId, float x, float y, float z) {
  if (!FindChr(attackerId).exists || !FindChr(targetId).exists) return;
  // The vector goes out with w 0, not the 1 that resolved points carry.
  EventActorLinks::Get().CreateDamageNoCollision(attackId, attackerId, targetId, {x, y, z, 0.0f});
}

// No test of the event manager; at the object's place or its dummy polygon's.
void ZarnEventProxy::AddRumble(int rumbleId, int objectId, int dummyPoly, float inner, float outer) {
  const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(objectId);
  if (!obj.exists) return;
  Vec4 at = obj.position;
  tl_float32 yaw = 0.0f;
  // A failed lookup falls back to the object's position. It is assigned again because the call was
  // given the address of at and may have written to it.
  if (dummyPoly != -1 && !EventActorLinks::Get().GetObjDummyPoly(objectId, dummyPoly, &at, &yaw)) at = obj.position;
  at.w = 1.0f;
  EventActorLinks::Get().StartRumble(rumbleId, at, inner, outer);
}

bool ZarnEventProxy::CreateEventBody(int eventId, int chrId, const char* handler, int baseHp, float scale,
                                     bool damageCheck) {
  return CreateEventBodyPlus(eventId, chrId, handler, baseHp, scale, 1.0f, damageCheck);
}

bool ZarnEventProxy::CreateEventBodyPlus(int eventId, int chrId, const char* handler, int baseHp, float scale,
                                         float secondScale, bool damageCheck) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !FindChr(chrId).exists) return false;
  bool freeSlot = false;
  // The search for a free slot comes before the allocation, so a full table is refused without
  // making a body.
  for (const ZarnEventMan::EventBody& slot : man->eventBodies) freeSlot = freeSlot || slot.bodyId == -1;
  if (!freeSlot) return false;
  EventBody* body = new (alignof(EventBody), TLGetDefaultHeap())
      EventBody(baseHp, eventId, scale, this, chrId, secondScale, damageCheck, 0);
  if (!body || !man->AddScriptEventBody(body, -1)) return false;
  // The handler is registered only once the body has been added, so a refused body leaves no
  // handler behind. The damage check also serves as the handler's once argument.
  return Register(EventBody::kDeathMessageKind, handler, damageCheck, eventId, chrId, 0);
}

void ZarnEventProxy::SetEventBodyMaterialSeAndSfx(int bodyId, int soundId, int effectId) {
  // The comma joins both assignments into one statement, so both depend on the body being found.
  if (EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr) body->idA = soundId, body->idB = effectId;
}

void ZarnEventProxy::SetEventBodyBulletCorrect(int bodyId, float value) {
  if (EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr) body->bulletRate = value;
}

void ZarnEventProxy::SetEventBodyMaxHp(int bodyId, int baseHp) {
  EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr;
  if (!body) return;
  // RecomputeHp takes no arguments, so the new base must be stored before it runs.
  body->baseMaxHp = baseHp;
  body->RecomputeHp();
}

void ZarnEventProxy::AddEventParts(int bodyId, int chrId, const char* name) {
  EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr;
  // The character is only checked for existence; the part itself is added to the body by name.
  // AddEventParts_Ignore differs solely in the flag given to AddPart.
  if (body && FindChr(chrId).exists) body->AddPart(name, false);
}

void ZarnEventProxy::AddEventParts_Ignore(int bodyId, int chrId, const char* name) {
  EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr;
  if (body && FindChr(chrId).exists) body->AddPart(name, true);
}

// A body with the damage check asks for its check (its death count starts); any other
// is restored to full.
void ZarnEventProxy::CheckEventBody(int bodyId) {
  EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr;
  if (!body) return;
  if (body->once) {
    body->deathCounterEnabled = 1;
  } else {
    body->hp = body->maxHp;
  }
}

void ZarnEventProxy::SetDisableDamage(int bodyId, bool flag) {
  if (EventBody* body = HasEventMan() ? FindBody(bodyId) : nullptr) body->SetNoDamage(flag ? 1 : 0);
}

void ZarnEventProxy::MultiDoping_AllEventBody() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  // Walks the slots directly, since a lookup by id would stop at the first match. Free slots and
  // slots without a body are passed over.
  for (ZarnEventMan::EventBody& slot : man->eventBodies) {
    if (slot.bodyId != -1 && slot.body) slot.body->RecomputeHp();
  }
}

}  // namespace NS_ZARN
