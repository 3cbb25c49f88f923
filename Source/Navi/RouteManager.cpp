/*
 * Turns a move target into a steering point, either straight at the target or along a route from
 * the agent path. SetTarget picks the mode and plans; Update then replans if due, lets
 * SteeringStep choose the point, adjusts it against the mesh and feeds it to the two progress
 * checkers. pathMode_ tells the modes apart, and moveResult_ holds the outcome of the last step: 0
 * under way, 1 finished, -1 no result. Reset clears both, so a new target is written after it.
 */
#include "Source/Navi/RouteManager.h"

#include <cmath>
#include <new>

#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"

namespace NS_ZARN {

namespace {

// Offsets for GetThinkParamByte. A non-zero byte at the first makes SetTarget choose direct mode
// and Update skip the adjustment; a non-zero byte at the second makes IsArrivedAt skip
// CheckTarget.
constexpr tl_uint32 kNoPathFindingByte = 0x5D;
constexpr tl_uint32 kSkipTargetCheckByte = 0x5E;

tl_float32 Distance3(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec4 Along(const Vec4& p, const Vec4& u, tl_float32 length) {
  return Vec4{p.x + u.x * length, p.y + u.y * length, p.z + u.z * length, 1.0f};
}

}  // namespace

RouteManager::RouteManager(RouteThink* think, MeshPositionTracker* tracker) : think_(think), tracker_(tracker) {
  // The agent path keeps 16-byte aligned routes; plain new honours its alignment.
  agent_ = new (std::nothrow) NvmAgentPath();
  if (agent_ && tracker_) agent_->AttachTracker(tracker_);
}

RouteManager::~RouteManager() {
  delete agent_;
  agent_ = nullptr;
  Reset();
}

// Also true when the agent path could not be allocated, so SetTarget goes to direct mode before it
// would use agent_.
bool RouteManager::NoPathFinding() const {
  return !agent_ || !think_ || think_->IsPathFindingStopped() || think_->GetThinkParamByte(kNoPathFindingByte) != 0;
}

bool RouteManager::DirectMode(const RouteTarget& target) {
  // Reset can move a pending target into current_, so the new target has to be written after it.
  Reset();
  current_ = target;
  return true;
}

bool RouteManager::SetTarget(const RouteTarget& target) {
  planFailed_ = 0;
  Reset();
  if (target.IsEmpty()) return false;
  if (NoPathFinding()) return DirectMode(target);
  current_ = target;
  pathMode_ = 1;
  Vec4 t;
  if (!think_ || !ResolveTarget(current_, &t)) return false;
  const Vec4 p = GetCharacterPosition();
  // Within reach there is nothing left to plan.
  if (IsArrived(think_->GetCollisionRadius())) return DirectMode(target);

  NaviMeshParts* own = tracker_ ? tracker_->part : nullptr;
  NaviMeshParts* goalPart = think_->GetTargetMeshPart(current_.id);
  tl_int32 gate = -1;
  bool planned = false;
  bool legTried = false;
  if (own) {
    if (goalPart == own) {
      legTried = true;
      planned = agent_->StartMeshLeg(p, t, own);
    } else {
      gate = tracker_->FindGateNode(t, goalPart, think_->GetOwnerHandle(), false, agent_->filter.cacheMask);
      NaviBlockRecord* block = own->GetOwner();
      // With the target's part unknown, the part at the found gate decides: if it is the
      // character's own, one mesh leg is tried before planning over gates.
      if (!goalPart && block && block->GetGateConnection()) {
        NaviMeshParts* atGate = tracker_->GetPartAtGate(gate, t).part;
        if (atGate == own) {
          legTried = true;
          planned = agent_->StartMeshLeg(p, t, own);
        }
      }
    }
  }
  if (!planned) {
    // A failed leg on the character's own part plans over the gates from any gate.
    if (legTried && goalPart == own) gate = -1;
    bool already = false;
    planned = agent_->Plan(p, t, own, goalPart, gate, &already);
    if (!planned) {
      planFailed_ = 1;
      // Reset leaves planFailed_ alone, so IsPlanFailed still answers true in direct mode.
      if (already) return DirectMode(target);
      // pathMode_ stays 1 and plannedGoal_ is still the origin from Reset, so ReplanDue asks for a
      // new plan once the cooldown is over if the target lies more than 2 from the origin.
      return false;
    }
  }
  plannedGoal_ = t;
  moveResult_ = 0;
  return true;
}

bool RouteManager::ApplyPendingTarget() {
  if (pending_.IsEmpty()) return false;
  // Copied first: SetTarget takes a reference and its Reset empties pending_, which would wipe the
  // target being set.
  const RouteTarget target = pending_;
  pending_ = RouteTarget();
  return SetTarget(target);
}

bool RouteManager::ResolveTarget(const RouteTarget& target, Vec4* out) const {
  if (!think_ || target.IsEmpty()) return false;
  Vec4 at;
  // The parameter counts only for a kind other than 0. On failure out keeps its old value.
  if (!think_->QueryTargetPosition(target.id, target.kind, target.kind != 0 ? target.parameter : 0.0f, &at)) {
    return false;
  }
  at.w = 1.0f;
  *out = at;
  return true;
}

Vec4 RouteManager::GetCharacterPosition() const {
  return think_ ? think_->GetCharacterPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

bool RouteManager::IsArrivedAt(const RouteTarget& target, const Vec4& position, tl_float32 margin) const {
  if (!think_) return false;
  if (target.kind == 0 && think_->GetThinkParamByte(kSkipTargetCheckByte) == 0 && !think_->CheckTarget(target.id)) {
    return false;
  }
  // The range widens the reach for kinds 0 and 9 only: radius 0.5, margin 0.5 and range 1 give a
  // reach of 2 for kind 0 but 1 for kind 1. A distance equal to the reach is not yet an arrival.
  const tl_float32 extra = target.kind == 0 || target.kind == 9 ? target.range : 0.0f;
  Vec4 t;
  if (!ResolveTarget(target, &t)) return false;
  const tl_float32 reach = target.radius + margin + extra;
  const tl_float32 dx = t.x - position.x, dy = t.y - position.y, dz = t.z - position.z;
  return reach * reach > dx * dx + dy * dy + dz * dz;
}

bool RouteManager::IsArrived(tl_float32 margin) const {
  if (!agent_) return false;
  // No target counts as arrived, but without an agent path the answer is false even then.
  if (current_.IsEmpty()) return true;
  return IsArrivedAt(current_, GetCharacterPosition(), margin);
}

bool RouteManager::IsStuck() const {
  // A blocked character is held in place on purpose, so its lack of progress is not reported as
  // stuck.
  if (current_.IsEmpty() || blocked_) return false;
  return short_.IsStuck() || long_.IsStuck();
}

// Target and route stay, so the next Update can replace this point.
void RouteManager::Stop() { steering_ = GetCharacterPosition(); }

void RouteManager::Reset() {
  // A target saved by KeepTarget survives one Reset this way, though in direct mode, since
  // pathMode_ is cleared below. The agent path's routes, steering_, planFailed_, cooldown_ and
  // replanRequest_ are left alone.
  if (!pending_.IsEmpty()) {
    current_ = pending_;
    pending_ = RouteTarget();
  } else {
    current_ = RouteTarget();
  }
  moveResult_ = -1;
  plannedGoal_ = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  pathMode_ = 0;
  blocked_ = 0;
  spare0_ = spare1_ = 0;
  spareInt_ = 0;
  spareVec_ = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

void RouteManager::ResetPath() {
  Reset();
  if (agent_) agent_->ClearAllRoutes();
}

bool RouteManager::ReplanDue() const {
  // A request made during the cooldown is not lost: replanRequest_ stays set until Update has
  // replanned.
  if (!pathMode_ || current_.IsEmpty() || cooldown_ > 0.0f) return false;
  if (replanRequest_) return true;
  Vec4 t;
  return ResolveTarget(current_, &t) && Distance3(t, plannedGoal_) > kReplanDistance;
}

// Answers the new moveResult_. Direct mode gives 0 even at the target, so arrival there has to be
// asked through IsArrived.
tl_int32 RouteManager::SteeringStep() {
  if (!pathMode_) {
    Vec4 t;
    if (!ResolveTarget(current_, &t)) return -1;
    steering_ = t;
    return 0;
  }
  if (planFailed_ && !directMoveOnFailure) {
    steering_ = GetCharacterPosition();
    // Standing still after a failed plan is reported as finished, not as lost.
    return 1;
  }
  if (!agent_) return -1;
  legDone_ = 0;
  bool done = false;
  const bool character = think_ && think_->HasTargetCharacter();
  tl_float32 heightOffset = 0.0f;
  if (character) {
    const tl_int32 ladder = think_->GetTargetLadderState();
    if (ladder != 6 && ladder != 7) heightOffset = think_->GetCollisionHeight();
  }
  // Collect and Follow share the done flag, and either can set legDone_ for this update.
  agent_->Collect(character, heightOffset, smoothing != 0, &done);
  Vec4 t;
  if (!ResolveTarget(current_, &t)) {
    if (done) legDone_ = 1;
    return -1;
  }
  Vec4 next = t;
  const tl_int32 code = agent_->Follow(GetCharacterPosition(), t, &next, &done, smoothing != 0);
  if (done) legDone_ = 1;
  lastStepCode_ = code;
  switch (code) {
    case NvmAgentPath::kNoRoute:
      // Without a route the character heads straight for the target and finishes within its
      // collision radius.
      steering_ = t;
      return think_ && IsArrived(think_->GetCollisionRadius()) ? 1 : 0;
    case NvmAgentPath::kLost:
      steering_ = GetCharacterPosition();
      return -1;
    case NvmAgentPath::kArrived:
      steering_ = next;
      return 1;
    case NvmAgentPath::kGoing:
      steering_ = next;
      return 0;
    default:
      return -1;
  }
}

void RouteManager::AdjustStraight() {
  const Vec4 p = GetCharacterPosition();
  const tl_float32 d = Distance3(steering_, p);
  // Also keeps the division by d below away from zero.
  if (d < kArrivedSteering) {
    steering_ = p;
    return;
  }
  const Vec4 u{(steering_.x - p.x) / d, (steering_.y - p.y) / d, (steering_.z - p.z) / d, 0.0f};
  const tl_float32 radius = think_ ? think_->GetCollisionRadius() : 0.0f;
  testPoint = Along(p, u, radius);
  if (IsNearCurrentTriangle(testPoint, 5)) {
    // With the target 12 away and a radius of 0.4, the mesh is tested 0.4 ahead and the steering
    // point lands 5 ahead; a target 3 away is steered at directly.
    steering_ = Along(p, u, std::fmin(d, kMaxAhead));
  } else {
    steering_ = p;
    blocked_ = 1;
  }
}

void RouteManager::AdjustPath() {
  const Vec4 p = GetCharacterPosition();
  const tl_float32 d = Distance3(steering_, p);
  if (d < kArrivedSteering) {
    steering_ = p;
    return;
  }
  // A point 30 or more away is left as SteeringStep set it.
  if (d >= kAdjustLimit || !agent_) return;
  const Vec4 u{(steering_.x - p.x) / d, (steering_.y - p.y) / d, (steering_.z - p.z) / d, 0.0f};
  if (!agent_->IsCurrentMeshRouteEmpty()) {
    const tl_float32 radius = think_ ? think_->GetCollisionRadius() : 0.0f;
    testPoint = Along(p, u, radius);
    // If the test fails the point stays unchanged; unlike AdjustStraight, this neither holds the
    // character nor sets blocked_.
    if (IsOnPathEnd(testPoint) || IsNearCurrentTriangle(testPoint, 3)) steering_ = Along(p, u, std::fmin(d, kMaxAhead));
    return;
  }
  Vec4 t;
  if (ResolveTarget(current_, &t) && IsNearGoalNode(t)) steering_ = t;
}

void RouteManager::Update(tl_float32 dt) {
  if (ReplanDue()) {
    // A copy is needed because Reset inside SetTarget overwrites current_ before the target is
    // read.
    const RouteTarget again = current_;
    SetTarget(again);
    cooldown_ = kReplanCooldown;
    replanRequest_ = 0;
  }
  moveResult_ = SteeringStep();
  // Only the parameter byte counts here: under a global path-finding stop, direct moves are still
  // tested against the mesh.
  const bool noFinding = think_ && think_->GetThinkParamByte(kNoPathFindingByte) != 0;
  if (!pathMode_) {
    blocked_ = 0;
    if (!noFinding) AdjustStraight();
  } else if (moveResult_ == 1) {
    blocked_ = 0;
    if (!noFinding) AdjustPath();
  }
  const Vec4 p = GetCharacterPosition();
  // The checkers run after the adjustment so that they judge the point the character is really
  // given.
  short_.Update(steering_, p, dt);
  long_.Update(steering_, p, dt);
  cooldown_ -= dt;
  if (cooldown_ < 0.0f) cooldown_ = 0.0f;
}

tl_int32 RouteManager::GetRemainingNodeCount() const {
  return agent_ ? static_cast<tl_int32>(agent_->CurrentMeshRoute().path.size()) : 0;
}

NaviMeshParts* RouteManager::GetCurrentMeshPart() const {
  // The cast relies on the graph of a mesh route being a NaviMeshParts. The route's part goes
  // before the tracker's.
  if (agent_ && agent_->CurrentMeshRoute().graph) return static_cast<NaviMeshParts*>(agent_->CurrentMeshRoute().graph);
  return tracker_ ? tracker_->part : nullptr;
}

bool RouteManager::HasTrackerMoved() const {
  // With -1 on either side there is no pair to compare, so first finding a triangle is not a move.
  return tracker_ && tracker_->triangle != -1 && tracker_->previousTriangle != -1 &&
         tracker_->triangle != tracker_->previousTriangle;
}

tl_int32 RouteManager::GetPreviousTriangle() const { return tracker_ ? tracker_->previousTriangle : -1; }

Vec4 RouteManager::GetCurrentTriangleCentroid() const {
  Vec4 c{0.0f, 0.0f, 0.0f, 1.0f};
  if (tracker_ && tracker_->part && tracker_->triangle != -1 && tracker_->part->GetCentroidWorld(tracker_->triangle, &c)) {
    return c;
  }
  return Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

NaviMeshParts* RouteManager::GetTargetMeshPart() const {
  return think_ && !current_.IsEmpty() ? think_->GetTargetMeshPart(current_.id) : nullptr;
}

bool RouteManager::IsNearGoalNode(const Vec4& p) const { return agent_ && agent_->IsNearGoalNode(p); }
bool RouteManager::IsNearCurrentTriangle(const Vec4& p) const { return agent_ && agent_->IsNearCurrentTriangle(p); }
bool RouteManager::IsNearCurrentTriangle(const Vec4& p, tl_int32 rounds) const {
  return agent_ && agent_->IsNearCurrentTriangle(p, rounds);
}
bool RouteManager::IsOnPathEnd(const Vec4& p) const { return agent_ && agent_->IsOnPathEnd(p); }

}  // namespace NS_ZARN
