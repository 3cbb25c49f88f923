// The event proxy's character-state methods: HP, the controller's movement and collision
// switches, the display and hit masks, the hover-move target and the push toward a point,
// and the distance and angle tests between entities. Every method needs the event manager
// unless it says otherwise; a missing character gives false, 0 or -1 and changes nothing.
#include <cmath>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;

// A character's position, else an object's; false when the id names neither.
bool ChrOrObjPosition(tl_int32 entityId, Vec4* out) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = world.GetChr(entityId);
  // Characters are tried first, so an id that names both a character and an object gives the
  // character's position. On false, out is left unwritten and must not be read.
  if (chr.exists) return *out = chr.position, true;
  const EventConditionLinks::Obj obj = world.GetObj(entityId);
  if (obj.exists) return *out = obj.position, true;
  return false;
}

// Measures in all three dimensions, so a height difference counts, unlike in WithinAngle, which
// works on the ground plane.
tl_float32 Distance(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether b lies within the angle (degrees) of a's facing turned by the yaw offset: the
// horizontal angle between the facing and the way to b at most half the angle. A region
// of the observer answers with its own facing test.
bool WithinAngle(tl_int32 chrA, tl_int32 entityB, tl_float32 degrees, tl_float32 yawOffset) {
  const EventConditionLinks::Chr a = FindChr(chrA);
  if (!a.exists) return false;
  // The script gives degrees and the library functions take radians, hence the factor.
  const tl_float32 c = std::cos(yawOffset * kDegrees), s = std::sin(yawOffset * kDegrees);
  // Rotates the facing about the vertical axis and drops its height. A facing along +z (x 0, z 1)
  // with an offset of 90 degrees becomes x 1, z 0, so a positive offset turns from +z toward +x.
  const Vec4 facing = {a.front.x * c + a.front.z * s, 0.0f, a.front.z * c - a.front.x * s, 0.0f};
  Vec4 at;
  // A region is the last resort, after characters and objects. Each link of the chain (observer,
  // region, hooks, getFrame) may be absent, and then the answer is false.
  if (!ChrOrObjPosition(entityB, &at)) {
    ZarnEventObserver* observer = RegistrationObserver();
    ZarnRegion* region = observer ? observer->FindRegion(entityB) : nullptr;
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (!region || !hooks || !hooks->getFrame) return false;
    Vec4 own;
    // The hook fills a position and a facing. The test below uses the position; the region's own
    // facing plays no part in it.
    hooks->getFrame(region, &at, &own);
  }
  const tl_float32 dx = at.x - a.position.x, dz = at.z - a.position.z;
  const tl_float32 length = std::sqrt(dx * dx + dz * dz);
  const tl_float32 facingLength = std::sqrt(facing.x * facing.x + facing.z * facing.z);
  // With the target directly above, below or at the character, or with a facing that has no
  // horizontal part, there is no angle to measure. That counts as within, and the return also
  // keeps the division below from dividing by zero.
  if (length <= 0.0f || facingLength <= 0.0f) return true;
  tl_float32 cosine = (dx * facing.x + dz * facing.z) / (length * facingLength);
  // Rounding can push the quotient slightly past 1 or -1, where acos gives NaN and the comparison
  // would fail even for a target straight ahead.
  cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
  // The angle is the full width of the cone: 90 accepts targets up to 45 degrees to either side.
  // acos gives no sign, so left and right are treated alike.
  return std::acos(cosine) <= degrees * 0.5f * kDegrees;
}

// Reads the mask, lets change compute the new one, and writes it back. change is a plain function
// pointer, so the lambdas passed in cannot capture; whatever they need has to travel through
// value. When the mask can't be read, nothing is written and the answer is false.
bool ChangeHitMask(int entityId, tl_int32 (*change)(tl_int32 mask, tl_uint32 value), tl_uint32 value) {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_int32 mask = 0;
  if (!HasEventMan() || !actors.GetHitMask(entityId, &mask)) return false;
  actors.SetHitMask(entityId, change(mask, value));
  return true;
}

// The same read, change and write for the display mask, which is two words wide; here change edits
// the words in place instead of returning a result.
bool ChangeDispMask(int entityId, void (*change)(tl_uint32 words[2], tl_uint32 value), tl_uint32 value) {
  EventActorLinks& actors = EventActorLinks::Get();
  tl_uint32 words[2] = {0, 0};
  if (!HasEventMan() || !actors.GetDispMask(entityId, words)) return false;
  change(words, value);
  actors.SetDispMask(entityId, words);
  return true;
}

}  // namespace

int ZarnEventProxy::GetHp(int entityId) {
  if (!HasEventMan()) return -1;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  // -1 marks a missing character, so it stays distinct from the 0 of a character whose HP has run
  // out.
  return chr.exists ? chr.hp : -1;
}

// No test of the event manager.
float ZarnEventProxy::GetHpRate(int entityId) {
  const EventConditionLinks::Chr chr = FindChr(entityId);
  // A maximum of zero is answered like a missing character, which avoids the division by zero. The
  // division itself is done in floating point, since an integer one would drop the fraction.
  if (!chr.exists || chr.maxHp == 0) return 0.0f;
  return static_cast<tl_float32>(chr.hp) / static_cast<tl_float32>(chr.maxHp);
}

bool ZarnEventProxy::SetHp(int entityId, float ratio) {
  if (!HasEventMan()) return false;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (!chr.exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // The ratio applies to the maximum HP, not to the current HP, so repeating the call with the
  // same ratio gives the same result.
  const tl_int32 hp = Scaled(chr.maxHp, ratio);
  actors.SetChrHp(entityId, hp);
  tl_int32 dataHp = 0, dataMax = 0;
  // A character with player data has a second copy of its HP to keep in step. That copy is capped
  // by its own maximum: an hp of 900 against a dataMax of 800 is stored as 800.
  if (actors.GetPlayerDataHp(entityId, &dataHp, &dataMax)) actors.SetPlayerDataHp(entityId, hp < dataMax ? hp : dataMax, dataMax);
  return true;
}

bool ZarnEventProxy::SetMaxHp(int entityId, float ratio) {
  if (!HasEventMan()) return false;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (!chr.exists) return false;
  EventActorLinks& actors = EventActorLinks::Get();
  // The ratio scales the present maximum, so calls compound: 2.0 given twice ends at about four
  // times the first maximum.
  const tl_int32 maxHp = Scaled(chr.maxHp, ratio);
  actors.SetChrMaxHp(entityId, maxHp);
  // The character is also filled up to the new maximum, whatever HP it had, and the player data
  // below gets the same value for both numbers.
  actors.SetChrHp(entityId, maxHp);
  tl_int32 dataHp = 0, dataMax = 0;
  if (actors.GetPlayerDataHp(entityId, &dataHp, &dataMax)) actors.SetPlayerDataHp(entityId, maxHp, maxHp);
  return true;
}

bool ZarnEventProxy::IsAlive(int entityId) {
  if (!HasEventMan()) return false;
  const EventConditionLinks::Chr chr = FindChr(entityId);
  return chr.exists && chr.hp > 0;
}

bool ZarnEventProxy::DisableMove(int entityId, bool flag) {
  if (!HasEventMan()) return false;
  // A missing character is skipped and the method still returns true; false here means that there
  // is no event manager. DisableMapHit answers the same way.
  if (FindChr(entityId).exists) EventActorLinks::Get().SetMoveDisable(entityId, flag);
  return true;
}

bool ZarnEventProxy::DisableMapHit(int entityId, bool flag) {
  if (!HasEventMan()) return false;
  // This method, SetIgnoreHit and SetBossUnitJrHit each switch one bit of the same hit flags
  // (0x10, 0x80 and 0x400), so they can be combined without disturbing one another.
  if (FindChr(entityId).exists) EventActorLinks::Get().SetHitFlagBits(entityId, 0x10, flag);
  return true;
}

void ZarnEventProxy::SetIgnoreHit(int entityId, bool flag) {
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().SetHitFlagBits(entityId, 0x80, flag);
}

void ZarnEventProxy::SetBossUnitJrHit(int entityId, bool flag) {
  if (HasEventMan() && FindChr(entityId).exists) EventActorLinks::Get().SetHitFlagBits(entityId, 0x400, flag);
}

bool ZarnEventProxy::SetSuperArmor(int entityId, bool flag) { return (void)entityId, (void)flag, false; }

// Bits 0-31 are the second word, 32-63 the first.
bool ZarnEventProxy::SetDispMask(int entityId, unsigned int mask) {
  // Replaces the whole mask: the 32 bits given fill the second word and the first word is cleared,
  // so bits 32-63 all go off.
  return ChangeDispMask(entityId, [](tl_uint32 words[2], tl_uint32 value) { words[0] = 0, words[1] = value; }, mask);
}

bool ZarnEventProxy::SwitchDispMask(int entityId, unsigned int mask) {
  // Flips the given bits in the second word and leaves the first alone; the same call made twice
  // restores the mask.
  return ChangeDispMask(entityId, [](tl_uint32 words[2], tl_uint32 value) { words[1] ^= value; }, mask);
}

// Bit numbers 32 and above are bits of the first word (above 63: number mod 32).
bool ZarnEventProxy::SubDispMaskByBit(int entityId, unsigned int bit) {
  // Bit 5 clears bit 5 of words[1], bit 40 clears bit 8 of words[0], and bit 70 clears bit 6 of
  // words[0]. The remainder keeps the shift below 32, beyond which it would be undefined.
  return ChangeDispMask(
      entityId,
      [](tl_uint32 words[2], tl_uint32 value) { words[value >= 32 ? 0 : 1] &= ~(1u << (value % 32u)); }, bit);
}

bool ZarnEventProxy::SetHitMask(int entityId, int mask) {
  // The old mask is ignored, but going through ChangeHitMask still makes the call fail for an
  // entity whose mask can't be read.
  return ChangeHitMask(entityId, [](tl_int32, tl_uint32 value) { return static_cast<tl_int32>(value); },
                       static_cast<tl_uint32>(mask));
}

bool ZarnEventProxy::SwitchHitMask(int entityId, int mask) {
  // The work is done on the unsigned form and cast back, so the top bit is handled like the
  // others.
  return ChangeHitMask(
      entityId, [](tl_int32 m, tl_uint32 value) { return static_cast<tl_int32>(static_cast<tl_uint32>(m) ^ value); },
      static_cast<tl_uint32>(mask));
}

bool ZarnEventProxy::SubHitMask(int entityId, unsigned int mask) {
  // Takes a mask, not a bit number: a mask of 5 removes bits 0 and 2, so 15 becomes 10.
  // SubHitMaskByBit with 5 would remove bit 5 instead.
  return ChangeHitMask(
      entityId, [](tl_int32 m, tl_uint32 value) { return static_cast<tl_int32>(static_cast<tl_uint32>(m) & ~value); },
      mask);
}

bool ZarnEventProxy::AddHitMaskByBit(int entityId, unsigned int bit) {
  // Bit numbers wrap at 32, so 35 sets bit 3; the hit mask has a single word, with no second one
  // for higher numbers.
  return ChangeHitMask(
      entityId,
      [](tl_int32 m, tl_uint32 value) { return static_cast<tl_int32>(static_cast<tl_uint32>(m) | (1u << (value % 32u))); },
      bit);
}

bool ZarnEventProxy::SubHitMaskByBit(int entityId, unsigned int bit) {
  return ChangeHitMask(
      entityId,
      [](tl_int32 m, tl_uint32 value) { return static_cast<tl_int32>(static_cast<tl_uint32>(m) & ~(1u << (value % 32u))); },
      bit);
}

bool ZarnEventProxy::IsPlayerStay(int entityId) {
  if (!HasEventMan() || !FindChr(entityId).exists) return false;
  return EventActorLinks::Get().IsChrActionIdle(entityId);
}

bool ZarnEventProxy::IsDistance(int entityA, int entityB, float distance) {
  Vec4 a, b;
  // The tests run left to right and stop at the first failure, so a and b are both filled once the
  // line is passed. Map points and regions are not accepted here, though GetDistance accepts them.
  if (!HasEventMan() || !ChrOrObjPosition(entityA, &a) || !ChrOrObjPosition(entityB, &b)) return false;
  return Distance(a, b) <= distance;
}

// Characters, objects, then map points and regions.
float ZarnEventProxy::GetDistance(int entityA, int entityB) {
  // 0.0 is the answer for a missing manager or an unknown id as well as for two entities at the
  // same spot, so a script can't tell these apart by the result.
  if (!HasEventMan()) return 0.0f;
  const auto find = [](tl_int32 id, Vec4* out) {
    Vec4 rotation;
    // GetMapPoint also delivers a rotation, which is received and dropped because a distance needs
    // just the position.
    return FindEventTurnTarget(id, out) || EventActorLinks::Get().GetMapPoint(id, out, &rotation);
  };
  Vec4 a, b;
  if (!find(entityA, &a) || !find(entityB, &b)) return 0.0f;
  return Distance(a, b);
}

bool ZarnEventProxy::IsAngle(int chrA, int entityB, float degrees) {
  return HasEventMan() && WithinAngle(chrA, entityB, degrees, 0.0f);
}

bool ZarnEventProxy::IsAnglePlus(int chrA, int entityB, float degrees, float yawOffset) {
  return HasEventMan() && WithinAngle(chrA, entityB, degrees, yawOffset);
}

// A map point gives its position and the character takes the point's rotation; otherwise
// a character target gives its position and the character turns toward it.
bool ZarnEventProxy::HoverMoveVal(int entityId, int targetId, float value) {
  if (!HasEventMan()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  // The action record is read whole, has its hover fields changed and is put back, so its other
  // fields survive. Reading it before the turn means that a failure here leaves the character's
  // rotation as it was.
  if (!FindChr(entityId).exists || !actors.GetEventAction(entityId, &record)) return false;
  Vec4 position, rotation;
  if (actors.GetMapPoint(targetId, &position, &rotation)) {
    tl_float32 angles[4];
    // The current angles are read first because three of the four are replaced; the fourth goes
    // back unchanged.
    if (world.GetChrRotationAngles(entityId, angles)) {
      angles[0] = rotation.x, angles[1] = rotation.y, angles[2] = rotation.z;
      world.SetChrRotationAngles(entityId, angles);
    }
  } else {
    const EventConditionLinks::Chr target = world.GetChr(targetId);
    // This is checked before the turn and before the record is put back, so an unknown target
    // leaves the character as it was.
    if (!target.exists) return false;
    position = target.position;
    // The result is not looked at, because TurnCharactor returns false in every case.
    TurnCharactor(entityId, targetId);
  }
  record.hoverPosition[0] = position.x, record.hoverPosition[1] = position.y;
  record.hoverPosition[2] = position.z, record.hoverPosition[3] = 1.0f;
  record.hoverValues[0] = record.hoverValues[1] = value;
  actors.PutEventAction(entityId, record);
  return true;
}

bool ZarnEventProxy::HoverMoveValDmy(int entityId, int objectId, int dummyPoly, float value) {
  if (!HasEventMan()) return false;
  EventConditionLinks& world = EventConditionLinks::Get();
  EventActorLinks& actors = EventActorLinks::Get();
  EventActionRecord record;
  Vec4 position;
  tl_float32 yaw = 0.0f;
  // All three lookups have to succeed before anything is written, so a missing character, record
  // or dummy point changes nothing.
  if (!FindChr(entityId).exists || !actors.GetEventAction(entityId, &record) ||
      !actors.GetObjDummyPoly(objectId, dummyPoly, &position, &yaw)) {
    return false;
  }
  tl_float32 angles[4];
  if (world.GetChrRotationAngles(entityId, angles)) {
    // Just the yaw is taken from the dummy point and the character keeps its other angles, whereas
    // HoverMoveVal copies three angles from a map point.
    angles[1] = yaw;
    world.SetChrRotationAngles(entityId, angles);
  }
  record.hoverPosition[0] = position.x, record.hoverPosition[1] = position.y;
  record.hoverPosition[2] = position.z, record.hoverPosition[3] = 1.0f;
  record.hoverValues[0] = record.hoverValues[1] = value;
  actors.PutEventAction(entityId, record);
  return true;
}

// No test of the event manager. Farther than the range: placed at the target at once;
// else pushed toward it at the speed.
void ZarnEventProxy::SetExVelocity(int entityId, int targetId, float speed, float range) {
  EventActorLinks& actors = EventActorLinks::Get();
  const EventConditionLinks::Chr chr = FindChr(entityId);
  if (!chr.exists) return;
  Vec4 at, rotation;
  // A map point wins over a character with the same id. Objects are not looked up, so an object id
  // ends the call without effect.
  if (!actors.GetMapPoint(targetId, &at, &rotation)) {
    const EventConditionLinks::Chr target = FindChr(targetId);
    if (!target.exists) return;
    at = target.position;
  }
  // A target exactly at the world origin is treated as no target, and nothing happens.
  if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) return;
  at.w = 1.0f;
  const tl_float32 dx = at.x - chr.position.x, dy = at.y - chr.position.y, dz = at.z - chr.position.z;
  const tl_float32 length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The range is a limit, not a reach: with a range of 5, a target 8 away causes a warp and one 3
  // away a push. A distance equal to the range still pushes.
  if (length > range) {
    actors.WarpChr(entityId, at, false);
    return;
  }
  EventActionRecord record;
  // Written as a negated comparison so that a NaN length is turned away along with zero; either
  // would spoil the division below.
  if (!actors.GetEventAction(entityId, &record) || !(length > 0.0f)) return;
  // Dividing by the length leaves a direction of length 1, which the speed then scales. An offset
  // of (3, 0, 4) has length 5, so a speed of 10 gives the velocity (6, 0, 8).
  record.velocity[0] = dx / length * speed, record.velocity[1] = dy / length * speed;
  record.velocity[2] = dz / length * speed, record.velocity[3] = 0.0f;
  actors.PutEventAction(entityId, record);
}

}  // namespace NS_ZARN
