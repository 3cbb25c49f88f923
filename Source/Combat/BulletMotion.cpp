// How a bullet moves each frame (following a point, free flight with gravity,
// acceleration, drift and speed limits, sliding along floors), how its effect and attack
// follow it, and how it reacts to the hits the damage manager reports.
#include <cmath>

#include "Math/Orientation.h"
#include "Math/Quaternion.h"
#include "Source/Combat/BulletIns.h"
#include "Math/Scalar.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/BulletVec.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"

namespace NS_ZARN {

using namespace bulletvec;

namespace {

// The rotation whose Z axis runs along the direction, world up (0, 1, 0) unless the
// direction is within 0.99999 of vertical, then (1, 0, 0).
Mtx44 LookRotationUnit(const Vec4& z) {
  Vec4 up = V(0, 1, 0, 0);
  if (std::fabs(Dot3(z, up)) > 0.99999f) up = V(1, 0, 0, 0);
  // The order of the cross products keeps the axes right-handed: z = (0, 0, 1) gives x = (1, 0, 0)
  // and y = (0, 1, 0), the identity. y needs no scaling because z and x are already perpendicular
  // unit vectors.
  const Vec4 x = Unit3(Cross(up, z));
  const Vec4 y = Cross(z, x);
  Mtx44 m{};
  m.Row(0) = x, m.Row(1) = y, m.Row(2) = z, m.Row(3) = V(0, 0, 0, 1);
  return m;
}

// Needs a nonzero direction: Unit3 leaves zero as zero, and the three axis rows would then be zero
// too, which is no rotation.
Mtx44 LookRotation(const Vec4& direction) {
  return LookRotationUnit(Unit3(V(direction.x, direction.y, direction.z, 0.0f)));
}

// The frame (axes in the columns) of a rotation at a position.
Mtx34 FrameOf(const Quat& q, const Vec4& at) {
  Mtx34 m;
  Mtx34FromQuat(&m, &q);
  m.m[0][3] = at.x, m.m[1][3] = at.y, m.m[2][3] = at.z;
  return m;
}

// LookRotation keeps its axes in rows while an Mtx34 frame has them in columns; the trip through
// the quaternion makes the change.
Mtx34 FrameAlong(const Vec4& direction, const Vec4& at) {
  const Mtx44 r = LookRotation(direction);
  Quat q;
  QuatFromMtx44(&q, &r);
  return FrameOf(q, at);
}

// Move type 4 runs along floors: OnHitMap bends its velocity along the surface instead of ending
// it, FlyIntegrate weakens gravity just after contact, and OnHit never ends it.
bool IsSliding(tl_int32 type) { return type == 4; }

}  // namespace

Vec4 BulletIns::GetTargetWorldPosition() const {
  Vec4 p;
  GetBulletLinks().GetTargetWorldPosition(target, &p);
  return p;
}

Quat BulletIns::GetOrientation() const {
  Quat q;
  QuatFromMtx44(&q, &rotation);
  return q;
}

// Transposes the rotation, whose axes are rows, into the columns of the frame, so the flight axis
// in row 2 becomes column 2. The position's w is dropped.
void BulletIns::GetTransform(Mtx34* out) const {
  for (int r = 0; r < 3; ++r) {
    out->m[r][0] = rotation.m[0][r];
    out->m[r][1] = rotation.m[1][r];
    out->m[r][2] = rotation.m[2][r];
  }
  out->m[0][3] = position.x, out->m[1][3] = position.y, out->m[2][3] = position.z;
}

Vec4 BulletIns::GetFlightAxis() const {
  return V(rotation.m[2][0], rotation.m[2][1], rotation.m[2][2], 0.0f);
}

void BulletIns::RebuildOrientation(const Vec4& direction) {
  rotation = LookRotation(direction);
}

// Carries the effect and the attack to the bullet's current transform. Code that changes position
// or rotation must call this afterwards, or both stay behind.
void BulletIns::MoveAttachments() {
  if (deferAttack_) {
    // In deferred mode the damage manager is not touched; the attack's move is only marked as
    // pending, while the effect below still moves at once.
    pendingAttack_ |= kPendingMatrix;
    if (effect == -1) return;
  }
  Mtx34 m;
  GetTransform(&m);
  if (effect != -1) GetBulletLinks().MoveEffect(effect, m);
  if (deferAttack_) return;
  DmgManImpl* man = DmgManImpl::GetInstance();
  // The attack is looked up by handle on each call, so one that has ended in the meantime is
  // skipped rather than reached through a stale pointer.
  DmgIns* ins = man ? man->FindAttackByHandle(attack) : nullptr;
  if (ins && ins->IsActive()) DmgManImpl::SetInsMatrix(*ins, m);
}

// Sets only the velocity; the position changes when Integrate applies it. Move type 2 closes the
// whole gap in one step, other types a tenth: with a gap of 5 and dt 0.1 the speed is 50 or 5,
// giving a step of 5 or 0.5. A dt near zero keeps the old velocity, as the division would blow up.
void BulletIns::Follow(tl_float32 dt) {
  if (dt < 0.000001f) return;
  const Vec4 t = GetTargetWorldPosition();
  const tl_float32 m = GetMoveType() == 2 ? 1.0f : 0.1f;
  velocity = Scale(Scale(Sub(t, position), m), 1.0f / dt);
}

// speedSq must be the squared length of the current velocity, because its root is used to
// normalise the direction passed to LookRotationUnit. Speeds of 0.01 or less leave position,
// distance and rotation alone, but the attachments are still moved.
void BulletIns::Integrate(tl_float32 speedSq, tl_float32 prevSpeedSq, tl_float32 dt) {
  if (speedSq > 0.0001f) {
    const Vec4 step = Scale(velocity, dt);
    position = Add(position, step);
    const tl_float32 speed = std::sqrt(speedSq);
    // The path length grows even for a negative dt. Home compares it with its start distance and
    // FlyIntegrate with the launch range.
    distance += speed * std::fabs(dt);
    if (prevSpeedSq > 0.0001f) {
      const tl_float32 r = 1.0f / speed;
      rotation = LookRotationUnit(V(velocity.x * r, velocity.y * r, velocity.z * r, 0.0f));
    }
  }
  MoveAttachments();
}

// Jumps straight onto the target; velocity, rotation and travelled distance stay as they were.
void BulletIns::Snap() {
  position = GetTargetWorldPosition();
  MoveAttachments();
}

// Turns the velocity toward the point without changing its speed, then turns the rotation to
// match. prevVelocity takes the same value, so no change of direction shows between the two.
void BulletIns::PointAt(const BulletTargetPoint& point) {
  Vec4 t;
  GetBulletLinks().GetTargetWorldPosition(point, &t);
  const tl_float32 speed = Length3(velocity);
  const Vec4 d = Unit3(Sub(t, position));
  velocity = V(d.x * speed, d.y * speed, d.z * speed, 0.0f);
  prevVelocity = velocity;
  RebuildOrientation(d);
}

// Turns the velocity toward the target by at most turnRate degrees per unit of dt, keeping the
// speed. The rotation is not touched here; it follows when Integrate runs.
void BulletIns::Home(tl_float32 turnRate, tl_float32 startDistance, tl_float32 stopDistance, tl_float32 dt) {
  constexpr tl_float32 kDegree = 3.14159265358979f / 180.0f;
  // 1
  if (!target.IsValid() || !(flags & kHoming)) return;
  const tl_float32 rate = turnRate * kDegree;
  // A rate of 0 gets past this test but turns nothing: the cosine limit becomes 1 and the step
  // ends at k == 1.
  if (rate < 0.0f || !(distance > startDistance)) return;
  // 2
  const tl_float32 speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
  if (speed <= 0.0001f) return;
  // 3
  const Vec4 goal = GetTargetWorldPosition();
  const tl_float32 to[4] = {goal.x - position.x, goal.y - position.y, goal.z - position.z, goal.w - position.w};
  const tl_float32 dist = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2] + to[3] * to[3]);
  if (stopDistance > dist) {
    // Coming closer than the stop distance clears the flag, so later calls return at the first
    // test even if the target moves away again.
    flags = static_cast<tl_uint8>(flags & ~kHoming);
    return;
  }
  if (dist <= 0.0f) return;
  // 4
  const tl_float32 v[3] = {velocity.x / speed, velocity.y / speed, velocity.z / speed};
  const tl_float32 t[3] = {to[0] / dist, to[1] / dist, to[2] / dist};
  const tl_float32 cosLimit = FastCos(rate * dt);
  tl_float32 k = v[0] * t[0] + v[1] * t[1] + v[2] * t[2];
  // k is the cosine of the angle to the target, and a larger cosine means a smaller angle, so
  // raising k to the limit caps the turn. With a rate of 90 and dt 1/30 the limit is 3 degrees,
  // cosine about 0.9986: a target 40 degrees off (0.766) gives a turn of 3 degrees, one 1 degree
  // off (0.99985) the full 1.
  if (k < cosLimit) k = cosLimit;
  // Rounding can push the dot product of two unit vectors slightly past 1, outside the domain of
  // the arc cosine.
  k = k < -1.0f ? -1.0f : k > 1.0f ? 1.0f : k;
  if (k == 1.0f) return;
  // 5: about the axis v x t, which turns v toward t.
  tl_float32 axis[3] = {v[1] * t[2] - v[2] * t[1], v[2] * t[0] - v[0] * t[2], v[0] * t[1] - v[1] * t[0]};
  const tl_float32 axisLength = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // With the target exactly behind, the cross product is zero and no axis is defined, so the
  // bullet keeps flying straight.
  if (axisLength <= 0.0f) return;
  for (tl_float32& a : axis) a /= axisLength;
  const tl_float32 angle = FastAcos(k);
  const tl_float32 c = std::cos(angle), s = std::sin(angle);
  // Rodrigues' rotation about the axis. It reads this copy because velocity is overwritten one
  // component at a time.
  const tl_float32 x[3] = {velocity.x, velocity.y, velocity.z};
  const tl_float32 cross[3] = {axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2],
                               axis[0] * x[1] - axis[1] * x[0]};
  const tl_float32 along = axis[0] * x[0] + axis[1] * x[1] + axis[2] * x[2];
  velocity.x = x[0] * c + cross[0] * s + axis[0] * along * (1.0f - c);
  velocity.y = x[1] * c + cross[1] * s + axis[1] * along * (1.0f - c);
  velocity.z = x[2] * c + cross[2] * s + axis[2] * along * (1.0f - c);
}

// Updates the velocity for one frame from the current stage's row: gravity, acceleration and drift
// first, the speed limits last so that they bound the result. The position is left to Integrate.
void BulletIns::FlyIntegrate(tl_float32 dt) {
  const SoloRow& row = GetCurrentState().ref.row;
  // 1
  const bool beyond = distance > launch.range;
  const tl_float32 g = row.F32(beyond ? bulletrow::kGravityBeyond : bulletrow::kGravity, 0.0f);
  tl_float32 a = row.F32(beyond ? bulletrow::kAccelBeyond : bulletrow::kAccel, 0.0f);
  // 2
  if (accelDelay > 0.0f) {
    // The delay holds back the acceleration only; gravity and drift act from the start. The frame
    // in which the delay runs out still has no acceleration.
    a = 0.0f;
    accelDelay -= dt;
  }
  // 3
  tl_float32 k = 1.0f;
  if (IsSliding(GetMoveType())) {
    // After a floor contact sets slide to 1, gravity returns over four calls: slide goes 0.4,
    // 0.16, 0.064, 0 and the gravity factor 0.6, 0.84, 0.936, 1. The fade counts calls, not time.
    slide = slide > 0.1f ? slide * 0.4f : 0.0f;
    if (slide > 0.0f) k = 1.0f - slide;
  }
  // 4 (only an acceleration needs the direction)
  Vec4 d = V(0, 0, 0, 0);
  if (a != 0.0f) {
    const tl_float32 length = Length3(velocity);
    if (length > 0.0f) {
      const tl_float32 r = 1.0f / length;
      d = V(velocity.x * r, velocity.y * r, velocity.z * r, 0.0f);
    } else {
      // A bullet at rest has no direction of travel, so the acceleration starts it along its
      // flight axis.
      d = GetFlightAxis();
    }
  }
  // 5
  const tl_float32 drift = row.F32(bulletrow::kDrift, 0.0f);
  if (drift > 0.0f) {
    // Drift pushes against the Z axis of the launch's frameA, in x and z only, so it never changes
    // the height.
    velocity.x -= launch.frameA.m[0][2] * drift;
    velocity.z -= launch.frameA.m[2][2] * drift;
  }
  // 6
  const Vec4 push = V(d.x * a, d.y * a - g * k, d.z * a, 0.0f);
  velocity = Add(velocity, Scale(push, dt));
  // 7: speeds compared squared first, so that a speed within both limits costs no root.
  const tl_float32 minimum = row.F32(bulletrow::kMinSpeed, 0.0f);
  const tl_float32 maximum = row.F32(bulletrow::kMaxSpeed, 0.0f);
  const tl_float32 sq = Dot3(velocity, velocity);
  // A minimum of 0 or less sets no lower limit, but a maximum of 0 is a real limit that brings the
  // bullet to rest.
  const bool inside = maximum >= 0.0f && !(minimum > 0.0f && minimum * minimum > sq) && !(sq > maximum * maximum);
  if (inside) return;
  const tl_float32 now = std::sqrt(sq);
  tl_float32 s = now;
  if (minimum > s) {
    s = minimum;
  } else if (s > maximum) {
    s = maximum;
  }
  // A speed of 30 with a maximum of 20 scales by 0.667. A velocity of zero stays zero even under a
  // minimum, since there is no direction to stretch.
  const tl_float32 scale = now > 0.0f ? s / now : 0.0f;
  velocity = V(velocity.x * scale, velocity.y * scale, velocity.z * scale, 0.0f);
}

// A bullet slower than about 0.022 has no useful heading, so the line from the bullet to the hit
// point is used; that vector is not scaled to length 1.
Vec4 BulletIns::GetHitDirection(const Vec4& h) const {
  if (Dot3(velocity, velocity) > 0.0005f) return GetFlightAxis();
  return V(h.x - position.x, h.y - position.y, h.z - position.z, 0.0f);
}

// ---- hits

bool BulletIns::OnHit(AttackHitInfo& hit) {
  // 1
  BulletState& stage = GetCurrentState();
  if (!BulletState::AcceptsHit(hit, stage)) return false;
  // 2
  stage.OnHit(*this, hit);
  // 3
  if ((flags & kTouched16) && stage.ref.row.Bit(bulletrow::kFlags156, 0, false)) return false;
  // Tested after the stage has handled the hit, so that its changes to the flags count. Once kEnd
  // is set, further hits stop here and cannot end the bullet twice.
  if (!(flags & kInUse) || (flags & kEnd) || IsSliding(GetMoveType())) return false;
  // 4
  SpawnFollowUp(hit.material, hit.position);
  // True means that SpawnFollowUp has run and set kEnd; OnHitObject relies on this to change the
  // stage.
  return true;
}

// Picks one effect: the character effect if the first reaction flag is set and the row has one,
// else the plain hit effect, or, with type bit 6 set, an effect stuck to the struck part along the
// velocity. The result is true even when OnHit refuses the hit.
bool BulletIns::OnHitCharacter(FieldInsBase* victim, AttackHitInfo& hit) {
  const SoloRow& row = GetCurrentState().ref.row;
  if (hitCooldown <= 0.0f) {
    const tl_int32 chrEffect = row.S32(bulletrow::kChrHitEffectId, -1);
    const tl_int32 hitEffect = row.S32(bulletrow::kHitEffectId, -1);
    if (hit.reactionFlags[0] != 0 && chrEffect >= 0) {
      GetBulletLinks().SpawnHitEffect(chrEffect, hit.position);
    } else if (!row.Bit(bulletrow::kTypeBits, 6, false)) {
      GetBulletLinks().SpawnHitEffect(hitEffect, hit.position);
    } else if (hit.reactionFlags[1] == 0) {
      GetBulletLinks().StickToCharacter(victim, hitEffect, FrameAlong(velocity, hit.position), hit.part);
    }
    hitCooldown = 0.0f;
  }
  OnHit(hit);
  return true;
}

void BulletIns::OnHitObject(FieldInsBase* object, AttackHitInfo& hit, bool handled) {
  const SoloRow& row = GetCurrentState().ref.row;
  if (hitCooldown <= 0.0f) {
    const tl_int32 hitEffect = row.S32(bulletrow::kHitEffectId, -1);
    if (!row.Bit(bulletrow::kTypeBits, 6, false)) {
      GetBulletLinks().SpawnHitEffect(hitEffect, hit.position);
    } else if (hit.reactionFlags[1] == 0 && !handled) {
      // handled suppresses only the sticking effect; the plain hit effect above is spawned
      // regardless.
      GetBulletLinks().StickToObject(object, hitEffect, FrameAlong(velocity, hit.position), hit.part);
    }
    hitCooldown = 0.0f;
  }
  // OnHit must stay on the left so that it runs for each hit. The stage check follows it because
  // handling the hit may already have finished the bullet.
  if (OnHit(hit) && current != kFinished) ChangeStage(kFinished);
}

// Returns whether the bullet passes through the surface. A sliding bullet is redirected first, so
// the hit handling further down sees its new position and velocity.
bool BulletIns::OnHitMap(AttackHitInfo& hit) {
  const SoloRow& row = GetCurrentState().ref.row;
  const bool sliding = IsSliding(GetMoveType());
  // 1
  if (sliding) {
    const Vec4 n = Unit3(hit.normal);
    const Vec4 away = Sub(position, hit.position);
    const tl_float32 gap = Length3(away);
    const Vec4 out = Unit3(V(away.x, away.y, away.z, 0.0f));
    const tl_float32 lift = hit.info.volumeRadius - gap;
    // Places the centre one volume radius from the contact point: with radius 0.5 and gap 0.3 it
    // moves 0.2 outward, with gap 0.8 it moves 0.3 back in.
    position = V(position.x + out.x * lift, position.y + out.y * lift, position.z + out.z * lift, position.w);
    const Vec4 f = GetFlightAxis();
    const tl_float32 speed = Length3(velocity);
    const Vec4 vhat = Unit3(velocity);
    const tl_float32 fn = Dot3(f, n);
    // Removing the part along the normal leaves the flight axis lying in the surface. The old
    // velocity direction is then mixed in by a percentage, 50 counting as 0.5.
    const Vec4 t = Unit3(V(f.x - fn * n.x, f.y - fn * n.y, f.z - fn * n.z, 0.0f));
    const tl_float32 weight = static_cast<tl_float32>(row.U8(bulletrow::kSlideWeight, 0)) / 100.0f;
    const Vec4 w = Unit3(V(t.x + vhat.x * weight, t.y + vhat.y * weight, t.z + vhat.z * weight, 0.0f));
    BulletManImpl* man = BulletManImpl::GetInstance();
    const tl_float32 attenuation = man ? man->floorHitAttenuation : 0.97f;
    // The sharper the bend, the more speed is lost: at speed 10, a bend of 60 degrees keeps (1 +
    // 0.5) / 2 = 0.75, and an attenuation of 0.97 leaves 7.275.
    const tl_float32 scale = speed * ((1.0f + Dot3(vhat, w)) / 2.0f) * attenuation;
    velocity = V(w.x * scale, w.y * scale, w.z * scale, 0.0f);
    // Kept as the game has it: the velocity's vertical component, not its direction's.
    if (velocity.y <= 0.5f) slide = 1.0f;
    MoveAttachments();
  }
  // 2
  bool touched16 = false;
  if (hit.target && hit.target->GetKind() == FieldInsBase::kKindHit &&
      GetDmgFieldLinks().MapPartHasAttribute16(hit.target)) {
    // The flag remembers the contact for later hits, while the local variable speaks for this hit
    // alone; the two pass rules below depend on the difference.
    flags |= kTouched16;
    touched16 = true;
  }
  // 3
  bool passes;
  if (row.Bit(bulletrow::kFlags155, 7, false)) {
    // Here an earlier contact with such a part is enough to pass; in the other branch this very
    // hit must be on one.
    passes = (flags & kTouched16) != 0;
  } else {
    passes = row.Bit(bulletrow::kFlags156, 0, false) && touched16;
  }
  bool ends = false;
  if (!passes) {
    GetBulletLinks().SpawnHitEffect(row.S32(bulletrow::kHitEffectId, -1), hit.position);
    // Decided before OnHit, so a solid surface finishes a bullet that does not slide even when the
    // stage refuses the hit.
    ends = !sliding;
  }
  // 4
  OnHit(hit);
  // 5
  if (ends && current != kFinished) ChangeStage(kFinished);
  return passes;
}

// Ends the bullet and, if the condition allows, launches its follow-up bullet at the hit point.
void BulletIns::SpawnFollowUp(tl_int32 hitKind, const Vec4& at) {
  // 1
  const BulletParamRef first(launch.bulletId);
  // The condition comes from the row of the bullet first launched, not from the current stage.
  // Kind 22, for example, fails condition 1 and meets condition 2; values not listed hold for any
  // kind.
  const tl_uint8 condition = first.row.U8(bulletrow::kFollowUpCondition, 0);
  bool holds;
  switch (condition) {
    case 1:
      holds = hitKind == 20 || hitKind == 21;
      break;
    case 2:
      holds = hitKind >= 20 && hitKind <= 23;
      break;
    case 254:
      holds = hitKind == -1;
      break;
    case 255:
      holds = hitKind != -1;
      break;
    default:
      holds = true;
      break;
  }
  // 2
  if (holds && !(flags & kFollowUp) && explosion.ref.id >= 0) {
    // The copy carries over the launch fields that are not replaced below. The ids set to -1 tied
    // the launch to its own origin.
    BulletLaunchRecord record(launch);
    record.bulletId = explosion.ref.id;
    record.dmyPolyId = -1;
    record.magicId = -1;
    record.goodsId = -1;
    record.dmyPolySelect = 0;
    record.applyEffectsOnEnter = 1;
    Quat q = GetOrientation();
    // Bits 3 to 5 hold a value from 0 to 7; a type byte of 16 gives 2. That value keeps the
    // follow-up upright by using only the horizontal heading of the flight axis.
    if (((explosion.ref.row.U8(bulletrow::kTypeBits, 0) >> 3) & 7) == 2) {
      const Vec4 f = GetFlightAxis();
      const Vec4 level = V(f.x, 0.0f, f.z, 0.0f);
      const Vec4 forward = V(0, 0, 1, 0);
      QuatRotationBetween(&forward, &q, &level);
    }
    record.frameB = FrameOf(q, at);
    record.frameA = record.frameB;
    // Negating the X and Z axes turns frameA half a circle about its own Y axis, so it faces
    // opposite to frameB and remains a proper rotation.
    for (int r = 0; r < 3; ++r) {
      record.frameA.m[r][0] = -record.frameB.m[r][0];
      record.frameA.m[r][2] = -record.frameB.m[r][2];
    }
    GetBulletLinks().CreateEmitterFromRecord(record);
    flags |= kFollowUp;
  }
  // 3
  flags |= kEnd;
}

}  // namespace NS_ZARN
