// The enemy's body tilt toward the ground slope and its post-step, and its battle-state
// query (EnemyIns.h).
#include <cmath>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"

namespace NS_ZARN {

namespace {

// Eases the body's pitch toward the ground slope and writes it to the controller before the core's
// post-step runs. Only after that step is one particular model warped back, so its new place must
// be synced to the model again.
constexpr tl_float32 kEitDegree = 0.01745329238474369f;
constexpr tl_float32 kEitPlacementFloor = -68.4f;
constexpr tl_int32 kEitPlacedModel = 6041;

}  // namespace

tl_float32 EnemyIns::TiltTarget(const tl_float32 normal[3], const tl_float32 forward[3]) {
  const tl_float32 len = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (len <= 0.0f) return 0.0f;
  tl_float32 c = normal[1] / len;
  // Rounding can push the ratio just past 1, where acos would return NaN.
  c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
  const tl_float32 angle = std::acos(c);
  // Only the sign matters: normal (0, 0.866, 0.5) with forward (0, 0, 1) gives +30 degrees, and
  // the opposite forward gives -30.
  const tl_float32 lean = normal[0] * forward[0] + normal[2] * forward[2];
  return lean < 0.0f ? -angle : angle;
}

void EnemyIns::UpdateTilt(tl_float32 dt) {
  (void)dt;
  if (!ctrl || !Query162()) return;
  // Without a physics character the upright normal makes the target 0, so the body eases back to
  // level.
  const Vec4 n = ctrl->havokChara ? ctrl->havokChara->GetGroundNormal() : Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  const Vec4 f = ctrl->GetNegatedForwardVector();
  const tl_float32 normal[3] = {n.x, n.y, n.z};
  const tl_float32 forward[3] = {f.x, f.y, f.z};
  const tl_float32 target = TiltTarget(normal, forward);
  // A tenth of the gap per call, whatever `dt` is: toward 20 degrees from 0 it goes 2, 3.8, 5.42.
  tiltAngle = WrapAngleRound(tiltAngle + (target - tiltAngle) * 0.1f);
  // Byte 311 is in degrees; 0 holds the body level.
  const tl_float32 limit = static_cast<tl_float32>(npcParam.row.U8(311, 0)) * kEitDegree;
  tiltAngle = tiltAngle < -limit ? -limit : (tiltAngle > limit ? limit : tiltAngle);
  const Vec4 a = ctrl->GetAngles();
  ctrl->SetRotationAngles(Vec4{tiltAngle, a.y, 0.0f, 0.0f});
}

void EnemyIns::PostUpdate(tl_float32 dt) {
  UpdateTilt(dt);
  ChrIns::PostUpdate(dt);
  if (modelId != kEitPlacedModel || !(stateFlags & 0x80)) return;
  tl_float32 at[4];
  GetPhysicsPosition(at);
  if (!(at[1] > kEitPlacementFloor)) return;
  ChrWorldLinks& links = GetChrWorldLinks();
  tl_float32 position[4], angles[4];
  if (links.FindPlacementPoint(*this, position, angles)) {
    WarpToPosition(position);
    links.SetRotationAngles(*this, angles);
  } else {
    WarpToPosition(initialPosition);
  }
  SyncPhysicsToModel();
}

bool EnemyIns::Query35() const { return aiManipulator && aiManipulator->IsBattleState(); }

}  // namespace NS_ZARN
