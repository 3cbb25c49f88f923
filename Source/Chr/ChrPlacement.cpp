// Where a character is and where it faces: placement and warps through its physics
// character, the controller's transform and the model's copy kept in step, and the
// event-command motion (a timed move to a point, a constant velocity and turn).
#include <cmath>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kHalfTurn = 3.14159265f;
constexpr tl_float32 kFullTurn = 6.2831855f;

// Into -pi..pi.
tl_float32 WrapHalfTurn(tl_float32 a) { return a - std::nearbyint(a / kFullTurn) * kFullTurn; }

// The sync accumulator of a network-synchronised character runs out at once.
void MarkSyncDue(ChrIns& chr) {
  // A negative netSyncId means no sync entry, and the lookup is then skipped.
  if (chr.netSyncId >= 0 && GetChrWorldLinks().HasNetSyncEntry(chr.netSyncId)) chr.groupSyncTimer = 1.0f;
}

void Copy4(tl_float32 out[4], const tl_float32 in[4]) {
  for (int i = 0; i < 4; ++i) out[i] = in[i];
}

}  // namespace

void ChrIns::WarpToPosition(const tl_float32 p[4]) {
  GetChrWorldLinks().WarpPhysics(*this, p);
  MarkSyncDue(*this);
}

// Home starts out equal to the initial position. The warp carries a position only, so the angles
// are set by a separate call.
void ChrIns::SetInitialPlacement(const tl_float32 p[4], const tl_float32 a[4]) {
  Copy4(initialPosition, p);
  Copy4(homePosition, p);
  Copy4(initialAngles, a);
  WarpToPosition(p);
  GetChrWorldLinks().SetRotationAngles(*this, a);
}

// Reads the placement from the part's layout record into the initial fields without moving the
// character. With no layout, no part or an index outside the parts table, the earlier values stay.
// Of the angles only the one around y is taken; the others become 0.
void ChrIns::TakePartPlacement() {
  if (!partRef.layout || !partRef.part || partIndex < 0 ||
      partIndex >= partRef.layout->GetEntryCount(kMsbParts)) {
    return;
  }
  const MsbView& layout = *partRef.layout;
  const tl_uint32 at = partRef.part.offset;
  initialPosition[0] = layout.ReadF32(at + 0x14);
  initialPosition[1] = layout.ReadF32(at + 0x18);
  initialPosition[2] = layout.ReadF32(at + 0x1C);
  initialPosition[3] = 1.0f;
  initialAngles[0] = 0.0f;
  initialAngles[1] = layout.ReadF32(at + 0x24);
  initialAngles[2] = 0.0f;
  initialAngles[3] = 0.0f;
}

void ChrIns::SetPositionAndAngles(const tl_float32 p[4], const tl_float32 a[4], bool flag) {
  // Both flags are written before the controller test, so the request is recorded even when there
  // is no controller to move.
  positionSet = 1;
  positionSetAck = 0;
  if (!ctrl) return;
  GetChrWorldLinks().SetCtrlPosition(*this, p, a);
  RaiseModelUpdateBit();
  if (flag) RaiseModelSubFlag();
  MarkSyncDue(*this);
}

void ChrIns::SyncPhysicsToModel() {
  ChrWorldLinks& links = GetChrWorldLinks();
  // The controller's transform must be rebuilt first, because SyncModelTransform copies it into
  // the model; the other way round the model would get the old one.
  links.RebuildCtrlTransform(*this);
  if (ChrModelState* m = links.GetModel(*this)) {
    m->dirty |= ChrModelState::kDirtyWorld;
    SyncModelTransform();
  }
}

void ChrIns::SyncModelTransform() {
  ChrModelState* m = GetChrWorldLinks().GetModel(*this);
  if (!m) return;
  tl_float32 t[12];
  if (GetChrWorldLinks().GetCtrlTransform(*this, t)) {
    for (int i = 0; i < 12; ++i) m->world[i] = t[i];
  }
}

void ChrIns::GetFrontDirection(tl_float32 out[4]) const {
  // Starts as identity, so if the links write no transform the front comes out as (0, 0, -1). The
  // direction is the negated third column; elements 3, 7 and 11 are not part of it.
  tl_float32 m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  GetChrWorldLinks().GetCtrlTransform(*this, m);
  out[0] = -m[2];
  out[1] = -m[6];
  out[2] = -m[10];
  out[3] = 0.0f;
}

void ChrIns::GetRightAxisNegated(tl_float32 out[4]) const {
  tl_float32 m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  GetChrWorldLinks().GetCtrlTransform(*this, m);
  out[0] = -m[0];
  out[1] = -m[4];
  out[2] = -m[8];
  out[3] = 0.0f;
}

// Prefers the model's matrix, then the controller's, then identity. All twelve elements are
// copied, so the fourth column comes along with the rotation.
void ChrIns::GetRotationMatrix(tl_float32 out[12]) const {
  ChrWorldLinks& links = GetChrWorldLinks();
  if (const ChrModelState* m = links.GetModel(*this)) {
    for (int i = 0; i < 12; ++i) out[i] = m->world[i];
    return;
  }
  const tl_float32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) out[i] = identity[i];
  links.GetCtrlTransform(*this, out);
}

void ChrIns::GetPhysicsPosition(tl_float32 out[4]) const {
  if (const ChrPhysicsState* phys = GetChrWorldLinks().GetPhysics(*this)) {
    Copy4(out, phys->position);
    return;
  }
  GetPosition(out);
}

// Without physics the answer is the placement's initial angles, not a current facing.
void ChrIns::GetPhysicsAngles(tl_float32 out[4]) const {
  if (const ChrPhysicsState* phys = GetChrWorldLinks().GetPhysics(*this)) {
    Copy4(out, phys->angles);
    return;
  }
  Copy4(out, initialAngles);
}

// Runs two independent motions of the event command, the timed move and the constant velocity with
// turn; both can act in one frame. Their timers advance even without a physics character, so a
// command still runs out.
void ChrIns::UpdateEventCommandMotion(tl_float32 dt) {
  ChrEventCommand* cmd = eventCommand;
  ChrWorldLinks& links = GetChrWorldLinks();
  ChrPhysicsState* phys = links.GetPhysics(*this);
  if (!cmd) return;

  if (cmd->remainingTime > 0.0f && cmd->mode == 2) {
    // 1 - remaining / total, clamped; a total of 0 reads as no progress (its limit).
    tl_float32 progress = cmd->totalTime != 0.0f ? 1.0f - cmd->remainingTime / cmd->totalTime : 0.0f;
    if (!(progress >= 0.0f)) progress = 0.0f;  // also a NaN
    if (progress > 1.0f) progress = 1.0f;
    if (phys) {
      // A frame of no time (a hit stop) moves nothing: there is no velocity for it.
      if (dt > 0.0f) {
        const tl_float32 inv = 1.0f / dt;
        tl_float32 v[4];
        // Covers the share "progress" of the gap still left, not of the whole path. With a gap of
        // 6, progress 0.25 and dt 0.5 the velocity is 6 * 0.25 / 0.5 = 3, which moves 1.5 in that
        // frame.
        for (int i = 0; i < 4; ++i) v[i] = (cmd->targetPosition[i] - phys->position[i]) * progress * inv;
        links.AddPhysicsVelocity(*this, v);
      }
      tl_float32 f[4];
      GetFrontDirection(f);
      const tl_float32 len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      if (len > 0.0f) {
        for (int i = 0; i < 3; ++i) f[i] /= len;
      }
      // The front is the negated axis, so half a turn is added to get back to the yaw: a front of
      // (0, 0, -1) yields a full turn or 0, and both wrap to 0.
      const tl_float32 yaw = std::atan2(f[0], f[2]) + kHalfTurn;
      const tl_float32 pitch = -std::atan2(f[1], std::sqrt(f[0] * f[0] + f[2] * f[2]));
      const tl_float32 a0 = phys->angles[0];
      const tl_float32 a1 = phys->angles[1];
      // Wrapping the difference makes the turn take the short way round. From 3.0 to -3.0 the raw
      // difference is -6.0, wrapped 0.283; at progress 0.25 the angle becomes about 3.07 instead
      // of swinging back through 0.
      const tl_float32 angles[4] = {WrapHalfTurn(WrapHalfTurn(a0 + WrapHalfTurn(progress * WrapHalfTurn(pitch - a0)))),
                                    WrapHalfTurn(WrapHalfTurn(a1 + WrapHalfTurn(progress * WrapHalfTurn(yaw - a1)))), 0.0f, 0.0f};
      links.SetRotationAngles(*this, angles);
    }
    cmd->remainingTime -= dt;
  }

  if (cmd->motionActive) {
    cmd->motionElapsed += dt;
    // Clearing the flag does not skip the code below, so the frame that reaches the duration still
    // gets its full velocity and turn.
    if (cmd->motionElapsed >= cmd->motionDuration) cmd->motionActive = 0;
    if (phys) {
      links.AddPhysicsVelocity(*this, cmd->motionVelocity);
      // Only the y angle turns, by a rate multiplied by dt; the others are just wrapped.
      const tl_float32 angles[4] = {WrapHalfTurn(phys->angles[0]), WrapHalfTurn(phys->angles[1] + cmd->motionAngular[1] * dt),
                                    WrapHalfTurn(phys->angles[2]), WrapHalfTurn(phys->angles[3])};
      links.SetRotationAngles(*this, angles);
    }
  }

  // Reached on every call with a command, whether or not one of the motions is active.
  StepEventCommandCount(*cmd, *this, links.GetRunningAnimTaeWord(*this));
}

}  // namespace NS_ZARN
