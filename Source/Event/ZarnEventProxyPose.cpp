// The event proxy's methods for a character's event flags, placement and pose, its
// animation resets, ride objects and map hits, and the local player's equipment and
// inventory. Rows marked "no test" in their comment act without the event manager.
#include <cmath>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"

namespace NS_ZARN {

using namespace actorsteps;

namespace {

// Turns script calls on an entity id into requests to the actor and condition links, keeping no
// state of its own. The usual path tests the event manager where the method needs it, looks the
// character up, and only then makes the request, so a failed test changes nothing and a query
// answers -1 or false. Flag setters go through SetFlagOf and single-value queries through QueryOf.
// The item methods near the end work on the local player and take no entity id; IsEquip accepts
// only the four categories defined here.
constexpr tl_uint32 kWeapons = 0, kProtectors = 0x10000000u, kAccessories = 0x20000000u, kGoods = 0x40000000u;

void SetFlagOf(tl_int32 entityId, EventChrFlag flag, bool on, bool needsEventMan) {
  // The manager test applies only when the caller asks for it, but the character must exist in
  // both cases.
  if ((needsEventMan && !HasEventMan()) || !FindChr(entityId).exists) return;
  EventActorLinks::Get().SetChrFlag(entityId, flag, on);
}

// A missing character reads as -1, so the yes-or-no callers compare with 1; taking the number
// itself as a bool would turn -1 into true.
tl_int32 QueryOf(tl_int32 entityId, EventChrQuery query) {
  return FindChr(entityId).exists ? EventActorLinks::Get().QueryChr(entityId, query) : -1;
}

}  // namespace

void ZarnEventProxy::SetDisableGravity(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kNoGravity, flag, true);
}
void ZarnEventProxy::EnableHide(int entityId, bool flag) { SetFlagOf(entityId, EventChrFlag::kIsHide, flag, true); }
void ZarnEventProxy::DisableDamage(int entityId, bool flag) { SetFlagOf(entityId, EventChrFlag::kNoDamage, flag, true); }
void ZarnEventProxy::EnableInvincible(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kInvincible, flag, true);
}
void ZarnEventProxy::SetDisableBackread_forEvent(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kDisableBackread, flag, true);
}
// No test.
void ZarnEventProxy::SetAlwayEnableBackread_forEvent(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kAlwaysBackread, flag, false);
}
void ZarnEventProxy::DisableHpGauge(int entityId, bool flag) { SetFlagOf(entityId, EventChrFlag::kHpGaugeOff, flag, true); }
// Only raises the flag; there is no argument to lower it.
void ZarnEventProxy::ForceUpdateNextFrame(int entityId) { SetFlagOf(entityId, EventChrFlag::kForceUpdate, true, true); }
// No test.
void ZarnEventProxy::SetAlwaysDrawForEvent(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kAlwaysDraw, flag, false);
}
void ZarnEventProxy::SetCompletelyNoMove(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kCompletelyNoMove, flag, false);
}
void ZarnEventProxy::SetDisableWeakDamageAnim(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kNoWeakDamageAnim, flag, false);
}
void ZarnEventProxy::SetDisableWeakDamageAnim_light(int entityId, bool flag) {
  SetFlagOf(entityId, EventChrFlag::kNoWeakDamageAnimLight, flag, false);
}
// No test; only enemies keep it (the world side decides).
void ZarnEventProxy::SetNoNetSync(int entityId, bool flag) { SetFlagOf(entityId, EventChrFlag::kNoNetSync, flag, false); }

void ZarnEventProxy::ForceSetOmissionLevel(int entityId, bool lock, int level) {
  if (!HasEventMan() || !FindChr(entityId).exists) return;
  EventActorLinks::Get().SetChrFlag(entityId, EventChrFlag::kOmissionLock, lock);
  // The level is set whatever the lock argument says, so a call that lifts the lock still changes
  // the level.
  EventActorLinks::Get().SetOmissionLevel(entityId, level);
}

// The map point's position and rotation (zero vectors without one).
void ZarnEventProxy::ChangeInitPosAng(int entityId, int pointId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return;
  Vec4 position = {0, 0, 0, 0}, rotation = {0, 0, 0, 0};
  // Both vectors are cleared again on failure, so the placement never depends on what a failed
  // lookup may have left in them.
  if (!EventActorLinks::Get().GetMapPoint(pointId, &position, &rotation)) position = rotation = {0, 0, 0, 0};
  EventActorLinks::Get().SetInitialPlacement(entityId, position, rotation);
}

void ZarnEventProxy::SetDrawGroup(int entityId, int hitId) {
  // The last argument is all that separates this from SetHitInfo, which makes the same request
  // with false.
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().AttachToMapHit(entityId, hitId, true);
}

void ZarnEventProxy::SetHitInfo(int entityId, int hitId) {
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().AttachToMapHit(entityId, hitId, false);
}

void ZarnEventProxy::SetSpStayAndDamageAnimId(int entityId, int stayId, int damageId) {
  // The request takes five ids; places without an animation are filled with -1.
  const tl_int32 ids[5] = {stayId, damageId, -1, -1, -1};
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().SetSpStayAnims(entityId, ids);
}

void ZarnEventProxy::SetSpStayAndDamageAnimIdPlus(int entityId, int stayId, int damageId, int thirdId) {
  // Same request as above with the third place filled as well.
  const tl_int32 ids[5] = {stayId, damageId, thirdId, -1, -1};
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().SetSpStayAnims(entityId, ids);
}

// The second type goes to the first word, the type to the second.
void ZarnEventProxy::SetFootIKInterpolateType(int entityId, int type, int secondType) {
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().SetFootIkTypes(entityId, secondType, type);
}

// No test.
void ZarnEventProxy::StopPlayer() { EventActorLinks::Get().StopLocalPlayer(); }

// No test; points 220..227 only.
void ZarnEventProxy::SetLockActPntInvalidateMask(int entityId, int point, bool flag) {
  // The range test also guards the shift below: point 228 would give bit 8, which is lost in an
  // 8-bit mask.
  if (point < 220 || point > 227 || !FindChr(entityId).exists) return;
  EventActorLinks& actors = EventActorLinks::Get();
  tl_uint8 mask = 0;
  // The current mask is read first so that the other seven points keep their state; if it cannot
  // be read, nothing is written.
  if (!actors.GetActPntMask(entityId, &mask)) return;
  const tl_uint8 bit = static_cast<tl_uint8>(1u << (point - 220));
  // Point 222 is bit 2, value 0x04. With a mask of 0x05, clearing it leaves 0x01 and setting it
  // changes nothing.
  actors.SetActPntMask(entityId, static_cast<tl_uint8>(flag ? mask | bit : mask & ~bit));
}

// No test.
bool ZarnEventProxy::CharacterAllAttachSys(int entityId) {
  return FindChr(entityId).exists && EventActorLinks::Get().SweepChrAttachments(entityId);
}

// No test.
void ZarnEventProxy::ChrResetRequest(int entityId) {
  // The three reset methods share ResetChr and differ only in its last argument: 0 here, then 1
  // and 2.
  if (FindChr(entityId).exists) EventActorLinks::Get().ResetChr(entityId, 0);
}
void ZarnEventProxy::ChrResetAnimation(int entityId) {
  if (FindChr(entityId).exists) EventActorLinks::Get().ResetChr(entityId, 1);
}
void ZarnEventProxy::PlayerChrResetAnimation_RemoOnly(int entityId) {
  if (FindChr(entityId).exists) EventActorLinks::Get().ResetChr(entityId, 2);
}

// No test; only a player that already has a ride object takes the new one.
void ZarnEventProxy::SetSyncRideObjInfo(int entityId, int objectId, int dummyPoly) {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 handle = -1, poly = -1;
  // A handle of -1 means there is no ride object to replace, so the call ends before the new one
  // is looked up.
  if (!FindChr(entityId).exists || !actors.GetRideObject(entityId, &handle, &poly) || handle == -1) return;
  // Scripts name the object by id, while the ride record holds a handle, hence the conversion.
  actors.SetRideObject(entityId, actors.GetObjHandle(objectId), dummyPoly);
}

void ZarnEventProxy::ResetSyncRideObjInfo(int entityId) {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 handle = -1, poly = -1;
  // The handle is not compared with -1 here, since clearing a ride that is already empty gives the
  // same pair of -1 values.
  if (FindChr(entityId).exists && actors.GetRideObject(entityId, &handle, &poly)) actors.SetRideObject(entityId, -1, -1);
}

// No test.
int ZarnEventProxy::GetFloorMaterial(int entityId) { return QueryOf(entityId, EventChrQuery::kFloorMaterial); }
bool ZarnEventProxy::IsLand(int entityId) { return QueryOf(entityId, EventChrQuery::kOnGround) == 1; }
bool ZarnEventProxy::IsFireDead(int entityId) { return QueryOf(entityId, EventChrQuery::kFireDead) == 1; }
bool ZarnEventProxy::IsAppearancePlayer(int entityId) { return QueryOf(entityId, EventChrQuery::kAppearance) == 1; }

// The source's position and rotation angles to the target, its transform applied.
bool ZarnEventProxy::CharactorCopyPosAng(int from, int to) {
  if (!HasEventMan()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr source = world.GetChr(from);
  tl_float32 angles[4];
  // Everything is read before the warp, the angles included, so a failure leaves the target where
  // it was.
  if (!source.exists || !world.GetChr(to).exists || !world.GetChrRotationAngles(from, angles)) return false;
  EventActorLinks::Get().WarpChr(to, source.position, false);
  world.SetChrRotationAngles(to, angles);
  return true;
}

// No test. At the source's dummy polygon, turned along its forward axis (the rotation's
// third column); an identity matrix (no model or no such polygon) places nothing.
bool ZarnEventProxy::CharactorCopyPosAng(int from, int dummyPoly, int to) {
  EventConditionLinks& world = EventConditionLinks::Get();
  tl_float32 m[12];
  // Only the target is looked up here; a source without a usable matrix is caught by the matrix
  // call's result.
  if (!world.GetChr(to).exists || !EventActorLinks::Get().GetChrDummyPolyMatrix(from, dummyPoly, m)) return false;
  // The matrix is three rows of four, so elements 3, 7 and 11 are the translation.
  EventActorLinks::Get().WarpChr(to, {m[3], m[7], m[11], 1.0f}, false);
  const tl_float32 dx = m[2], dy = m[6], dz = m[10];
  // Pitch comes first, then yaw, and roll is dropped. A forward axis of (1, 0, 0) gives pitch 0
  // and yaw of a quarter turn; (0, 1, 0) gives a pitch of minus a quarter turn. On that vertical
  // axis the yaw is atan2(0, 0), which is 0 and not an error.
  const tl_float32 angles[4] = {-std::atan2(dy, std::sqrt(dx * dx + dz * dz)), std::atan2(dx, dz), 0.0f, 0.0f};
  world.SetChrRotationAngles(to, angles);
  return true;
}

bool ZarnEventProxy::IsEquip(int category, int itemId) {
  const tl_uint32 c = static_cast<tl_uint32>(category);
  // Any category other than the four is refused before the link is asked. IsInventoryEquip below
  // hands its category on untested.
  if (!HasEventMan() || (c != kWeapons && c != kProtectors && c != kAccessories && c != kGoods)) return false;
  return EventActorLinks::Get().IsEquipped(c, itemId);
}

int ZarnEventProxy::GetRightCurrentWeaponId() { return HasEventMan() ? EventActorLinks::Get().GetRightWeaponId() : -1; }

bool ZarnEventProxy::IsInventoryEquip(int category, int itemId) {
  return HasEventMan() && EventConditionLinks::Get().HasItem(static_cast<tl_uint32>(category), itemId, false);
}

bool ZarnEventProxy::RemoveInventoryEquip(int category, int itemId) {
  // An item that is not held returns false at once; otherwise the result is that of the removal
  // itself.
  if (!HasEventMan() || !EventConditionLinks::Get().HasItem(static_cast<tl_uint32>(category), itemId, false)) {
    return false;
  }
  return EventActorLinks::Get().RemoveInventoryUnit(static_cast<tl_uint32>(category), itemId);
}

// No test. The first goods whose row has the travel flag (0x40).
int ZarnEventProxy::GetTravelItemParamId() {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 id = -1, count = 0;
  // The index runs until the link reports no entry, so the loop needs no count.
  for (tl_int32 i = 0; actors.GetGoodsEntry(i, &id, &count); ++i) {
    tl_uint8 flags = 0;
    tl_int32 maxCount = 0;
    // An entry without a row is passed over, and the first match in inventory order wins.
    if (actors.GetGoodsRow(id, &flags, &maxCount) && (flags & 0x40)) return id;
  }
  return -1;
}

// No test. A goods row with bit 7, or a refillable one (bit 0) held below its maximum (99
// when the row gives less than 1).
bool ZarnEventProxy::HasSuppleItem() {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 id = -1, count = 0;
  for (tl_int32 i = 0; actors.GetGoodsEntry(i, &id, &count); ++i) {
    tl_uint8 flags = 0;
    tl_int32 maxCount = 0;
    // An entry without a row cannot qualify and must not end the search.
    if (!actors.GetGoodsRow(id, &flags, &maxCount)) continue;
    if (maxCount < 1) maxCount = 99;
    // With bit 7 the count does not matter. With only bit 0 and a row maximum of 0, the limit
    // becomes 99: holding 98 answers true, holding 99 does not.
    if ((flags & 0x80) || ((flags & 0x01) && count < maxCount)) return true;
  }
  return false;
}

void ZarnEventProxy::ReplaceSuppleItem() {}
void ZarnEventProxy::DropItemExceedWeightLimit() {}

}  // namespace NS_ZARN
