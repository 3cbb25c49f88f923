// The controller's motion, physics and reactions (ChrMotion.h).
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/Scalar.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/TaeEvent.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrDebugDraw.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/ChrMatrixOps.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 CmkPitchLimit = 1.2217305f;  // 70 degrees
constexpr tl_float32 CmkTwoPi = 6.2831855f;
constexpr Vec4 CmkZero4 = {0.0f, 0.0f, 0.0f, 0.0f};

ChrMotionLinks Cmg_motionLinksBase;
// While this is null the base object answers, so GetChrMotionLinks can be used before anything is
// installed. Only the pointer is kept: an installed object must outlive its use, and setting null
// goes back to the base.
ChrMotionLinks* Cmg_motionLinks = nullptr;

tl_float32 CmLength3(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void CmClearRootMotion(Vec4* motion) {
  for (int i = 0; i < 3; ++i) motion[i] = CmkZero4;
}

tl_float32 CmClamp01(tl_float32 x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The pending warp carried out outside the movement step.
void CmCarryOutWarp(ChrCtrl& c) {
  // Does the same as the warp in ApplyMovement, for frames that skip that step. Root motion is
  // cleared so that movement from before the warp is not added at the new place; without a body
  // the warp is dropped, not kept pending.
  if (!c.warpPending) return;
  if (c.havokChara) {
    c.havokChara->SetPosition(c.warpPosition);
    c.SetRotationAngles(c.warpAngles);
    c.havokChara->PushPositionToProxy();
  }
  CmClearRootMotion(c.rootMotion);
  c.warpPending = false;
}

// The network follow-up of the skipped and light frames.
void CmFollowNetwork(ChrCtrl& c, tl_float32 dt) {
  ChrManipulator* m = c.GetActiveManipulator();
  if (!m || !m->IsNetworkDriven()) return;
  // The update has to come first, because the states and the position correction read below are
  // taken from the manipulator after it.
  m->Update(dt, &c);
  if (c.actionCtrl) c.actionCtrl->TakeReceivedStates(m);
  const Vec4 p = c.GetPhysicsPosition();
  const Vec4& d = m->positionCorrection;
  c.SetPhysicsPosition(Vec4{p.x + d.x, p.y + d.y, p.z + d.z, p.w});
}

}  // namespace

ChrMotionLinks& GetChrMotionLinks() { return Cmg_motionLinks ? *Cmg_motionLinks : Cmg_motionLinksBase; }
void SetChrMotionLinks(ChrMotionLinks* links) { Cmg_motionLinks = links; }

// A negative frameDt stands for no frame time and gives one thirtieth of a second; zero is passed
// on as it is.
tl_float32 ChrMotionLinks::GetFrameTime(const ChrIns& chr) { return chr.frameDt >= 0.0f ? chr.frameDt : 0.033333335f; }

tl_int32 ChrMotionLinks::GetChrTypeClamped(const ChrIns& chr) {
  const tl_int32 t = chr.GetChrType();
  return t < 0 ? 0 : (t > 14 ? 14 : t);
}

// ---- the shared rules

tl_float32 WrapAngleRound(tl_float32 a) {
  // Takes off the nearest whole number of turns, which leaves an angle between -pi and pi: 4.0 is
  // 0.64 turns, rounds to 1 and becomes about -2.28.
  const tl_float32 k = std::round(a / CmkTwoPi);
  return a - k * CmkTwoPi;
}

// Sorts a hit into 3 (within 45 degrees of the facing), 2 (within 45 degrees of its opposite) or
// the sides 0 and 1. Both vectors must have unit length, since their dot product is compared with
// sin 45 degrees, about 0.707. Facing (0,0,1) with hit direction (0,0,-1) gives -1 and so 2; with
// (1,0,0) the dot product is 0, crossY is -1 and the answer is 0.
tl_int32 ClassifyHitDirection(const Vec4& facing, const Vec4& hitDirection) {
  const tl_float32 c = facing.x * hitDirection.x + facing.y * hitDirection.y + facing.z * hitDirection.z;
  const tl_float32 k = FastSin(0.78539819f);
  // The y component of hitDirection x facing.
  const tl_float32 crossY = hitDirection.z * facing.x - hitDirection.x * facing.z;
  const tl_int32 side = crossY > 0.0f ? 1 : 0;
  if (c > 0.0f) return c >= k ? 3 : side;
  return c <= -k ? 2 : side;
}

// The first matching rule wins, so the order is the priority. A throw on a character with 0 hp
// gives 7 and not 2, but a death in the air with deathInAir set comes before the throw. 99999
// means that no rule matched.
tl_int32 ClassifyDamageKind(const ChrHitFacts& hit, const ChrHitState& chr) {
  if (chr.hp < 1 && chr.deathInAir && !chr.standsOnGround) return 9;
  if (hit.throwFlag) return 7;
  if (chr.hp < 1) return 2;
  if (hit.specialCode == 64) return 5;
  if (hit.specialCode == 63) return 1002;
  if (hit.guardBreak) {
    // guardBreak2 refines the guard break only for categories 4, 7, 10 and 6; all other
    // combinations stay at 1001.
    if (hit.guardBreak2 && (hit.attackCategory == 10 || hit.attackCategory == 4 || hit.attackCategory == 7)) return 1004;
    if (hit.guardBreak2 && hit.attackCategory == 6) return 1005;
    return 1001;
  }
  if (hit.distant) return 3;
  if (chr.actionFlagBit31) return 10;
  return 99999;
}

// Rebuilds the two filter words from the base words, the flags and the ragdoll mode. The branches
// form a priority chain in which the first match decides the layers. With base word 0x1000008 and
// flags 0x40 both layers become 53 and both words 0x1000035.
ChrFilterWords ComputeCollisionFilterWords(tl_uint16 flags, tl_uint32 baseWord1, tl_uint32 baseWord2,
                                           tl_int32 ragdollMode, tl_uint8 lowLayerByte, bool player,
                                           bool playerIdInRange) {
  // Layout of a word: layer in bits 0 to 5, mode in 6 and 7, group in 8 to 23, second layer in 24
  // to 29. 0x1000008 splits into layer 8, mode 0, group 0 and second layer 1. Only the layer is
  // taken from the second base word.
  tl_uint32 l1 = baseWord1 & 0x3Fu;
  tl_uint32 mode = (baseWord1 >> 6) & 0x3u;
  const tl_uint32 group = (baseWord1 >> 8) & 0xFFFFu;
  tl_uint32 l2 = (baseWord1 >> 24) & 0x3Fu;
  tl_uint32 k = baseWord2 & 0x3Fu;
  if (flags & (0x200 | 0x400)) mode = 1;
  // Tested after 0x200 and 0x400, so mode 2 wins when both kinds of bit are set.
  if (flags & 0x1000) mode = 2;

  bool check = false;
  // Ragdoll mode 2 overrides all flag bits as far as the layers go; the mode bits chosen above
  // still apply.
  if (ragdollMode == 2) {
    l1 = 53, k = 40;
  } else if (flags == 0) {
    check = true;
  } else if (flags & 0x1c0) {
    l1 = 53, k = 53;
  } else if (flags & 0x4000) {
    l1 = 50, k = 53;
  } else if ((flags & 0x38) && (flags & 0x2007)) {
    l1 = 53, k = 53;
  } else if (flags & 0x38) {
    l1 = 44u + (lowLayerByte & 1u), k = 53;
  } else if (flags & 0x2007) {
    // Layers 2 and 5 go to 7, the others to 40; UpdateCollisionFilter treats both results as not
    // hittable.
    l1 = (l1 == 2 || l1 == 5) ? 7u : 40u;
    k = 40, check = true;
  } else if (flags & 0x200) {
    l1 = 5, k = 40, l2 = 1, check = true;
  } else if (flags & 0x400) {
    l1 = 2, k = 40, l2 = 1, check = true;
  } else if (flags & 0x800) {
    l1 = 3, k = 3;
  } else {
    // Reached with none of the bits above, for example 0x1000 alone: layer 1 stays as it was, and
    // the second word's layer is chosen anew only if it was 40.
    check = k == 40;
  }
  // Replaces whatever k the branch set, so a 40 from a branch with check on does not reach the
  // word. Only a player whose id is out of range gets 6.
  if (check) k = (player && !playerIdInRange) ? 6u : 7u;

  // Each part only when in range; a group above 255 leaves its bits zero.
  const tl_uint32 groupBits = group <= 255 ? group << 8 : 0u;
  const tl_uint32 common = (mode < 4 ? mode << 6 : 0u) | groupBits | (l2 < 64 ? l2 << 24 : 0u);
  ChrFilterWords w;
  w.word1 = (l1 < 64 ? l1 : 0u) | common;
  w.word2 = (k < 64 ? k : 0u) | common;
  w.layer1 = l1;
  return w;
}

// The ragdoll's counterpart of ComputeCollisionFilterWords: again the first match decides the
// layer. Flags 0x400 with ragdoll mode 0 give layer 8 and mode 1, which makes 0x1000048.
tl_uint32 ComputeRagdollFilterWord(tl_uint16 flags, tl_int32 ragdollMode, tl_uint32 initialFilterInfo) {
  const tl_uint32 m = (flags & (0x200 | 0x400)) ? 1u : ((flags & 0x1000) ? 2u : 0u);
  // Without a mode the initial word is returned untouched; with one, only bits 6 and 7 are
  // replaced, so layer and group survive.
  const auto initial = [&]() { return m ? ((initialFilterInfo & ~0xC0u) | m << 6) : initialFilterInfo; };
  tl_uint32 layer;
  if (flags & 0x1c0) layer = 53;
  else if (ragdollMode == 2) layer = 9;
  else if (ragdollMode == 1) layer = 10;
  else if (flags & 0x4000) return initial();
  else if (flags & 0x7) layer = (flags & 0x1) ? 53 : 16;
  else if (flags & 0x800) layer = 3;
  else if (flags & 0x200) layer = 11;
  else if (flags & 0x400) layer = 8;
  else return initial();
  return layer | m << 6 | 0x1000000u;
}

tl_float32 KnockbackStartSpeed(tl_float32 distance, tl_float32 keep, tl_float32 decel) {
  if (!(keep + decel > 0.0f)) return 0.0f;
  // A row that keeps no constant speed: the linear decrease alone covers the distance
  // (the general formula divides by the keep time).
  if (keep == 0.0f) return distance / (0.5f * decel);
  tl_float32 r = keep / (decel * 0.5f + keep);
  r = CmClamp01(r);
  return distance * r / keep;
}

// One frame's step of the scale. Blocked, it falls 1, 0.8, 0.64, 0.512, 0.5 and stays there; free,
// it climbs 0.5, 0.6, 0.72, 0.864, 1. The two limits keep it within 0.5 to 1 after each step.
tl_float32 StepMoveSpeedScale(tl_float32 scale, bool blocked) {
  if (blocked) return scale > 0.5f ? (scale * 0.8f < 0.5f ? 0.5f : scale * 0.8f) : 0.5f;
  return scale < 1.0f ? (scale * 1.2f > 1.0f ? 1.0f : scale * 1.2f) : 1.0f;
}

// ---- the controller's members

void ChrCtrl::SetRotationAngles(const Vec4& angles) {
  tl_float32 a[4] = {angles.x, angles.y, angles.z, angles.w};
  // The pitch is limited before the wrap, so it must arrive as a signed angle around zero: 6.2
  // ends at 1.22 and not at -0.08.
  if (a[0] < -CmkPitchLimit) a[0] = -CmkPitchLimit;
  if (a[0] > CmkPitchLimit) a[0] = CmkPitchLimit;
  for (tl_float32& v : a) v = WrapAngleRound(v);
  // The body holds the angles; without one the call has no effect.
  if (havokChara) havokChara->SetAngles(Vec4{a[0], a[1], a[2], a[3]});
}

// Answers how far to turn to face the point: yaw against the character's own z axis, and pitch as
// the negated sum of the elevation and the current pitch. A point straight ahead at the same
// height in character space gives yaw 0 and minus the current pitch.
Vec4 ChrCtrl::GetAnglesToward(const Vec4& point) const {
  Mtx34 world;
  GetWorldMatrix(&world);
  Vec4 d{point.x - world.m[0][3], point.y - world.m[1][3], point.z - world.m[2][3], 0.0f};
  const tl_float32 len = CmLength3(d);
  // A point at the character's own position leaves a zero vector here instead of dividing by zero.
  if (len > 0.0f) d = Vec4{d.x / len, d.y / len, d.z / len, 0.0f};
  // Into character space with the transposed rotation rows of the model matrix.
  tl_float32 local[3];
  for (int c = 0; c < 3; ++c)
    local[c] = modelMatrix.m[0][c] * d.x + modelMatrix.m[1][c] * d.y + modelMatrix.m[2][c] * d.z;
  const tl_float32 yaw = Float32Atan2(local[0], local[2]);
  const tl_float32 flat = std::sqrt(local[0] * local[0] + local[2] * local[2]);
  const tl_float32 elevation = Float32Atan2(local[1], flat);
  return Vec4{-(elevation + GetAngles().x), yaw, 0.0f, 0.0f};
}

bool ChrCtrl::HasObstacleToward(const Vec4& point, tl_float32 maxDistance) const {
  Mtx34 world;
  GetWorldMatrix(&world);
  const Vec4 from{world.m[0][3], world.m[1][3], world.m[2][3], 1.0f};
  const tl_float32 dx = point.x - from.x, dy = point.y - from.y, dz = point.z - from.z;
  // At or beyond maxDistance the answer is false without a ray, so false means "no obstacle found
  // within reach" and not "the line is free".
  if (!(dx * dx + dy * dy + dz * dz < maxDistance * maxDistance)) return false;
  return GetChrMotionLinks().RayBlocked(from, point, 38);
}

void ChrCtrl::InitPhysics() {
  ChrMotionLinks& links = GetChrMotionLinks();
  if (!havokChara) havokChara = links.CreatePhysicsChara(*this);
  if (havokChara && chrIns && chrIns->modelId == 2870) havokChara->ClearStepUp();
  // Needs the body created above, since the matrix is read from it. The inverse is computed along
  // with it so that the two match from the start.
  ComputeModelMatrix(&modelMatrix);
  Vec4 det;
  modelMatrix.Mtx34Inverse(&invModelMatrix, &det);
  if (!chrIns) {
    initialFilterInfo = 0x1000008u;
  } else if (chrIns->IsPlayerIns()) {
    const tl_int32 t = links.GetChrTypeClamped(*chrIns);
    // The low six bits are the layer: these four types start on 53, which UpdateCollisionFilter
    // counts as not hittable, and other players on 8. The word is later the base of the ragdoll's
    // filter.
    initialFilterInfo = (t == 3 || t == 4 || t == 10 || t == 11) ? 0x1000035u : 0x1000008u;
  } else {
    const tl_uint32 f = links.GetDataRecordFlags(*chrIns);
    initialFilterInfo = (f & 1u) ? ((f & 2u) ? 0x100000cu : 0x100000bu) : 0x1000008u;
  }
}

void ChrCtrl::ComputeModelMatrix(Mtx34* out) const {
  if (havokChara) havokChara->GetMatrix(out);
  else *out = modelMatrix;
  if (modelYOffset == 0.0f) return;
  // Share of modelYOffset to apply. Blend type 2 applies none, type 0 lets offsetMode decide from
  // the animation's progress d, and other types apply all of it.
  tl_float32 a = 1.0f;
  if (offsetBlendType == 2) {
    a = 0.0f;
  } else if (offsetBlendType == 0) {
    tl_float32 d = 0.0f;
    if (offsetMode == 1 || offsetMode == 2) {
      const AnimPlayHandle h = static_cast<AnimPlayHandle>(offsetAnimHandle);
      // A duration of 0 also covers a missing animation controller, so the next line uses the
      // pointer only when it is there.
      const tl_float32 duration = animCtrl ? animCtrl->GetSlotAnimDuration(h) : 0.0f;
      d = duration > 0.0f ? animCtrl->GetSlotLocalTime(h) / duration : 0.0f;
    }
    if (offsetMode == 1) {
      // Nothing during the first half, then a linear rise: d = 0.75 gives 0.5 and d = 1 gives the
      // full offset.
      a = d < 0.0f ? 1.0f : (d < 0.5f ? 0.0f : 2.0f * d - 1.0f);
    } else if (offsetMode == 2) {
      const tl_float32 e = 1.0f - d;
      // Fades out with the fourth power of the remaining part: the full offset at d = 0, 0.0625 at
      // d = 0.5, none at d = 1. A negative d stays at 1.
      a = e <= 1.0f ? e * e * e * e : 1.0f;
    } else if (offsetMode == 3) {
      a = 0.0f;
    }
  }
  const tl_float32 y = modelYOffset * a;
  // Moves along the matrix's own second column, so the offset follows the character's up axis when
  // the body is tilted.
  for (int r = 0; r < 3; ++r) out->m[r][3] += out->m[r][1] * y;
}

void ChrCtrl::UpdateModelMatrix(bool pushProxy) {
  if (!havokChara) return;
  if (chrIns && GetChrCtrlChrLinks().WorldPhysicsBit(*chrIns) && immobile) return;
  // Work is done only when the body reports a change. The mark is cleared last, after matrix and
  // inverse have both been renewed from the same state.
  if (!havokChara->IsMatrixDirty()) return;
  if (pushProxy) havokChara->PushPositionToProxy();
  ComputeModelMatrix(&modelMatrix);
  Vec4 det;
  modelMatrix.Mtx34Inverse(&invModelMatrix, &det);
  havokChara->ClearMatrixDirty();
}

void ChrCtrl::UpdatePhysicsProxy() {
  if (havokChara) havokChara->ProxyStep(chrIns ? GetChrMotionLinks().GetFrameTime(*chrIns) : 0.033333335f);
  if (!chrIns || !chrIns->IsPlayerIns() || !havokChara) return;
  const Vec4 p = havokChara->GetPosition();
  const Vec4 q = havokChara->GetPreviousPosition();
  const Vec4 d{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f};
  // moveSpeed is measured in ApplyMovement before the scale is applied, so slowing a blocked
  // character down does not by itself end the pushing.
  const bool pushing = GetWalkState() == 3 || moveSpeed > 5.0f;
  // Blocked means pushing on the ground while covering less than 1 unit a second, or under about
  // 0.033 in a frame. The scale computed from it takes effect in the next ApplyMovement.
  const bool blocked = pushing && havokChara->GetGroundContact() && CmLength3(d) * 30.0f < 1.0f;
  moveSpeedScale = StepMoveSpeedScale(moveSpeedScale, blocked);
}

void ChrCtrl::UpdateSkippedFrame(tl_float32 dt) {
  // The order counts: a pending warp replaces the network correction, and the matrix is built last
  // so that it shows the final position.
  CmFollowNetwork(*this, dt);
  CmCarryOutWarp(*this);
  UpdateModelMatrix(true);
}

void ChrCtrl::UpdateLight(tl_float32 dt, bool skip) {
  if (skip) return;
  UpdateSkippedFrame(dt);
}

// Grades the gait: 0 none, 1 walk, 2 dash, 3 super dash. Dashes count only after more than 0.3 s,
// so a dash gait begins as 1; UpdatePhysicsProxy relies on 3.
tl_int32 ChrCtrl::GetWalkState() const {
  if (!walkAnim) return 0;
  if (walkAnim->IsSuperDashing() && walkAnim->GetSuperDashTime() > 0.3f) return 3;
  switch (walkAnim->GetGait()) {
    case 0:
    case 2:
      return 1;
    case 1:
    case 3:
      return walkAnim->GetDashTime() > 0.3f ? 2 : 1;
    default:
      return 0;
  }
}

// ---- collision flags and the filter

namespace {
void CmPutFlag(tl_uint16& flags, tl_uint16 bit, bool on) {
  flags = static_cast<tl_uint16>(on ? (flags | bit) : (flags & ~bit));
}
}  // namespace

// This setter and the others that do not call UpdateCollisionFilter only record the bit; the
// filter follows at the next UpdateCollisionFilter, such as the one in ApplyMovement.
void ChrCtrl::SetCollisionFlag400(bool on) { CmPutFlag(collisionFlags, 0x400, on); }
void ChrCtrl::SetCollisionFlag80(bool on) { CmPutFlag(collisionFlags, 0x80, on); }
void ChrCtrl::SetCollisionFlag10(bool on) { CmPutFlag(collisionFlags, 0x10, on); }
// The argument is inverted here and in SetCollisionFlag2Off: true clears the bit.
void ChrCtrl::SetCollisionFlag1Off(bool off) {
  if (off) collisionFlags &= static_cast<tl_uint16>(~0x1u);
  else collisionFlags |= 0x1;
}
void ChrCtrl::SetCollisionFlag2Off(bool off) {
  if (off) collisionFlags &= static_cast<tl_uint16>(~0x2u);
  else collisionFlags |= 0x2;
}
void ChrCtrl::SetCollisionFlag40(bool on) {
  if (on) collisionFlags |= 0x40;
  else collisionFlags &= static_cast<tl_uint16>(~0x40u);
  UpdateCollisionFilter();
}
void ChrCtrl::SetCollisionFlag100() {
  collisionFlags |= 0x100;
  UpdateCollisionFilter();
}
void ChrCtrl::SetCollisionFlag800() { collisionFlags |= 0x800; }

void ChrCtrl::UpdateCollisionFilter() {
  // Only the flags are compared. A change of ragdoll mode alone passes unnoticed, which is why the
  // ragdoll methods refresh the ragdoll's word themselves.
  if (collisionFlags == appliedCollisionFlags) return;
  ChrMotionLinks& links = GetChrMotionLinks();
  const tl_int32 ragdollMode = ragdoll ? ragdoll->GetMode() : 0;
  if (havokChara) {
    const bool player = chrIns && chrIns->IsPlayerIns();
    const bool inRange = chrIns && links.PlayerIdInRange(*chrIns);
    const ChrFilterWords w =
        ComputeCollisionFilterWords(collisionFlags, havokChara->GetBaseFilterWord(1), havokChara->GetBaseFilterWord(2),
                                    ragdollMode, havokChara->GetLowLayerByte(), player, inRange);
    havokChara->SetFilterWords(w.word1, w.word2);
    // These three layers take the character out of hit tests; the decision uses the first word's
    // layer.
    if (chrIns) links.SetHittable(*chrIns, !(w.layer1 == 53 || w.layer1 == 40 || w.layer1 == 7));
  }
  if (ragdoll) {
    ragdoll->SetFilterWord(ComputeRagdollFilterWord(collisionFlags, ragdollMode, initialFilterInfo));
    if (const ActionFlags* f = GetActionFlags()) ragdoll->SetFrameByte(f->frameByte);
  }
  appliedCollisionFlags = collisionFlags;
}

// ---- knockback

void ChrCtrl::StartKnockback(tl_int32 kind, tl_float32 speed, tl_float32 time, tl_float32 decelTime) {
  ChrMotionLinks& links = GetChrMotionLinks();
  if (!links.NewKnockBackMode()) return;
  // Kind -1 takes speed and times from the caller; other kinds look them up in the parameter row
  // and need a distance set beforehand by SetKnockbackDistance.
  if (kind == -1) {
    if (speed > 0.0f) {
      pendingKnockbackSpeed = speed;
      knockbackTime = time;
      knockbackDecelTime = decelTime;
    } else {
      pendingKnockbackSpeed = 0.0f;
    }
    return;
  }
  const SoloRow row = chrIns ? SoloFindRow(kSoloKnockBackParam, links.GetKnockBackParamId(*chrIns)) : SoloRow();
  if (!row || knockbackDistance <= 0.0f) return;
  const bool inTable = kind >= 0 && kind <= 14;
  // The row holds two tables of 15 floats, keep times from byte 0 and slowing times from byte 60:
  // kind 3 reads bytes 12 and 72. A kind outside 0 to 14 gets zero times and so no speed.
  const tl_float32 keep = inTable ? row.F32(static_cast<tl_uint32>(4 * kind), 0.0f) : 0.0f;
  const tl_float32 decel = inTable ? row.F32(static_cast<tl_uint32>(60 + 4 * kind), 0.0f) : 0.0f;
  knockbackDecelTime = decel;
  knockbackTime = keep + decel;
  if (keep + decel > 0.0f) {
    knockbackSpeed = 0.0f;
    // Only pending: ComputeKnockback turns it into a running speed once knockbackArmed is set.
    pendingKnockbackSpeed = KnockbackStartSpeed(knockbackDistance, keep, decel);
  } else {
    pendingKnockbackSpeed = 0.0f;
  }
}

void ChrCtrl::SetKnockbackDistance(const Vec4& direction, tl_float32 distance) {
  knockbackDistance = distance;
  // Height is dropped, so knockback runs level. A purely vertical direction leaves a zero vector
  // and therefore no movement.
  Vec4 d{direction.x, 0.0f, direction.z, 0.0f};
  const tl_float32 len = std::sqrt(d.x * d.x + d.z * d.z);
  if (len > 0.0f) d = Vec4{d.x / len, 0.0f, d.z / len, 0.0f};
  knockbackDir = d;
}

void ChrCtrl::StartKnockbackMotion(tl_float32 time, const Vec4& direction, tl_float32 speed, tl_float32 decelTime) {
  knockbackTime = time;
  // With the wait switch the speed stays pending and ComputeKnockback applies frameScale when it
  // starts; otherwise the scale is applied here, so it counts once on either path.
  if (damageTest.knockbackWait) {
    knockbackSpeed = 0.0f;
    pendingKnockbackSpeed = speed;
  } else {
    const ActionFlags* f = GetActionFlags();
    knockbackSpeed = (f ? f->frameScale : 1.0f) * speed;
  }
  knockbackDecelTime = decelTime;
  const tl_float32 keepDistance = knockbackDistance;
  // Called for the direction only; the distance handed in is the one already stored.
  SetKnockbackDistance(direction, keepDistance);
}

void ChrCtrl::SetKnockbackHandOver(tl_int32 targetHandle, tl_float32 distance, tl_float32 time) {
  knockbackTarget = targetHandle;
  handOverDistance = distance;
  handOverTime = time;
}

// ---- ragdoll

void ChrCtrl::SetRagdollBlend(tl_float32 x) {
  // Records a request that UpdateRagdoll carries out: x of 1 or more asks for nothing, 0 or less
  // for ragdoll mode 2, values between for mode 4. The weight is the complement, so 0.25 gives
  // request 2 and weight 0.75.
  ragdollRequest = x >= 1.0f ? -1 : (x > 0.0f ? 2 : 1);
  ragdollWeight = 1.0f - x;
}

namespace {
void CmRefreshRagdollWord(ChrCtrl& c) {
  if (!c.ragdoll) return;
  // Must run after SetMode, because the mode read here decides the layer.
  c.ragdoll->SetFilterWord(ComputeRagdollFilterWord(c.collisionFlags, c.ragdoll->GetMode(), c.initialFilterInfo));
  if (const ActionFlags* f = c.GetActionFlags()) c.ragdoll->SetFrameByte(f->frameByte);
}
}  // namespace

void ChrCtrl::SetRagdollMode1(bool on) {
  if (ragdoll) ragdoll->SetMode(on ? 1 : 0);
  if (!on) ragdollWeight = 0.0f;
  CmRefreshRagdollWord(*this);
}

void ChrCtrl::SetRagdollMode2(bool on) {
  if (ragdoll) ragdoll->SetMode(on ? 2 : 0);
  if (on) {
    ragdollWeight = 1.0f;
  } else {
    ragdollRequest = -1;
    ragdollWeight = 0.0f;
  }
  CmRefreshRagdollWord(*this);
}

void ChrCtrl::SetRagdollMode4(bool on) {
  if (ragdoll) ragdoll->SetMode(on ? 4 : 0);
  if (!on) {
    ragdollRequest = -1;
    ragdollWeight = 0.0f;
  }
  CmRefreshRagdollWord(*this);
}

void ChrCtrl::UpdateRagdoll(tl_float32 dt) {
  const tl_float32 base = chrIns ? GetChrMotionLinks().GetDataRecordModelOffset(*chrIns) : 0.0f;
  const Vec4 angles = GetAngles();
  // Set before the ragdoll test, since ComputeModelMatrix needs the offset for characters without
  // a ragdoll too.
  modelYOffset = base + UpdateFoot(dt, animCtrl ? animCtrl->GetPose() : nullptr, angles);
  if (!ragdoll) return;
  // Acts on changes only. ApplyTimeActEvents moves the request to prevRagdollRequest and resets it
  // to -1 before firing events, so a request that is not renewed ends up in the branch below,
  // which undoes the mode according to what was requested before.
  if (ragdollRequest >= 0 && ragdollRequest != prevRagdollRequest) {
    if (ragdollRequest == 0) {
      ragdoll->SetMode(1);
    } else if (ragdollRequest == 1) {
      ragdoll->SetMode(2);
      ragdollWeight = 1.0f;
    } else if (ragdollRequest == 2) {
      ragdoll->SetMode(4);
    }
    CmRefreshRagdollWord(*this);
  } else if (ragdollRequest < 0 && ragdollRequest != prevRagdollRequest) {
    if (prevRagdollRequest == 0) {
      ragdoll->SetMode(0);
      ragdollWeight = 0.0f;
    } else if (prevRagdollRequest == 1) {
      ragdoll->SetMode(0);
      ragdollRequest = -1;
      ragdollWeight = 0.0f;
    } else if (prevRagdollRequest == 2) {
      SetRagdollMode4(false);
    }
  }
  ragdoll->SetBlend(ragdollWeight);
  if (animCtrl && animCtrl->GetPose()) UpdateRagdollSkipped(0.033333335f, modelMatrix);
}

void ChrCtrl::UpdateRagdollSkipped(tl_float32 dt, const Mtx34& matrix) {
  (void)dt, (void)matrix;
  if (!ragdoll || !animCtrl || !animCtrl->GetPose() || !chrIns) return;
  ChrMotionLinks& links = GetChrMotionLinks();
  const tl_int32 n = links.GetActiveUpdateInterval(*chrIns);
  // A negative interval drives the ragdoll as inactive and 0 follows the animated body. A positive
  // one passes the time of that many frames at 30 a second, so 2 gives about 0.067 s.
  if (n < 0) {
    ragdoll->DriveInactive();
  } else if (n == 0) {
    const Vec4 p = GetPhysicsPosition();
    tl_float32 radius = 0.0f, height = 0.0f;
    if (havokChara) havokChara->GetCapsule(&radius, &height);
    const bool low = havokChara && havokChara->GetFallMeasure() < 1.0f;
    ragdoll->DriveAnimated(Vec4{p.x, p.y + height, p.z, p.w}, low);
  } else {
    ragdoll->DriveInterval(static_cast<tl_float32>(n) * 0.033333335f, !links.RagdollBlendBit(*chrIns));
  }
}

// ---- drawing

void ChrCtrl::DrawDebug() {
  // The animation controller draws at the character's world transform into the
  // characters' drawer (none headless without a renderer); the parts keep their own.
  if (animCtrl) {
    if (AnimDebugDrawSink* sink = GetChrAnimDebugSink()) {
      Mtx44 world;
      Matrix44FromMatrix34(&world, &modelMatrix);
      animCtrl->DebugDraw(world, sink);
    }
  }
  if (ragdoll) ragdoll->DebugDraw();
  if (havokChara) havokChara->DebugDraw();
}

// ---- the frame steps

Vec4 ChrMotionSteps::ComputeKnockback(ChrCtrl& c, tl_float32 dt) {
  ChrMotionLinks& links = GetChrMotionLinks();
  if (!c.damageTest.knockbackWait) c.knockbackWaitFrame = false;
  // A pending speed waits here until it is armed. With the wait flag set, the first call only
  // clears the flag and the next one starts the motion.
  if (c.pendingKnockbackSpeed != 0.0f) {
    if (c.knockbackWaitFrame) {
      c.knockbackWaitFrame = false;
    } else if (c.knockbackArmed) {
      const ActionFlags* f = c.GetActionFlags();
      const tl_float32 s = f ? f->frameScale : 1.0f;
      c.knockbackSpeed = c.pendingKnockbackSpeed * s;
      if (ChrCtrl* target = c.knockbackTarget != -1 ? links.ResolveCharacterCtrl(c.knockbackTarget) : nullptr) {
        // What this character does not cover passes to the target in the opposite direction: 5 to
        // hand over, distance 3 and scale 1 leave 2, which over 0.5 s is a speed of 4 without
        // slowing down.
        tl_float32 rest = c.handOverDistance - c.knockbackDistance * s;
        if (rest < 0.0f) rest = 0.0f;
        if (rest > 0.0f && c.handOverTime > 0.0f) {
          target->SetKnockbackDistance(Vec4{-c.knockbackDir.x, -c.knockbackDir.y, -c.knockbackDir.z, 0.0f}, rest);
          if (links.NewKnockBackMode()) {
            target->pendingKnockbackSpeed = rest / c.handOverTime;
            target->knockbackDecelTime = 0.0f;
            target->knockbackTime = c.handOverTime;
          }
          target->knockbackArmed = target->knockbackWaitFrame = true;
        }
      }
      // Cleared whether or not a target was found, so one start hands over at most once.
      c.knockbackTarget = -1;
      c.handOverDistance = c.handOverTime = c.pendingKnockbackSpeed = 0.0f;
      c.knockbackArmed = false;
    }
  }
  Vec4 velocity = CmkZero4;
  if (c.knockbackSpeed != 0.0f && c.knockbackTime > 0.0f) {
    tl_float32 v = c.knockbackSpeed;
    // Slows linearly over the last part: with 0.1 s left of a slowing time of 0.2 s the speed is
    // halved. The time is reduced afterwards, so this frame still uses the value from its
    // beginning.
    if (c.knockbackTime < c.knockbackDecelTime) v *= c.knockbackTime / c.knockbackDecelTime;
    velocity = Vec4{c.knockbackDir.x * v, c.knockbackDir.y * v, c.knockbackDir.z * v, 0.0f};
    c.knockbackTime -= dt;
    if (c.knockbackTime <= 0.0f) c.knockbackSpeed = 0.0f;
  }
  return velocity;
}

void ChrMotionSteps::UpdateAnimation(ChrCtrl& c, tl_float32 dt) {
  if (c.animMediator) c.animMediator->Update(dt);
  if (c.animCtrl) {
    hkQsTransform motion, correction;
    motion.m_rotation.m_vec.set(0, 0, 0, 1);
    correction.m_translation.set(c.correctionMove[0].x, c.correctionMove[0].y, c.correctionMove[0].z,
                                 c.correctionMove[0].w);
    tl_int32 frames = c.correctionFrames;
    c.animCtrl->Update(dt, &motion, &correction, &frames);
    const hkVector4& t = motion.m_translation;
    const hkVector4& r = motion.m_rotation.m_vec;
    const hkVector4& s = motion.m_scale;
    c.rootMotion[0] = Vec4{t.x, t.y, t.z, t.w};
    c.rootMotion[1] = Vec4{r.x, r.y, r.z, r.w};
    c.rootMotion[2] = Vec4{s.x, s.y, s.z, s.w};
    // A changed frame count is the sign that the update set a new correction; otherwise the stored
    // rest is kept.
    if (frames != c.correctionFrames) {
      const hkVector4& ct = correction.m_translation;
      c.correctionMove[0] = Vec4{ct.x, ct.y, ct.z, ct.w};
      c.correctionFrames = frames;
    }
    c.animCtrl->SamplePose();
  }
  ChrManipulator* m = c.GetActiveManipulator();
  // A network-driven character gets its position through the received corrections, so the
  // animation must not move it as well; a ladder state other than 0 is exempt.
  if (m && m->IsNetworkDriven() && !(c.chrIns && GetChrMotionLinks().GetLadderStateByte(*c.chrIns) != 0)) {
    c.rootMotion[0] = CmkZero4;
    c.rootMotion[2] = Vec4{1.0f, 1.0f, 1.0f, 1.0f};
  }
  tl_int32& n = c.correctionFrames;
  if (n > 0 && CmLength3(c.correctionMove[0]) > 0.0f) {
    // Hands out 1/n² of the remaining correction: with three frames 1/9, then 1/4 of the rest,
    // then all of it. The steps grow gently and the whole correction is used up when n reaches 0.
    const tl_float32 f = 1.0f / static_cast<tl_float32>(n * n);
    Vec4& t = c.rootMotion[0];
    Vec4& k = c.correctionMove[0];
    t = Vec4{t.x + f * k.x, t.y + f * k.y, t.z + f * k.z, t.w + f * k.w};
    k = Vec4{k.x - f * k.x, k.y - f * k.y, k.z - f * k.z, k.w - f * k.w};
    --n;
    if (!(CmLength3(k) > 0.0f) || n == 0) {
      CmClearRootMotion(c.correctionMove);
      n = -1;
    }
  }
  if (const ActionFlags* flags = c.GetActionFlags()) {
    if (flags->actionFlags2 & (1u << 4)) {
      // The value is the share taken away: 0.25 leaves three quarters of the translation, and 1 or
      // more stops it.
      const tl_float32 k = 1.0f - CmClamp01(flags->motionScaleValue);
      Vec4& t = c.rootMotion[0];
      t = Vec4{t.x * k, t.y * k, t.z * k, t.w * k};
    }
  }
}

// True for a character without hp whose collision bit 0x40 is set and that has no active ragdoll;
// an active ragdoll carries the body itself.
bool DeadBodyHoldsItsPlace(const ChrCtrl& c) {
  if (!c.chrIns || c.chrIns->hp > 0 || !(c.collisionFlags & 0x40)) return false;
  return !(c.ragdoll && c.ragdoll->IsActive());
}

void ChrMotionSteps::ApplyMovement(ChrCtrl& c, tl_float32 dt) {
  ChrMotionLinks& links = GetChrMotionLinks();
  ChrCtrlChrLinks& chrLinks = GetChrCtrlChrLinks();
  ChrPhysicsChara* body = c.havokChara;
  // The same condition makes UpdateModelMatrix return early, so body and model matrix stand still
  // together.
  if (body) body->SetFreeze(c.chrIns && chrLinks.WorldPhysicsBit(*c.chrIns) && c.immobile);
  // Before the step, because most flag setters only record their bits and the body must move with
  // the current layers.
  c.UpdateCollisionFilter();
  c.ApplyWalkRotation(&c.rootMotion[0]);
  Vec4& t = c.rootMotion[0];
  c.moveSpeed = CmLength3(t);
  if (dt > 0.0f) c.moveSpeed /= dt;
  if (c.moveSpeedScale < 1.0f) {
    const tl_float32 k = c.moveSpeedScale;
    t = Vec4{t.x * k, t.y * k, t.z * k, t.w * k};
  }
  if (c.chrIns) {
    const tl_uint8 ladder = links.GetLadderStateByte(*c.chrIns);
    // Ladder states other than 0, 5 and 6 drop the animation's motion unless the character climbs
    // freely.
    if (ladder != 0 && ladder != 5 && ladder != 6 && !links.IsClimbingFreely(*c.chrIns)) CmClearRootMotion(c.rootMotion);
  }
  if (c.actionCtrl) c.actionCtrl->ApplyMotionTarget(dt);
  // A resting body may report no contact, so with integration off a fall measure under 1 also
  // counts as standing.
  if (body) body->SetAirborne(!(body->GetGroundContact() || (body->GetNoIntegrate() && body->GetFallMeasure() < 1.0f)));
  // Comes after the changes to the motion and before the step, so the body starts from the new
  // place without leftover movement.
  if (c.warpPending) {
    if (body) {
      body->SetPosition(c.warpPosition);
      c.SetRotationAngles(c.warpAngles);
      body->PushPositionToProxy();
    }
    CmClearRootMotion(c.rootMotion);
    c.warpPending = false;
  }
  if (!body) return;
  tl_int32 interval = 0;
  bool resting = false, force = false;
  if (c.chrIns) {
    interval = links.GetActiveUpdateInterval(*c.chrIns);
    resting = links.ActivationRestBit(*c.chrIns) && body->StandsOnGround();
    force = links.ForceIntegrateBit(*c.chrIns);
  }
  // An interval of 0 or a body resting on the ground stops the integration; the force bit
  // overrides both.
  const bool integrate = (interval != 0 && !resting) || force;
  body->SetNoIntegrate(resting);
  // A dead character's collision layer (53) meets no map collision, so its body would
  // fall through the floor: without a ragdoll to follow it keeps the height it died at,
  // lying where it fell while its death animation plays out.
  body->SetGravitySuspended(DeadBodyHoldsItsPlace(c));
  body->Step(c.rootMotion, c.chrIns ? links.GetFrameTime(*c.chrIns) : dt, integrate);
}

void ChrMotionSteps::FollowRagdoll(ChrCtrl& c) {
  if (!c.ragdoll || !c.ragdoll->IsActive() || !c.havokChara) return;
  ChrRagdollParamView params;
  if (GetChrMotionLinks().GetRagdollParams(c, &params) && (params.flags & 0x4u)) return;
  if (c.havokChara->GetPosition().y < -1500.0f) return;
  Vec4 root;
  if (!c.ragdoll->GetRootPosition(&root)) return;
  // Stores the offset from the ragdoll's root to the body once, on the first frame followed; later
  // frames leave it alone while the mark is set.
  if (!c.ragdollAnchorSet) {
    const Vec4 p = c.havokChara->GetPosition();
    c.ragdollAnchor = Vec4{p.x - root.x, p.y - root.y, p.z - root.z, 0.0f};
    c.ragdollAnchorSet = true;
  }
  c.SetPhysicsPosition(root);
}

void ChrMotionSteps::UpdateModelMatrix(ChrCtrl& c, bool force) { c.UpdateModelMatrix(force); }

void ChrMotionSteps::ApplyTimeActEvents(ChrCtrl& c) {
  if (!c.taeEventHandler || !c.actionCtrl) return;
  ChrMotionLinks& links = GetChrMotionLinks();
  ActionFlags& f = c.actionCtrl->flags;
  // Taken before the reset below changes the flags, to be compared with the state after the
  // events.
  const bool guarding = (f.actionFlags & 0x2u) && !(f.cancelFlags & 0x8u);
  if ((f.actionFlags2 & 0x8u) && c.chrIns) links.OnActionFlags2Bit3(*c.chrIns);
  f.ResetForTimeAct();
  c.prevRagdollRequest = c.ragdollRequest;
  c.ragdollRequest = -1;
  const tl_int32 offset = c.animCtrl ? c.animCtrl->GetAnimIdOffset(2) : 0;
  // Cleared so that an offset set by an event can be told from the old one. If the slot is still 0
  // after the events, the old offset goes back in; the character's backup is kept in step each
  // time.
  if (c.animCtrl) c.animCtrl->SetAnimIdOffset(2, 0);
  if (c.chrIns && c.chrIns->backup) c.chrIns->backup->animIdOffsets[2] = 0;
  if (c.animMediator) c.animMediator->FireTimeActEvents(static_cast<TaeAnimEvent*>(c.taeEventHandler));
  const tl_int32 now = c.animCtrl ? c.animCtrl->GetAnimIdOffset(2) : 0;
  if (now == 0 && offset != 0 && c.animCtrl) {
    // Unchanged by the events: the character keeps its offset.
    c.animCtrl->SetAnimIdOffset(2, offset);
    if (c.chrIns && c.chrIns->backup) c.chrIns->backup->animIdOffsets[2] = offset;
  }
  if (c.chrIns) {
    const tl_uint8 ladder = links.GetLadderStateByte(*c.chrIns);
    if (ladder != 0 && ladder != 5 && ladder != 6 && !links.IsClimbingFreely(*c.chrIns))
      f.actionFlags |= 0x800u | 0x10000u | 0x4000u | 0x8000u | 0x1000u;
  }
  if (c.chrIns && c.chrIns->throwNode) ApplyThrowNodeFlags(*c.chrIns, f);
  tl_uint16 flags = c.collisionFlags;
  const auto put = [&flags](tl_uint16 bit, bool on) {
    flags = static_cast<tl_uint16>(on ? (flags | bit) : (flags & ~bit));
  };
  // Has to follow the ladder and throw rules above, since they add action bits that are translated
  // here. For example, 0x800 from the ladder rule becomes collision bit 0x20. The filter itself
  // changes at the next UpdateCollisionFilter.
  put(0x20, f.actionFlags & 0x800u);
  put(0x4, f.actionFlags & 0x4000u);
  put(0x2000, f.actionFlags & 0x8000u);
  put(0x1000, f.actionFlags & 0x10000u);
  put(0x4000, f.actionFlags2 & 0x40000u);
  c.collisionFlags = flags;
  // Reports only a change of guard, and only while no damage kind is set.
  const bool guardingNow = (f.actionFlags & 0x2u) && !(f.cancelFlags & 0x8u);
  if (c.chrIns && guardingNow != guarding && f.damageKind == ActionFlags::kDamageKindNone)
    links.OnGuardStateChanged(*c.chrIns, guardingNow);
  if (c.chrIns && (f.actionFlags2 & 0x40u)) links.OnActionFlags2Bit40(*c.chrIns);
  if (c.ragdoll) c.ragdoll->SetBit2(f.actionFlags2 & 0x2000000u);
  // The debug switch is applied after the reset and the events, which would otherwise undo it.
  if (c.taeGravityOffDebug & 1) f.actionFlags |= 0x1000u;
  const bool bit0Fell = !(f.actionFlags2 & 0x1u) && (f.prevBits & 0x4u);
  if (bit0Fell && (f.controlFlags & 0x2000u) && !(f.controlFlags & 0x1000u) && c.chrIns &&
      !links.HasEnteredDeathState(*c.chrIns)) {
    links.SwitchToAltLowerAnim(c);
    links.SendAiEvent(*c.chrIns, 20);
    f.controlFlags |= 0x10000u;
  }
  // The words as this frame's events left them are what the character's rules read
  // through its manager entry until the next dispatch.
  c.actionCtrl->HandOverFlagWords();
}

tl_float32 ChrMotionSteps::GetFallHeight(const ChrCtrl& c) {
  const ActionFlags* f = c.GetActionFlags();
  // This carry bit answers with a fixed large height in place of a measurement. Otherwise the
  // result is positive below the last ground: ground 12 and position 7 give 5.
  if (f && (f->carryFlags & 0x2u)) return 10000.0f;
  if (!c.havokChara) return 0.0f;
  return c.havokChara->GetLastGroundHeight() - c.havokChara->GetPosition().y;
}

void ChrMotionSteps::UpdateCollisionFilter(ChrCtrl& c) { c.UpdateCollisionFilter(); }

void ChrMotionSteps::CreateRagdoll(ChrCtrl& c) {
  if (c.ragdoll || !c.chrIns) return;
  ChrRagdoll* r = GetChrMotionLinks().CreateRagdoll(c);
  if (!r) return;
  c.ragdoll = r;
  c.ragdollParams = r->GetParams();
  ChrBackup* b = c.chrIns->backup;
  if (b) {
    r->SetSecondState(b->ragdollInsState);
    r->SetKeep(b->spare != 0);
  }
  // Filter word first, so that the ragdoll enters the world with a valid layer.
  r->SetFilterWord(c.initialFilterInfo);
  r->AddToWorld();
  if (!b) return;
  if (b->ragdollState >= 0 && b->ragdollState <= 4) r->SetMode(b->ragdollState);
  tl_int32 count = 0;
  tl_uint8* flags = r->GetBoneFlags(&count);
  const tl_uint8* saved = static_cast<const tl_uint8*>(b->ragdollParams);
  // Copies no more than the smaller of the two counts, so a backup made with another bone count
  // stays within both arrays.
  for (tl_int32 i = 0; flags && saved && i < count && i < b->ragdollParamSize; ++i) flags[i] = saved[i];
  // The backup owned this buffer; once restored it is freed and forgotten, and ReleaseRagdoll
  // allocates a new one.
  TLDeallocate(b->ragdollParams);
  b->ragdollParams = nullptr;
  b->ragdollParamSize = 0;
}

void ChrMotionSteps::ReleaseRagdoll(ChrCtrl& c) {
  ChrRagdoll* r = c.ragdoll;
  if (!r) return;
  // The state has to be saved before the ragdoll is deleted, for CreateRagdoll to restore. The old
  // buffer is freed first; if the new allocation fails, pointer and size stay empty and only the
  // bone flags are lost.
  if (ChrBackup* b = c.chrIns ? c.chrIns->backup : nullptr) {
    b->ragdollState = r->GetMode();
    b->ragdollInsState = r->GetSecondState();
    b->spare = r->GetKeep() ? 1 : 0;
    TLDeallocate(b->ragdollParams);
    b->ragdollParams = nullptr;
    b->ragdollParamSize = 0;
    tl_int32 count = 0;
    const tl_uint8* flags = r->GetBoneFlags(&count);
    if (flags && count > 0) {
      tl_uint8* copy = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(count), 1, TLGetDefaultHeap()));
      if (copy) {
        for (tl_int32 i = 0; i < count; ++i) copy[i] = flags[i];
        b->ragdollParams = copy;
        b->ragdollParamSize = count;
      }
    }
  }
  TLDelete(r);
  c.ragdoll = nullptr;
}

// ---- hit records

namespace {
class CmHitReaction {
 public:
  static void React(ChrCtrl& c, void* hit) {
    if (!c.actionCtrl) return;
    ChrMotionLinks& links = GetChrMotionLinks();
    ChrHitFacts facts;
    // An unreadable record ends the reaction before any damage is requested.
    if (!links.ReadHitRecord(hit, &facts)) return;
    const Vec4 facing = NegatedThirdColumn(c.modelMatrix);
    const tl_int32 direction = ClassifyHitDirection(facing, facts.direction);
    ChrHitState state;
    if (c.chrIns) {
      state.hp = c.chrIns->hp;
      state.deathInAir = links.DeathInAirBit(*c.chrIns);
    }
    state.standsOnGround = c.StandsOnGround();
    state.actionFlagBit31 = (c.actionCtrl->flags.actionFlags & 0x80000000u) != 0;
    const tl_int32 kind = ClassifyDamageKind(facts, state);
    // Requested for each readable record, even one without damage; only the partial animation
    // below needs one of the four damage values to be above zero.
    links.RequestDamage(c, hit, kind, direction);
    const bool damaged = facts.damage[0] > 0.0f || facts.damage[1] > 0.0f || facts.damage[2] > 0.0f ||
                         facts.damage[3] > 0.0f;
    if (damaged) {
      const tl_int32 anim = links.GetPartialDamageAnim(c, facts.partIndex);
      if (anim >= 0) links.PlayPartialDamageAnim(c, anim);
    }
  }
};
}  // namespace

void ChrCtrl::OnHitRecord(void* hit) { CmHitReaction::React(*this, hit); }

}  // namespace NS_ZARN
