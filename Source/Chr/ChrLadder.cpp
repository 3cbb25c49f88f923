/*
 * Answers the numbered ladder questions of a character's action machines and steps the event
 * command record. AnswerLadderQuery reads the character's embedded ChrLadder, which takes its
 * state from the action controller's byte or, for a player without AI, from the event command
 * record. Questions about the surroundings go through GetChrLadderLinks, whose base asks the
 * physics world, the pad and the object manager. ChrLadder::Init has to set the owner first, since
 * a null owner makes the state tests answer false and the positions fall back to the origin.
 */
#include "Source/Chr/ChrLadder.h"

#include "Platform/Physics/hkpWorld.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace chr_ladder {

ChrLadderLinks g_ladderLinksBase;
ChrLadderLinks* g_ladderLinks = nullptr;

// A null character or controller ends as null here, which the callers turn into -1 or false.
const ActionCtrl* GetActionCtrl(const ChrIns* chr) {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  return ctrl ? ctrl->actionCtrl : nullptr;
}

// Without a parameter row the result is 0, so both body ends then coincide with the physics
// position.
tl_uint8 NpcByte(const ChrIns* chr, tl_uint32 at) {
  const NpcParamRef* npc = chr ? chr->GetNpcParamRef() : nullptr;
  return npc && npc->row ? npc->row.U8(at, 0) : 0;
}

// The zeros are written first, so a character without a physics body yields a defined radius and
// height of 0.
void Capsule(const ChrIns* chr, tl_float32* radius, tl_float32* height) {
  *radius = 0.0f;
  *height = 0.0f;
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(radius, height);
}

void PhysicsPosition(const ChrIns* chr, tl_float32 out[4]) {
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  if (chr) chr->GetPhysicsPosition(out);
}

}  // namespace chr_ladder

// The pointer is read on each call, so a newly installed link takes effect at the next question.
// Nothing here owns it: whoever installs one keeps it alive until it is replaced.
ChrLadderLinks& GetChrLadderLinks() { return chr_ladder::g_ladderLinks ? *chr_ladder::g_ladderLinks : chr_ladder::g_ladderLinksBase; }
void SetChrLadderLinks(ChrLadderLinks* links) { chr_ladder::g_ladderLinks = links; }

// Only the closest hit is looked at. If that is not a character the answer is null, even when a
// character stands behind it.
ChrIns* ChrLadderLinks::CastSphere(const tl_float32 start[4], const tl_float32 displacement[4], tl_float32 radius,
                                   tl_uint32 filterInfo) {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  ZarnPhysWorld* world = physics ? physics->GetWorld() : nullptr;
  if (!world) return nullptr;
  const hkVector4 from(start[0], start[1], start[2]);
  const hkVector4 along(displacement[0], displacement[1], displacement[2]);
  const hkpCollidable* hit = world->SphereCastClosest(from, along, radius, filterInfo);
  const hkpWorldObject* object = hit ? hit->getOwner() : nullptr;
  if (!object) return nullptr;
  const tl_uint32 kind = GetPhysUserDataKind(object);
  // The user data is used as a ZarnPhysIns for kinds 1 and 2 only, so this test has to come before
  // the instance is read.
  if (kind != 1 && kind != 2) return nullptr;
  ZarnPhysIns* ins = GetPhysUserDataInstance(object);
  if (!ins || ins->GetOwnerKind() != ZarnPhysIns::kOwnerCharacter || !ins->GetOwner()) return nullptr;
  // A static_cast checks nothing at run time; the owner-kind test above is what justifies going
  // down to ChrIns. The step through FieldInsBase names the base that the owner pointer is taken
  // as.
  return static_cast<ChrIns*>(static_cast<FieldInsBase*>(ins->GetOwner()));
}

// On false, *y is left as it was, so callers test the result before using it.
bool ChrLadderLinks::GetStickY(tl_float32* y) {
  PadDevice* pad = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!pad) return false;
  float stick[2] = {};
  pad->GetStickWithDeadZone(17, stick, 16);
  *y = stick[1];
  return true;
}

bool ChrLadderLinks::GetActionTargetDummyHeight(const ChrIns& chr, tl_int32 dummyId, tl_float32* y) {
  const ChrManipulator* m = chr.GetActiveManipulator();
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  // Without an active manipulator there is no handle to look up, and the lookup is skipped.
  ObjIns* obj = m && objects ? objects->GetObjInsByHandle(m->actionTargetObjHandle) : nullptr;
  if (!obj) return false;
  Vec4 at = {0.0f, 0.0f, 0.0f, 1.0f};
  GetObjActDmyPoly(*obj, dummyId, &at, nullptr);
  *y = at.y;
  return true;
}

// ---- ChrLadder

void ChrLadder::Init(ChrIns* character) {
  owner = character;
  lowerWarpOffset = 0;
  // Clears bit 0 alone and keeps the other seven bits.
  flags &= static_cast<tl_uint8>(~1u);
}

bool ChrLadder::UsesEventCommand() const {
  // IsPlayerIns must be tested before the cast, because IsNpcPlayer is called on the PlayerIns
  // type.
  return owner && owner->IsPlayerIns() && !static_cast<const PlayerIns*>(owner)->IsNpcPlayer();
}

tl_int32 ChrLadder::GetStateByte() const {
  const ActionCtrl* ac = chr_ladder::GetActionCtrl(owner);
  // The -1 for a missing controller is the same value IsOnLadder takes as off the ladder, so such
  // a character counts as not climbing.
  return ac ? ac->flags.ladderState : -1;
}

bool ChrLadder::IsOnLadder() const {
  if (!owner) return false;
  if (UsesEventCommand()) {
    const ChrEventCommand* record = owner->GetEventCommand();
    return record && record->mode == 1;
  }
  return GetStateByte() != -1;
}

bool ChrIns::HasPendingActionRequest() const { return ladder.IsOnLadder(); }

bool ChrLadder::IsRightWait() const {
  // Unlike IsOnLadder this reads the controller's byte for players as well, without asking
  // UsesEventCommand.
  const ActionCtrl* ac = chr_ladder::GetActionCtrl(owner);
  return ac && ac->flags.ladderState == 8;
}

bool ChrLadder::IsEventCountSpent() const {
  const ChrEventCommand* record = owner ? owner->GetEventCommand() : nullptr;
  return record && record->count <= 0;
}

void ChrLadder::GetLowerEnd(tl_float32 out[4]) const {
  chr_ladder::PhysicsPosition(owner, out);
  // The byte counts tenths: 15 puts the lower end 1.5 below the physics position.
  out[1] -= static_cast<tl_float32>(chr_ladder::NpcByte(owner, 324)) / 10.0f;
}

void ChrLadder::GetUpperEnd(tl_float32 out[4]) const {
  chr_ladder::PhysicsPosition(owner, out);
  out[1] += static_cast<tl_float32>(chr_ladder::NpcByte(owner, 323)) / 10.0f;
}

// Only the radius is used; the height is fetched because Capsule fills both.
ChrIns* ChrLadder::CastForCharacter(const tl_float32 start[4], const tl_float32 displacement[4]) const {
  tl_float32 radius, height;
  chr_ladder::Capsule(owner, &radius, &height);
  return GetChrLadderLinks().CastSphere(start, displacement, radius, kCastFilterInfo);
}

ChrIns* ChrLadder::CastAlong(tl_float32 distance, bool upward) const {
  tl_float32 start[4];
  chr_ladder::PhysicsPosition(owner, start);
  if (upward) {
    tl_float32 radius, height;
    chr_ladder::Capsule(owner, &radius, &height);
    // An upward cast starts at the top of the capsule, a downward one at the physics position
    // itself. With y 10, height 2 and distance 0.5, it runs from 12 to 12.5.
    start[1] += height;
  }
  const tl_float32 end = upward ? start[1] + distance : start[1] - distance;
  const tl_float32 along[4] = {0.0f, end - start[1], 0.0f, 0.0f};
  ChrIns* hit = CastForCharacter(start, along);
  // A special character as the closest hit ends the search with null; the cast is not repeated
  // past it.
  if (!hit || IsSpecialChrTypeValue(hit->GetChrType())) return nullptr;
  return hit;
}

bool ChrLadder::IsCharacterInWay(tl_float32 distance, bool upward, tl_uint8 relation) const {
  const ChrIns* hit = CastAlong(distance, upward);
  if (!hit) return false;
  // The value stays 0 when there is no owner or the hit is the owner itself, so a caller asking
  // for relation 0 gets true in those cases.
  tl_uint8 value = 0;
  if (owner && owner != hit) value = LookupTeamEnemyRelation(owner->GetTeamType(), hit->GetTeamType());
  return value == relation;
}

bool ChrLadder::IsBlockedBelow(tl_float32 distance) const { return CastAlong(distance, false) != nullptr; }
bool ChrLadder::IsBlockedAbove(tl_float32 distance) const { return CastAlong(distance, true) != nullptr; }

void ChrLadder::DrawDebug() const {
  if (!(flags & 1)) return;
  DbgDrawCapsuleSink* sink = GetChrLadderLinks().GetDebugSink();
  if (!sink) return;
  static const tl_float32 kColour[4] = {0.545f, 0.411f, 0.801f, 1.0f};
  sink->SetPrimaryColor(kColour);
  sink->SetSecondaryColor(kColour);
  tl_float32 at[4], upper[4], lower[4];
  chr_ladder::PhysicsPosition(owner, at);
  GetUpperEnd(upper);
  GetLowerEnd(lower);
  const hkVector4 from(at[0], at[1], at[2]);
  DbgDrawShapeBetweenPoints(hkVector4(upper[0], upper[1], upper[2]), from, sink, 0.1f);
  DbgDrawShapeBetweenPoints(hkVector4(lower[0], lower[1], lower[2]), from, sink, 0.1f);
}

void ChrLadder::BuildDebugMenu(DbgMenuNode* page) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(page, u"はしご|ChrLadder");
  if (!node) return;
  // The numbers 2 to 6 are the keys that PrintDebugItem and EditDebugItem branch on, so a new line
  // needs its case there and a wider range here.
  for (tl_int32 item = 2; item <= 6; ++item) {
    DbgMenuAddOwned(node, new DbgMenuEzCbItem<ChrLadder, tl_int32>(this, &ChrLadder::EditDebugItem,
                                                                     &ChrLadder::PrintDebugItem, item));
  }
}

void ChrLadder::PrintDebugItem(ChrLadder* ladder, DbgMenuDraw& draw, tl_int32 item) {
  switch (item) {
    case 2:
      draw.PrintLineF(u"終端位置を描画するか:%d", ladder->flags & 1);
      break;
    case 3:
      draw.PrintLineF(u"下側ワープ位置オフセット:%d", static_cast<tl_int32>(ladder->lowerWarpOffset));
      break;
    case 4:
      draw.PrintLineF(u"はしご状態か:%d", ladder->IsOnLadder() ? 1 : 0);
      break;
    case 5:
      draw.PrintLineF(u"はしご右待機状態か:%d", ladder->IsRightWait() ? 1 : 0);
      break;
    case 6:
      if (ladder->UsesEventCommand()) {
        draw.PrintLine(u"はしご状態(敵専用):----");
      } else {
        draw.PrintLineF(u"はしご状態(敵専用):%d", ladder->GetStateByte());
      }
      break;
    default:
      break;
  }
}

void ChrLadder::EditDebugItem(ChrLadder* ladder, const DbgMenuInput& input, tl_int32 item) {
  const bool reset = (input.flags & DbgMenuInput::kReset) != 0;
  if (item == 2) {
    if (reset) {
      ladder->flags &= static_cast<tl_uint8>(~1u);
    } else if (((input.flags & DbgMenuInput::kIncrease) != 0) != ((input.flags & DbgMenuInput::kDecrease) != 0)) {
      // Toggles only when exactly one of increase and decrease is pressed; both together cancel
      // out.
      ladder->flags ^= 1u;
    }
  } else if (item == 3) {
    if (reset) {
      ladder->lowerWarpOffset = 0;
    } else {
      // The bounds of -100 and 100 fit in the signed char that holds the offset.
      DbgMenuStepValue<signed char>(input, 1, 1, &ladder->lowerWarpOffset, -100, 100);
    }
  }
}

// ---- the event command record

void StartEventTimedMotion(ChrEventCommand& record, const tl_float32 velocity[4], const tl_float32 angular[4],
                           tl_float32 duration) {
  record.motionActive = 1;
  for (int i = 0; i < 4; ++i) record.motionVelocity[i] = velocity[i];
  for (int i = 0; i < 3; ++i) record.motionAngular[i] = angular[i];
  record.motionDuration = duration;
  record.motionElapsed = 0.0f;
}

void StepEventTimedMotion(ChrEventCommand& record, tl_float32 dt) {
  // Time is added before the test, so a duration of 0 ends on the first step. With duration 1.0
  // and steps of 0.4, the third step reaches 1.2 and clears the active flag; the velocities stay
  // in the record.
  record.motionElapsed += dt;
  if (record.motionElapsed >= record.motionDuration) record.motionActive = 0;
}

void ResetEventCommandRecord(ChrEventCommand& record) {
  record.mode = 0;
  record.count = 0;
  record.limit = 0;
  for (tl_float32& v : record.targetPosition) v = 0.0f;
  record.remainingTime = -0.1f;
  // An index of -1 makes StepEventCommandCount return at once, as does mode 0.
  record.eventIndex = -1;
}

void StepEventCommandCount(ChrEventCommand& record, ChrIns& chr, tl_int32 word) {
  if (record.mode == 0 || record.eventIndex < 0 || record.eventIndex >= word) return;
  // Each call moves one event. With count 5, limit 5, index 0 and word 2, two calls leave count 3
  // and index 2, and a third does nothing. A count of 0 drops to -1, which raises request 5 and
  // resets the record.
  record.count -= 1;
  record.eventIndex += 1;
  if (record.count < 0 || record.count > record.limit) {
    GetChrWorldLinks().SetActionEventRequest(chr, 5);
    ResetEventCommandRecord(record);
  }
}

bool QueryLadderInput(const ChrEventCommand& record, tl_int32 kind) {
  if (kind < 0 || kind > 2) return false;
  tl_float32 y = 0.0f;
  // The stick is read before the kinds part, so kind 2 also needs a pad although it ignores the
  // direction.
  if (!GetChrLadderLinks().GetStickY(&y)) return false;
  switch (kind) {
    case 0:
      // With limit 5 this holds from count 4 upward.
      return y > 0.5f && record.count >= record.limit - 1;
    case 1:
      return y < -0.5f && record.count <= 1;
    default:
      return record.count <= 1;
  }
}

bool IsEventCountSpent(const ChrEventCommand& record) { return record.count <= 0; }
bool IsEventCountAtEnd(const ChrEventCommand& record, bool towardZero) {
  return towardZero ? record.count <= 0 : record.count >= record.limit;
}
bool IsEventCountOutOfRange(const ChrEventCommand& record) {
  return record.count < 0 || record.count > record.limit;
}

// ---- the action environment's ladder queries

tl_int32 AnswerLadderQuery(const ChrIns& chr, tl_int32 queryId, const tl_float32* args, tl_int32 argc) {
  const ChrLadder& ladder = chr.ladder;
  // A query without arguments acts as if given 0: a cast distance of 0, or input kind 0 for query
  // 302.
  const tl_float32 first = argc > 0 ? args[0] : 0.0f;
  switch (queryId) {
    case 283:
      return ladder.IsOnLadder();
    case 291:
      return ladder.IsBlockedAbove(first);
    case 292:
      return ladder.IsBlockedBelow(first);
    case 294:
      if (argc != 3) return 0;
      // Going through a signed integer keeps the narrowing defined for negative values: -1.0
      // becomes 255.
      return ladder.IsCharacterInWay(args[0], args[1] != 0.0f, static_cast<tl_uint8>(static_cast<tl_int32>(args[2])));
    case 295:
      return ladder.IsRightWait();
    case 302: {
      const ChrEventCommand* record = chr.GetEventCommand();
      return record && QueryLadderInput(*record, static_cast<tl_int32>(first));
    }
    case 303: {
      tl_float32 y = 0.0f, lower[4];
      if (!GetChrLadderLinks().GetActionTargetDummyHeight(chr, 191, &y)) return 0;
      ladder.GetLowerEnd(lower);
      // True once the lower end is level with dummy 191 or below it. At physics y 10 and byte 15
      // the end is 8.5, so a dummy at 8.5 answers 1 and one at 8.25 answers 0.
      return y >= lower[1];
    }
    case 304: {
      tl_float32 y = 0.0f, upper[4];
      if (!GetChrLadderLinks().GetActionTargetDummyHeight(chr, 192, &y)) return 0;
      ladder.GetUpperEnd(upper);
      // The mirrored test: the upper end has to be level with dummy 192 or above it.
      return upper[1] >= y;
    }
    case 306: {
      const tl_int32 state = ladder.GetStateByte();
      // States 2 and 3 answer 0 even when the count is spent.
      if (state == 2 || state == 3) return 0;
      return ladder.IsEventCountSpent();
    }
    default:
      return 0;
  }
}

}  // namespace NS_ZARN
