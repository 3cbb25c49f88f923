/*
 * Works out whether the event scripts' conditions hold. An Update looks up what it needs through
 * the installed links, the event manager or the flag store and hands a yes or no to SetResult.
 * Tests that name a character mostly pass its id through CondResolve first, and CondTarget
 * compares what was observed with the wanted state. A missing character, object or region becomes
 * a default value rather than an error, so an inverted target can hold for something that does not
 * exist. The action button test runs in stages: place, facing, door, then the prompt request.
 */
#include "Source/Event/EventConditionTests.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Scalar.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"

namespace NS_ZARN {

namespace {

// Fetched at each use instead of being cached, so links installed between two updates take effect
// at once.
EventConditionLinks& CondWorld() { return EventConditionLinks::Get(); }

// Both sides are reduced to 0 or 1 first, so a target of 5 means the same as 1. A target of 0
// inverts the test.
bool CondTarget(bool observed, tl_uint8 target) { return (observed ? 1 : 0) == (target ? 1 : 0); }

// A horizontal vector (x, z) scaled to unit length; a zero-length one keeps its components.
Vec4 CondHorizontal(const Vec4& v) {
  Vec4 h = {v.x, 0.0f, v.z, 0.0f};
  const tl_float32 len = SqrtF(h.x * h.x + h.z * h.z);
  // Guards the division; a zero vector gives dot products of 0 later on.
  if (len > 0.0f) {
    h.x /= len;
    h.z /= len;
  }
  return h;
}
tl_float32 CondDot2(const Vec4& a, const Vec4& b) { return a.x * b.x + a.z * b.z; }
// Zero when the two directions are parallel; DoorHolds uses it for both the distance to the door
// line and the ray crossing.
tl_float32 CondCross2(tl_float32 ax, tl_float32 az, tl_float32 bx, tl_float32 bz) { return ax * bz - az * bx; }

// The entity's position: a character when one has the id, else an object.
bool CondEntityPosition(tl_int32 entity, Vec4* out) {
  // Characters are asked first, so an id that names both a character and an object yields the
  // character's position.
  const EventConditionLinks::Chr chr = CondWorld().GetChr(entity);
  if (chr.exists) {
    *out = chr.position;
    return true;
  }
  const EventConditionLinks::Obj obj = CondWorld().GetObj(entity);
  if (obj.exists) {
    *out = obj.position;
    return true;
  }
  return false;
}

tl_int32 CondResolve(ZarnEventIns* instance, tl_int32 entity) {
  // Without an instance there is nothing to resolve against, and the id is used as it stands.
  return instance ? instance->ResolveEntity(entity) : entity;
}

}  // namespace

bool EventCompareFloat(tl_int32 code, tl_float32 left, tl_float32 right) {
  switch (code) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return left > right;
    case 3:
      return left < right;
    case 4:
      return left >= right;
    case 5:
      return left <= right;
    default:
      // An unknown code lets the comparison hold.
      return true;
  }
}

tl_uint32 EventItemCategoryKey(tl_int32 kind) {
  switch (kind) {
    case 0:
      return 0;
    case 1:
      return 0x10000000u;
    case 2:
      return 0x20000000u;
    case 3:
      return 0x40000000u;
    default:
      // All bits set is no category of its own; the region drop test reads such a key as "any
      // item".
      return 0xFFFFFFFFu;
  }
}

ZarnRegion* FindEventRegion(tl_int32 entityId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // The cast gives null for a null observer as well as for one of another type, and both end as
  // "region not found".
  const ZarnEventObserver* observer = man ? dynamic_cast<const ZarnEventObserver*>(man->observer) : nullptr;
  return observer ? observer->FindRegion(entityId) : nullptr;
}

// Without a region, the hooks or their contains entry, the point counts as outside.
bool EventRegionContains(ZarnRegion* region, const Vec4& point) {
  const EventRegionHooks* hooks = GetEventRegionHooks();
  return region && hooks && hooks->contains && hooks->contains(region, point);
}

// ---- flags, values, the map and the play state

tl_uint32 EcTestMultiEventFlagCount::Count(tl_int32 first, tl_int32 last) {
  const tl_uint32 a = static_cast<tl_uint32>(first), b = static_cast<tl_uint32>(last);
  // Rejects reversed ranges and caps the length at kMaxFlags ids. The ids are compared as
  // unsigned, so a range from -1 to 5 is reversed and counts 0.
  if (b < a || b - a >= EcTestMultiEventFlagState::kMaxFlags) return 0;
  tl_uint32 on = 0;
  // The end is tested after counting, so the last id is included and the loop still stops when it
  // is the largest unsigned value. A range from 10 to 12 reads three flags.
  for (tl_uint32 id = a;; ++id) {
    on += ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(id)) ? 1 : 0;
    if (id == b) break;
  }
  return on;
}

void EcTestMultiEventFlagCount::Update(tl_float32, ZarnEventIns*) {
  SetResult(EventCompare(code_, Count(first_, last_), target_));
}

tl_uint32 ReadEventValue(tl_int32 flag, tl_uint8 width) {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  // Until the store is ready a value reads as 0, which can still satisfy a comparison.
  if (!store || !store->IsReady()) return 0;
  return store->GetEventFlagBits(flag, false, width);
}

void EcTestEventValue::Update(tl_float32, ZarnEventIns*) {
  SetResult(EventCompare(code_, ReadEventValue(flag_, width_), target_));
}

void EcTestEventValueCompareEventValue::Update(tl_float32, ZarnEventIns*) {
  SetResult(EventCompare(code_, ReadEventValue(first_, firstWidth_), ReadEventValue(second_, secondWidth_)));
}

bool EcTestCurrentMapUid::EvaluateOnce(tl_uint8 area, tl_uint8 block, tl_uint8 target) {
  // Runs the same Update on a temporary, so a one-off query and a registered condition cannot
  // disagree. The null instance is fine because this Update ignores it.
  EcTestCurrentMapUid test(area, block, target);
  test.Update(0.0f, nullptr);
  return test.GetEffectiveResult();
}

void EcTestCurrentMapUid::Update(tl_float32, ZarnEventIns*) {
  // A map id of -1 becomes 0xFFFFFFFF in this comparison.
  SetResult(CondTarget(static_cast<tl_uint32>(CondWorld().GetCurrentMapId()) == key_, target_));
}

void EcTestGameClearCount::Update(tl_float32, ZarnEventIns*) {
  SetResult(EventCompare(code_, CondWorld().GetClearCount(), target_));
}

void EcTestIsOnlineMode::Update(tl_float32, ZarnEventIns*) {
  SetResult(CondWorld().GetOnlineMode() == static_cast<tl_int32>(target_));
}

bool EcTestMultiplayState::EvaluateOnce(tl_uint8 kind) {
  EcTestMultiplayState test(kind);
  test.Update(0.0f, nullptr);
  return test.GetEffectiveResult();
}

void EcTestMultiplayState::Update(tl_float32, ZarnEventIns*) {
  bool holds = false;
  switch (kind_) {
    case 0: {
      const tl_int32 state = EventSessionLinks::Get().GetSessionState();
      // Being the multiplay host is enough here, whatever the session state.
      holds = state == 0 || state == 2 || state == 5 || CondWorld().IsMultiplayHost();
      break;
    }
    case 1:
      holds = CondWorld().IsMultiplayClient();
      break;
    case 2:
      holds = EventManLinks::Get().GetPartySize() > 1;
      break;
    case 3:
      holds = EventManLinks::Get().GetPartySize() == 1;
      break;
    default:
      break;
  }
  SetResult(holds);
}

void EcTestEventMeddle::Update(tl_float32, ZarnEventIns*) { SetResult(CondWorld().HasEventMeddle(id_)); }

void EcTestRemoPlaying::Update(tl_float32, ZarnEventIns*) {
  SetResult(CondTarget(CondWorld().IsRemoPlaying(), target_));
}

void EcTestTendency::Update(tl_float32, ZarnEventIns*) {
  // Codes above 5 fail here, before any field is read.
  if (code_ > 5) {
    SetResult(false);
    return;
  }
  // Any kind other than 0 selects field 1, and only that field receives the online addend.
  const tl_int32 which = kind_ == 0 ? 0 : 1;
  tl_int64 value = TendencyManImp::ReadField(which);
  if (which == 1) value += EventFlagLinks::Get().GetOnlineBlackTendencyAddend();
  SetResult(EventCompare(code_, value, target_));
}

// ---- one character, the local player, one object

void EcTestChrDead::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  // A missing character counts as not dead, so the condition holds for it when the target is 0.
  SetResult(CondTarget(chr.exists && chr.dead, target_));
}

void EcTestChrDamaged::Update(tl_float32, ZarnEventIns* instance) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  const tl_int32 chr = CondResolve(instance, chr_);
  // -1 means any attacker and must stay -1, so it bypasses the resolving.
  const tl_int32 attacker = attacker_ == -1 ? -1 : CondResolve(instance, attacker_);
  bool damaged = false;
  if (man) {
    for (const ZarnEventMan::DamageReport& r : man->damageReports) {
      // Reports with attacker -2 are skipped even when any attacker will do.
      if (r.victimEntityId != chr || r.attackerEntityId == -2) continue;
      if (attacker != -1 && r.attackerEntityId != attacker) continue;
      // The first matching report decides and ends the search; its amount must be above 0.
      damaged = r.amount > 0;
      break;
    }
  }
  SetResult(damaged);
}

void EcTestChrHpRate::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  tl_float32 ratio = 0.0f;
  // Covers a missing character and a zero maximum, both of which compare as ratio 0. With 150 of
  // 600 HP the ratio is 0.25.
  if (chr.exists && chr.maxHp != 0) {
    ratio = static_cast<tl_float32>(static_cast<double>(chr.hp) / static_cast<double>(chr.maxHp));
  }
  SetResult(EventCompareFloat(code_, ratio, target_));
}

void EcTestChrHpVal::Update(tl_float32, ZarnEventIns* instance) {
  // -1 stands for "no character" and sets it apart from one with 0 HP.
  tl_int32 hp = -1;
  if (ZarnEventMan::GetInstance()) {
    const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
    if (chr.exists) hp = chr.hp;
  }
  // The target is the left operand here and the HP the right one, the reverse of the HP rate test,
  // so ordered comparisons read the other way round.
  SetResult(EventCompare(code_, target_, hp));
}

void EcTestChrType::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  // The narrowing to a signed byte turns a type of 255 into -1, the value of a character without a
  // type.
  SetResult(chr.exists && chr.chrType == static_cast<tl_int8>(type_));
}

void EcTestChrTargetState::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  // A missing character reads as -1, the same as one without a target, so a value of -1 asks for
  // "no target".
  SetResult(CondTarget((chr.exists ? chr.aiTargetId : -1) == value_, target_));
}

void EcTestChrAiState::Update(tl_float32, ZarnEventIns* instance) {
  if (kind_ > 3) return;
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  // Both early returns skip SetResult, so a missing character or a kind above 3 reports nothing in
  // this update.
  if (!chr.exists) return;
  switch (kind_) {
    case 1:
      SetResult(chr.alertState == 2);
      break;
    case 2:
      SetResult(chr.alertState == 1);
      break;
    case 3:
      SetResult(chr.alertState == 3);
      break;
    default:
      // Kind 0 takes the alert states the other kinds do not name, everything outside 1 to 3, but
      // only with AI data present. The manipulator's state alone is also enough.
      SetResult((chr.hasAiData && (chr.alertState < 1 || chr.alertState > 3)) || chr.manipulatorState6);
      break;
  }
}

void EcTestChrEventMsgId::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  // A missing character reads as message id -1, as does one without a message.
  SetResult(CondTarget((chr.exists ? chr.eventMsgId : -1) == id_, target_));
}

void EcTestChrBackReadReady::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  SetResult(CondTarget(chr.exists && chr.backReadReady, target_));
}

void EcTestChrLanternWepMode::Update(tl_float32, ZarnEventIns*) {
  const EventConditionLinks::LocalPlayer player = CondWorld().GetLocalPlayer();
  SetResult(CondTarget(player.exists && player.lanternMode, target_));
}

void EcTestChrArcheType::Update(tl_float32, ZarnEventIns*) {
  const EventConditionLinks::LocalPlayer player = CondWorld().GetLocalPlayer();
  // Without a local player the starting class reads as 0, so a target of 0 holds.
  SetResult((player.exists ? player.archeType : 0) == static_cast<tl_int32>(target_));
}

void EcTestChrVowType::Update(tl_float32, ZarnEventIns*) {
  const EventConditionLinks::LocalPlayer player = CondWorld().GetLocalPlayer();
  // Without a local player the condition holds for every covenant, unlike the class test above,
  // which falls back to 0.
  SetResult(!player.exists || player.covenant == static_cast<tl_int32>(covenant_));
}

void EcTestPlayerSoulLevel::Update(tl_float32, ZarnEventIns*) {
  const EventConditionLinks::LocalPlayer player = CondWorld().GetLocalPlayer();
  SetResult(EventCompare(code_, player.exists ? player.soulLevel : 0, target_));
}

void EcTestHasSpEffectId::Update(tl_float32, ZarnEventIns* instance) {
  SetResult(CondTarget(CondWorld().ChrHasSpEffect(CondResolve(instance, chr_), id_), target_));
}

void EcTestHasItem::Update(tl_float32, ZarnEventIns*) {
  SetResult(CondTarget(CondWorld().HasItem(key_, itemId_, itemBox_ != 0), target_));
}

void EcTestEventPartsHp::Update(tl_float32, ZarnEventIns* instance) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  const ZarnEventMan::EventBody* body = man ? man->FindEventBody(part_, CondResolve(instance, chr_)) : nullptr;
  // Holds when the part has no event body; the order of the two terms also keeps a null body from
  // being read.
  SetResult(!body || EventCompare(code_, body->hp, target_));
}

void EcTestAnimPlaying::Update(tl_float32, ZarnEventIns* instance) {
  const tl_int32 entity = CondResolve(instance, entity_);
  const EventConditionLinks::Obj obj = CondWorld().GetObj(entity);
  // For an object both the animation id and its playing state must match.
  bool playing = obj.exists && obj.animId == animId_ && obj.animPlaying;
  if (!playing) {
    const EventConditionLinks::Chr chr = CondWorld().GetChr(entity);
    // The character fallback does not look at animId_: any event animation the character plays
    // counts.
    playing = chr.exists && chr.playingEventAnimation;
  }
  SetResult(CondTarget(playing, target_));
}

void EcTestObjDamaged::Update(tl_float32, ZarnEventIns* instance) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  const tl_int32 attacker = attacker_ == -1 ? -1 : CondResolve(instance, attacker_);
  bool hit = false;
  if (man) {
    for (const ZarnEventMan::HitTriple& t : man->hitTriples) {
      // The object's id is compared as stored, while the attacker's has been resolved; -1 accepts
      // any attacker.
      if (t.partId == obj_ && (attacker == -1 || t.entityId == attacker)) {
        hit = true;
        break;
      }
    }
  }
  SetResult(hit);
}

void EcTestObjHpState::Update(tl_float32, ZarnEventIns*) {
  const EventConditionLinks::Obj obj = CondWorld().GetObj(obj_);
  // A missing object compares as -1, so a "less than" or "not equal" comparison can hold for it.
  SetResult(EventCompare(code_, obj.exists ? obj.hp : -1, target_));
}

bool EcTestObjectDestoryState::Query(tl_int32 obj, tl_uint8 target) {
  const EventConditionLinks::Obj o = CondWorld().GetObj(obj);
  return CondTarget(o.exists && o.destroyed, target);
}

void EcTestObjectDestoryState::Update(tl_float32, ZarnEventIns*) { SetResult(Query(obj_, target_)); }

void EcTestObjActExecuted::Update(tl_float32, ZarnEventIns*) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  SetResult(man && man->objectActionStatus == 0 && man->objectActionKickEventId == kick_);
}

// ---- places

void EcTestRegionSide::Update(tl_float32, ZarnEventIns* instance) {
  const EventConditionLinks::Chr chr = CondWorld().GetChr(CondResolve(instance, chr_));
  ZarnRegion* region = FindEventRegion(region_);
  // A missing character or region counts as outside, so a target of 0 then holds.
  SetResult(CondTarget(chr.exists && region && EventRegionContains(region, chr.position), target_));
}

namespace {

// Whether any player of the list is inside and any outside; false without the region.
bool PlayerSides(tl_int32 regionEntityId, bool* anyInside, bool* anyOutside) {
  ZarnRegion* region = FindEventRegion(regionEntityId);
  // A missing region is reported apart from "nobody inside", so that both callers answer false for
  // it.
  if (!region) return false;
  *anyInside = *anyOutside = false;
  const tl_int32 count = CondWorld().GetPlayerCount();
  for (tl_int32 i = 0; i < count; ++i) {
    Vec4 p;
    // List entries without a position count neither as inside nor as outside.
    if (!CondWorld().GetPlayerPosition(i, &p)) continue;
    (EventRegionContains(region, p) ? *anyInside : *anyOutside) = true;
  }
  return true;
}

}  // namespace

bool AllPlayersInEventRegion(tl_int32 regionEntityId) {
  bool inside = false, outside = false;
  // Holds with no players at all, since nobody is outside. For an empty list this and
  // NoPlayerInEventRegion are both true.
  return PlayerSides(regionEntityId, &inside, &outside) && !outside;
}

bool NoPlayerInEventRegion(tl_int32 regionEntityId) {
  bool inside = false, outside = false;
  // The region must exist; otherwise an unknown id would pass for an empty region.
  return PlayerSides(regionEntityId, &inside, &outside) && !inside;
}

void EcTestRegionSide_AllPlayer::Update(tl_float32, ZarnEventIns*) {
  SetResult(side_ ? AllPlayersInEventRegion(region_) : NoPlayerInEventRegion(region_));
}

void EcTestDistance::Update(tl_float32, ZarnEventIns* instance) {
  Vec4 a, b;
  bool within = false;
  // If either entity is missing the pair counts as not within the distance, which satisfies a
  // target of 0.
  if (CondEntityPosition(CondResolve(instance, first_), &a) && CondEntityPosition(CondResolve(instance, second_), &b)) {
    const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // The limit is inclusive and height counts: offsets of 3, 0 and 4 give 5, which is within a
    // distance of 5.
    within = SqrtF(dx * dx + dy * dy + dz * dz) <= distance_;
  }
  SetResult(CondTarget(within, target_));
}

void EcTestHitChrOn::Update(tl_float32, ZarnEventIns*) {
  // The kind is checked first, so the links are only asked about kinds 0 to 2.
  SetResult(kind_ >= 0 && kind_ <= 2 && CondWorld().IsChrOnHit(hit_, kind_));
}

void EcTestEventRegionDrop::Update(tl_float32, ZarnEventIns*) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->itemReport.set || CondWorld().HasHeldDropItem()) {
    SetResult(false);
    return;
  }
  const ZarnEventMan::ItemReport& r = man->itemReport;
  const bool exact = static_cast<tl_uint32>(r.ids[0]) == key_ && r.ids[1] == itemId_;
  // Region -1 asks only which item was reported, not where, and even a key of all ones must then
  // match literally.
  if (region_ == -1) {
    SetResult(exact);
    return;
  }
  // With a region given, a key of all ones accepts any item and the item id is ignored too.
  if (key_ != 0xFFFFFFFFu && !exact) {
    SetResult(false);
    return;
  }
  ZarnRegion* region = FindEventRegion(region_);
  const Vec4 at = {r.position[0], r.position[1], r.position[2], 1.0f};
  // What is tested is the reported position of the item, but a local player must also exist.
  SetResult(region && CondWorld().GetLocalPlayer().exists && EventRegionContains(region, at));
}

// ---- the action button

namespace {
// The cosines computed once: 90 degrees (the front half), 120 and 30 degrees (the door's ends).
tl_float32 CondCos90() {
  static const tl_float32 c = FastCos(1.5707964f);
  return c;
}
tl_float32 CondCos120() {
  static const tl_float32 c = FastCos(2.0943952f);
  return c;
}
tl_float32 CondCos30() {
  static const tl_float32 c = FastCos(0.5235988f);
  return c;
}
}  // namespace

// The cosine is computed once here since the angle, in degrees, is fixed by the setup; 60 degrees
// gives about 0.5. A larger angle means a smaller cosine and a wider cone.
EcTestActionButton::EcTestActionButton(const Setup& setup)
    : s_(setup), facingCos_(FastCos(setup.angle * 0.017453292f)) {}

// Runs the checks from cheap to costly and stops at the first failure: the player, the shape's
// reach, the facing when an angle is set, and last the door.
bool EcTestActionButton::PlaceHolds() const {
  const EventConditionLinks::Chr player = CondWorld().GetChr(EntityIdProxy::kLocalPlayer);
  if (!player.exists) return false;
  if (s_.shape == kShapeObject || s_.shape == kShapeChr) {
    Vec4 ref, axis;
    const bool found = s_.shape == kShapeChr ? CondWorld().GetChrReference(s_.target, s_.dummyPoly, &ref, &axis)
                                             : CondWorld().GetObjReference(s_.target, s_.dummyPoly, &ref, &axis);
    if (!found) return false;
    const Vec4 d = {ref.x - player.position.x, ref.y - player.position.y, ref.z - player.position.z, 0.0f};
    // Squares are compared to save the root, and the limit is exclusive: with range 2, a point
    // exactly 2 away gives 4 < 4 and fails. The negated form also rejects a NaN distance.
    if (!(d.x * d.x + d.y * d.y + d.z * d.z < s_.range * s_.range)) return false;
    // An angle of 0 or less switches off both facing checks and leaves only the distance.
    if (s_.angle > 0.0f) {
      const Vec4 hd = CondHorizontal(d);
      // The player's front must point into the half-plane towards the target.
      if (!(CondDot2(CondHorizontal(player.front), hd) > CondCos90())) return false;
      // hd runs from the player to the target, so the minus sign gives the direction from the
      // target back to the player. That direction must lie within the setup's angle of the
      // target's axis.
      if (!(-CondDot2(CondHorizontal(axis), hd) > facingCos_)) return false;
    }
  } else if (s_.shape == kShapeRegion) {
    ZarnRegion* region = FindEventRegion(s_.target);
    if (!region) return false;
    // Only the containment test uses the point lifted by 0.25; the facing hook below gets the
    // player's own position.
    const Vec4 raised = {player.position.x, player.position.y + 0.25f, player.position.z, player.position.w};
    if (!EventRegionContains(region, raised)) return false;
    if (s_.angle > 0.0f) {
      const EventRegionHooks* hooks = GetEventRegionHooks();
      // When an angle is set, a missing facing hook fails the condition instead of skipping the
      // check.
      if (!hooks || !hooks->testFacing || !hooks->testFacing(region, s_.angle, player.position, player.front)) {
        return false;
      }
    }
  } else {
    return false;
  }
  return s_.doorObject == 0 || DoorHolds(player.position, CondHorizontal(player.front));
}

// Works in the horizontal plane on the segment between two dummy polygons of the door, A and B.
// The player must first be near that segment and then face it, or nearly face one of its ends.
bool EcTestActionButton::DoorHolds(const Vec4& player, const Vec4& front) const {
  Vec4 ends[3];
  if (!CondWorld().GetObj(s_.doorObject).exists) return true;
  // A door without exactly two end points sets no restriction. The buffer has room for a third
  // point, so that a surplus shows up in the count.
  if (CondWorld().CollectObjDummyPolys(s_.doorObject, 201, 202, ends, 3) != 2) return true;
  const tl_float32 ax = ends[0].x, az = ends[0].z, bx = ends[1].x, bz = ends[1].z;
  const tl_float32 px = player.x, pz = player.z;
  const tl_float32 dx = bx - ax, dz = bz - az;
  const tl_float32 dLen = SqrtF(dx * dx + dz * dz);
  // Near the segment: beside it, or within 1.5 of an end and not too far round it.
  const bool pastA = (px - ax) * dx + (pz - az) * dz >= 0.0f;
  // Together with pastA this splits the plane into beside the segment, beyond B and before A. At
  // least one of the two is true, so the last branch below is the side before A.
  const bool beforeB = (px - bx) * (ax - bx) + (pz - bz) * (az - bz) >= 0.0f;
  auto EndCos = [](tl_float32 ux, tl_float32 uz, tl_float32 vx, tl_float32 vz) {
    const tl_float32 lu = SqrtF(ux * ux + uz * uz), lv = SqrtF(vx * vx + vz * vz);
    // A zero length gives cosine 1, so a player standing exactly on an end passes the angle limit.
    return lu > 0.0f && lv > 0.0f ? (ux * vx + uz * vz) / (lu * lv) : 1.0f;
  };
  if (pastA && beforeB) {
    // The cross product over the length is the distance to the door's line. With A (0,0), B (2,0)
    // and the player at (1,1) it is 2 / 2 = 1, within 1.5. The length is tested first to keep the
    // division valid.
    if (dLen <= 0.0f || std::fabs(CondCross2(ax - px, az - pz, dx, dz)) / dLen > 1.5f) return false;
  } else if (pastA) {
    const tl_float32 ux = px - bx, uz = pz - bz;
    // 2.25 is 1.5 squared. The angle at B between the player and A may be at most 120 degrees:
    // with A two units to the left, an offset of (0.5, 1) gives about -0.45 and passes, while (1,
    // 0), straight beyond the end, gives -1 and fails.
    if (ux * ux + uz * uz > 2.25f || EndCos(ux, uz, ax - bx, az - bz) < CondCos120()) return false;
  } else {
    const tl_float32 ux = px - ax, uz = pz - az;
    if (ux * ux + uz * uz > 2.25f || EndCos(ux, uz, dx, dz) < CondCos120()) return false;
  }
  // The facing ray must cross the door's line ahead of the player.
  const tl_float32 k = CondCross2(front.x, front.z, dx, dz);
  // The player faces along the door, so there is no usable crossing; this also protects the two
  // divisions by k below.
  if (std::fabs(k) <= 0.000001f) return false;
  // s is how far ahead the crossing lies and t its place on the door, 0 at A and 1 at B. With the
  // player at (1,1) facing (0,-1) and the door from (0,0) to (2,0), k is 2, s is 1 and t is 0.5.
  const tl_float32 s = CondCross2(ax - px, az - pz, dx, dz) / k;
  // A crossing at or behind the player does not count.
  if (!(s > 0.0f)) return false;
  const tl_float32 t = CondCross2(ax - px, az - pz, front.x, front.z) / k;
  if (t >= 0.0f && t <= 1.0f) return true;
  // The ray misses the segment, so the end on the side of the miss is taken; it must lie within 30
  // degrees of the front.
  const tl_float32 ex = t > 1.0f ? bx - px : ax - px, ez = t > 1.0f ? bz - pz : az - pz;
  return EndCos(front.x, front.z, ex, ez) >= CondCos30();
}

void EcTestActionButton::Update(tl_float32, ZarnEventIns* instance) {
  if (instance) {
    const EventConditionGroup* group = FindGroup(instance->GetConditions(), groupNumber);
    // A condition its group has not reached yet returns before the prompt request, so its button
    // is not offered early.
    if (group && !IsReachedInGroup(*group, this)) return;
  }
  // Away from the place no prompt is requested and no result is set in this update.
  if (!PlaceHolds()) return;
  const tl_int32 kind = GetActionButtonCategory(s_.parameterId);
  bool allowed = true;
  if (s_.blockingCheck) {
    // Blocking does not end the test: the request below is still made, with the allowed argument
    // 0, and its answer becomes the result.
    allowed = !CondWorld().GetLocalPlayer().blockingState && CondWorld().CountSessionPlayersOfType(7) == 0 &&
              CondWorld().CountSessionPlayersOfType(10) == 0;
  }
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  // Without the prompt manager the result is false.
  SetResult(prompts && prompts->RequestActionButton(s_.promptAttribute, kind, s_.blockingFlag, s_.parameterId,
                                                    allowed ? 1 : 0, 0, false, false));
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// ---- debug labels

void EcTestMultiEventFlagCount::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[80];
  // The limit is one less than the array's size, so the two numbers must be changed together.
  TLFormatW(field, 79, u"[%d][%d][%ls][%u]", first_, last_, EventCompareText(code_), target_);
  text += field;
}

void EcTestChrHpRate::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[80];
  TLFormatW(field, 79, u"[%d][%ls][%0.3f]", chr_, EventCompareText(code_), static_cast<double>(target_));
  text += field;
}

void EcTestObjActExecuted::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[48];
  TLFormatW(field, 47, u"[KickEventId:%d]", kick_);
  text += field;
}

void EcTestDistance::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[80];
  // Shows the ids as stored, before CondResolve, so they can differ from the entities that Update
  // measures.
  TLFormatW(field, 79, u"[%d][%d][%0.3f]", first_, second_, static_cast<double>(distance_));
  text += field;
}

const tl_wchar* EcTestHitChrOn::GetDebugCaption() const {
  switch (kind_) {
    case 0:
      return u"ヒットの上に動いているキャラが居るか";
    case 1:
      return u"ヒットの上に暴れているキャラが居るか";
    // Also reached by kinds outside 0 to 2, for which Update gives false.
    default:
      return u"ヒットの上にローカルプレイヤが居るか";
  }
}

}  // namespace NS_ZARN
