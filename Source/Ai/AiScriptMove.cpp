// The AiScript methods that hand moves to the think's route manager and step its move
// points.
#include <cmath>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiEventLinks.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

// Without a think the call is dropped, and nothing keeps the value for later.
void AiScript::SetMoveLROnly(bool on) {
  if (think_) think_->moveLROnly = on;
}

// A distance of 0 or less falls back to range, so range 3 with distance 0 probes at 3, while
// distance 5 probes at 5. Without a think the answer is false; a kind with no position answers
// true.
bool AiScript::FollowPath(int kind, int direction, float range, bool walk, float distance) {
  if (!think_) return false;
  const float d = distance > 0.0f ? distance : range;
  AiVec4 at;
  // This lookup only tests that a position exists: at is not used again, and the think gets the
  // kind, direction and d instead. It comes before the mode is written, so a failed lookup leaves
  // the previous moveMode in place.
  if (!think_->GetTargetPosition(kind, direction, d, &at)) return true;
  think_->moveMode = walk ? 1 : 2;
  return think_->FollowPath(kind, direction, range, d);
}

bool AiScript::FollowPathToPoint(int kind, int direction, float range, bool walk) {
  return FollowPath(kind, direction, range, walk, 0.0f);
}

// Stores the horizontal unit vector from the character to the kind; an offset of (3, 7, 4) gives l
// = 5 and the direction (0.6, 0, 0.8). A target straight above or below gives the zero vector, and
// a failed lookup keeps the old direction.
void AiScript::SetTurnReferenceDirection(int kind) {
  AiThinkOwner* owner = think_ ? think_->GetThinkOwner() : nullptr;
  AiVec4 at;
  if (!owner || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return;
  const AiVec4 p = owner->GetPosition();
  const float dx = at.x - p.x, dz = at.z - p.z;
  const float l = std::sqrt(dx * dx + dz * dz);
  think_->turnReferenceDir = l > 0.0f ? AiVec4{dx / l, 0.0f, dz / l, 0.0f} : AiVec4{};
}

// The event point of an id as the move point; false without one.
bool AiScript::MoveToEventPoint(int pointId, int unusedKind, float unusedDistance, bool walk) {
  (void)unusedKind, (void)unusedDistance;
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f}, angles{0.0f, 0.0f, 0.0f, 0.0f};
  // The lookup runs before any write, so an unknown id leaves both the mode and the move point as
  // they were. The angles are fetched because the call takes them, but are not used here.
  if (!think_ || !GetAiEventLinks().FindEventPoint(pointId, &position, &angles)) return false;
  think_->moveMode = walk ? 1 : 2;
  think_->moveTargetPos = AiVec4{position.x, position.y, position.z, position.w};
  return true;
}

void AiScript::MoveToLastTargetPosition() {}

// Writes its own set of fields and leaves moveMode and moveTargetPos alone, unlike
// MoveToEventPoint. The direction field receives the point's angles as they are, not a unit
// vector. An unknown id keeps the previous target.
void AiScript::SetEventMoveTarget(int pointId) {
  Vec4 position{0.0f, 0.0f, 0.0f, 1.0f}, angles{0.0f, 0.0f, 0.0f, 0.0f};
  if (!think_ || !GetAiEventLinks().FindEventPoint(pointId, &position, &angles)) return;
  think_->eventMoveTargetPos = AiVec4{position.x, position.y, position.z, 1.0f};
  think_->eventMoveTargetDir = AiVec4{angles.x, angles.y, angles.z, angles.w};
  think_->eventMoveTargetRadius = 0.0f;
}

// The position is read once, at the time of the call, and passed on as plain numbers, so the kind
// moving afterwards does not change what was handed over here.
void AiScript::SetAIFixedMoveTarget(int kind, int unusedDirection, float unusedDistance) {
  (void)unusedDirection, (void)unusedDistance;
  AiThinkTargeting* targeting = think_ ? think_->GetTargeting() : nullptr;
  AiVec4 at;
  if (!targeting || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return;
  const tl_float32 position[4] = {at.x, at.y, at.z, at.w};
  targeting->SetFixedMoveTarget(position);
}

// The think's turn test, then the enemy in the front sector of 30 degrees.
bool AiScript::CheckTurnAngleDiff(int kind, bool side, float angle) const {
  // kind and angle reach only the first test; the sector test uses kind 0 and 30 degrees whatever
  // the caller passes.
  return think_ && think_->CheckTurnAngleDiff(kind, side, angle) && IsInsideTarget(0, 1, 30.0f);
}

bool AiScript::IsOnPath(int kind, int direction, float distance) const {
  return think_ && think_->IsOnPath(kind, direction, distance);
}
bool AiScript::IsOnNearMesh(int kind, int direction, float distance, int steps) const {
  return think_ && think_->IsOnNearMesh(kind, direction, distance, steps);
}
bool AiScript::IsOnNearMeshByPos(int kind, int direction, float distance) const {
  return think_ && think_->IsOnNearMeshByPos(kind, direction, distance);
}
// An offset of (3, 4, 0) has length 5 and n.y = 0.8, giving 180 * 0.64 = 115.2; with y = -4 the
// result is -115.2.
float AiScript::GetSignedHeightMeasure(int kind) const {
  const AiThinkOwner* owner = think_ ? think_->GetThinkOwner() : nullptr;
  AiVec4 at;
  if (!owner || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return 0.0f;
  const AiVec4 p = owner->GetPosition();
  const float dx = at.x - p.x, dy = at.y - p.y, dz = at.z - p.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Must stay ahead of the division below, which would otherwise be 0 / 0.
  if (len == 0.0f) return 180.0f;
  const float ny = dy / len;
  // Squaring drops the sign of ny, so the factor carries it.
  return (ny < 0.0f ? -180.0f : 180.0f) * ny * ny;
}

// The hole flag (bit 31) at the point, else at half the distance.
bool AiScript::IsHoleFlag(int kind, int direction, float distance) const {
  // The nearer probe runs only when the first finds no flag: a distance of 4 is tried at 4, then
  // at 2.
  return think_ && (think_->IsHoleFlag(kind, 0x80000000u, direction, distance) ||
                    think_->IsHoleFlag(kind, 0x80000000u, direction, distance * 0.5f));
}
bool AiScript::IsRideEdgeFlag(int kind) const { return think_ && kind != -2 && think_->TargetNodeHasFlag(kind, 0x800000u); }
bool AiScript::IsRideLargeSpaceFlag(int kind) const {
  return think_ && kind != -2 && think_->TargetNodeHasFlag(kind, 0x400000u);
}

void AiScript::StepNextMovePoint() {
  if (think_) think_->StepNextMovePoint();
}

// const here covers the think_ pointer and not the think behind it, so this query can run the
// think's update step.
bool AiScript::IsInsideMovePoint() const { return think_ && think_->UpdateInsideMovePoint(); }

bool AiScript::IsArrived() const { return think_ && think_->IsArrived(); }

// Without a route manager this answers 0, while HasPathResult takes -1 as the mark of no result.
int AiScript::GetPathResult() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  return r ? r->GetMoveResult() : 0;
}

bool AiScript::HasPathResult() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  if (!r) return false;
  const NvmAgentPath* agent = r->GetAgentPath();
  // A path counts whether it sits in the current mesh route or in the first of the agent's routes,
  // and the agent itself may be null.
  const bool holdsPath = agent && (!agent->CurrentMeshRoute().path.empty() || !agent->routes[0].path.empty());
  // A move result other than -1 is enough without a path: no agent and result 0 gives true, while
  // empty paths and result -1 give false.
  return holdsPath || r->GetMoveResult() != -1;
}

bool AiScript::LastPathFindingIsFailed() const { return think_ && think_->IsLastPathFindingFailed(); }

bool AiScript::CannotMove() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  // A blocked route counts only while there is a target to move to.
  return r && !r->GetCurrentTarget().IsEmpty() && r->IsBlocked();
}

}  // namespace NS_ZARN
