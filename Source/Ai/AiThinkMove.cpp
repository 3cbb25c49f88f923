// The think's movement and turning: the move type, the move point distance, the turn
// output, the move requests handed to the route manager, the move points of the route
// point accessors and the facing tests goals and scripts ask.
#include <cmath>
#include <new>
#include <vector>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/TargetCharaAccessor.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/NvmPartFinder.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Navi/RoutePoints.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kPi = 3.14159265358979f;
constexpr tl_float32 kTwoPi = 6.28318530717959f;

Vec4 MoveVec(const AiVec4& v) { return Vec4{v.x, v.y, v.z, v.w}; }
AiVec4 MoveAi(const Vec4& v) { return AiVec4{v.x, v.y, v.z, v.w}; }

Vec4 Normalise3(Vec4 v) {
  const tl_float32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // A zero vector is returned unchanged, which avoids dividing by zero and lets callers detect it
  // with IsZero3.
  if (l > 0.0f) v.x /= l, v.y /= l, v.z /= l;
  return v;
}

// Height is dropped before the division, so x and z alone form a unit vector. A purely vertical
// input comes out as zero.
Vec4 NormaliseFlat(Vec4 v) {
  v.y = 0.0f;
  return Normalise3(v);
}

bool IsZero3(const Vec4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Handed to the route points as a plain function in SetUpMovement. Without a game instance it
// yields 0 on each call.
tl_uint32 SharedRouteRandom() {
  GameMan* game = GameMan::GetInstance();
  return game ? game->RandomUInt32() : 0u;
}

}  // namespace

// An angle into [-pi, pi]: 2 pi times the whole number nearest to angle / 2 pi (halves
// away from zero) taken off.
tl_float32 AiWrapAngle(tl_float32 a) { return a - kTwoPi * std::round(a / kTwoPi); }

// The route manager's view of its think.
class AiThinkRouteLink : public RouteThink {
 public:
  explicit AiThinkRouteLink(AiThink* think) : think_(think) {}
  bool QueryTargetPosition(tl_int32 id, tl_int32 kind, tl_float32 parameter, Vec4* out) const override {
    AiVec4 at;
    // On failure the caller's output is left untouched.
    if (!think_->GetTargetPosition(id, kind, parameter, &at)) return false;
    *out = MoveVec(at);
    return true;
  }
  bool CheckTarget(tl_int32 id) const override { return think_->GetTargetByKind(id) != nullptr; }
  tl_uint8 GetThinkParamByte(tl_uint32 offset) const override { return think_->npcThinkParam.row.U8(offset, 0); }
  Vec4 GetCharacterPosition() const override {
    const AiThinkOwner* o = think_->GetThinkOwner();
    return o ? MoveVec(o->GetPosition()) : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  }
  tl_float32 GetCollisionRadius() const override { return think_->GetCollisionRadius(); }
  tl_float32 GetCollisionHeight() const override { return think_->GetCollisionHeight(); }
  tl_int32 GetOwnerHandle() const override {
    const AiThinkOwner* o = think_->GetThinkOwner();
    return o ? o->GetHandle() : -1;
  }
  NaviMeshParts* GetTargetMeshPart(tl_int32 id) const override {
    const ITargetCharaAccessor* a = think_->GetTargetByKind(id);
    return a ? a->GetMeshPart() : nullptr;
  }
  bool HasTargetCharacter() const override {
    const AiThinkTargeting* t = think_->GetTargeting();
    return t && t->HasTopTarget();
  }
  tl_int32 GetTargetLadderState() const override { return think_->GetTargetActionRequest(0); }

 private:
  AiThink* think_;
};

// The route manager is built from the link and the tracker, so both must exist first. Allocation
// here doesn't throw: a failure leaves a null pointer, and the manager isn't built if either part
// is null, which is why the other methods test route_, tracker_ and routePoints_ before use.
void AiThink::CreateMovement() {
  routeLink_ = new (std::nothrow) AiThinkRouteLink(this);
  tracker_ = new (std::nothrow) MeshPositionTracker();
  routePoints_ = new (std::nothrow) RoutePointSet();
  if (routeLink_ && tracker_) route_ = new (std::nothrow) RouteManager(routeLink_, tracker_);
}

// The route manager goes first because it was given the link and tracker pointers. Each pointer is
// nulled after its delete, so a second call does nothing.
void AiThink::DestroyMovement() {
  delete route_;
  route_ = nullptr;
  delete routePoints_;
  routePoints_ = nullptr;
  delete tracker_;
  tracker_ = nullptr;
  delete routeLink_;
  routeLink_ = nullptr;
}

// Call after CreateMovement. It copies the character's size, handle and node permissions into the
// path agent, binds the route points and picks the first one. The agent part is skipped without an
// owner or agent path, but the route points are still set up.
void AiThink::SetUpMovement() {
  if (route_ && route_->GetAgentPath() && owner2_) {
    NvmAgentPath& agent = *route_->GetAgentPath();
    const tl_float32 radius = GetCollisionRadius(), height = GetCollisionHeight();
    agent.arrivalRadius = radius;
    agent.verticalReach = height;
    // The value 4 doubles the radius for the path filter only: a radius of 0.5 filters with 1.0
    // while the arrival radius stays 0.5.
    agent.filter.agentRadius = npcParam.row.U8(0x130, 0) == 4 ? 2.0f * radius : radius;
    agent.filter.agentHeight = height;
    agent.filter.characterHandle = owner2_->GetHandle();
    // The node flags the character may enter, from the row's permission byte.
    const tl_uint8 allowed = npcThinkParam.row.U8(0x60, 0);
    static const tl_uint32 kNodeBits[] = {0x800000u, 0x400000u, 0x200000u, 0x100000u, 0x80000u, 0x10000u};
    tl_uint32 mask = 0;
    // Bit b of the permission byte selects entry b of the table. For example 0x05 has bits 0 and 2
    // set and gives 0x800000 | 0x200000 = 0xA00000. Bits 6 and 7 are ignored.
    for (tl_int32 b = 0; b < 6; ++b) mask |= (allowed & (1u << b)) ? kNodeBits[b] : 0u;
    agent.filter.cacheMask = mask;
    if (tracker_) tracker_->SetSize(radius, height, owner2_->GetHandle());
  }
  if (routePoints_) routePoints_->Bind(GetRoutePointSource(), &SharedRouteRandom);
  tl_int32 type = 0;
  // A type outside 0 to 5 is not taken over, so movePointType keeps its earlier value.
  if (GetCharacterRouteMoveType(&type) && type >= 0 && type <= 5) movePointType = type;
  // -1 means no point. Both numbers are reset before the step so that it starts without a point to
  // leave, and binding has to come earlier because the step already asks the set for a point.
  movePointNumber = prevMovePointNumber = -1;
  StepNextMovePoint();
}

// Kind -1 names the think's own character. Without an accessor for it the size is 0.
tl_float32 AiThink::GetCollisionRadius() const {
  const ITargetCharaAccessor* self = GetTargetByKind(-1);
  return self ? self->GetRadius() : 0.0f;
}

tl_float32 AiThink::GetCollisionHeight() const {
  const ITargetCharaAccessor* self = GetTargetByKind(-1);
  return self ? self->GetHeight() : 0.0f;
}

AiVec4 AiThink::GetFrontDirection() const {
  const ITargetCharaAccessor* self = GetTargetByKind(-1);
  // The +Z axis stands in when there is no accessor to ask.
  Vec4 f{0.0f, 0.0f, 1.0f, 0.0f};
  if (self) self->GetFrontDirection(&f);
  return MoveAi(f);
}

tl_int32 AiThink::GetMoveType() const {
  const tl_int32 k = npcParam.row.U8(0x130, 0);
  switch (k) {
    case 0: return 0;
    case 2:
    case 5: return 1;
    case 3:
    case 4: return moveLROnly ? 2 : 1;
    default: return 3;
  }
}

// Measures how far the character has strayed from its move points: the distance to the segment
// between the current and previous points, else to whichever one is known, else to the position of
// target kind 100, else 0.
tl_float32 AiThink::ComputeMovePointRange() const {
  if (!owner2_) return 0.0f;
  const Vec4 p = MoveVec(owner2_->GetPosition());
  auto dist = [&](const Vec4& q) {
    const tl_float32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  AiVec4 a, b, rot;
  const bool hasCur = movePointNumber >= 0 && GetMovePoint(movePointNumber, &a, &rot);
  const bool hasPrev = prevMovePointNumber >= 0 && GetMovePoint(prevMovePointNumber, &b, &rot);
  if (hasCur && hasPrev && movePointNumber != prevMovePointNumber) {
    const Vec4 s = MoveVec(a), e = MoveVec(b);
    const tl_float32 ex = e.x - s.x, ey = e.y - s.y, ez = e.z - s.z;
    const tl_float32 len2 = ex * ex + ey * ey + ez * ez;
    // Projects the character onto the segment and clamps to its ends. With points at x 0 and x 10
    // and the character at x 4, z 3, t is 40 / 100 = 0.4 and the distance 3; at x -3, z 4, t
    // clamps from -0.3 to 0 and the distance is 5. Coincident points give len2 0, so t is 0
    // without a division.
    tl_float32 t = len2 > 0.0f ? ((p.x - s.x) * ex + (p.y - s.y) * ey + (p.z - s.z) * ez) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return dist(Vec4{s.x + ex * t, s.y + ey * t, s.z + ez * t, 1.0f});
  }
  if (hasCur) return dist(MoveVec(a));
  if (hasPrev) return dist(MoveVec(b));
  AiVec4 home;
  return GetTargetPosition(100, 0, 0.0f, &home) ? dist(MoveVec(home)) : 0.0f;
}

// Chooses the angles to turn to and stores them in turnTargetAngles. Kind -2 changes nothing, -1
// faces along the move, 111 takes the home angles as they are, and other kinds face a target or,
// for some move types, along the move.
void AiThink::ComputeTurnTarget(tl_int32 kind) {
  if (kind == -2) return;
  turnUpdated = true;
  if (!owner2_) return;
  const Vec4 p = MoveVec(owner2_->GetPosition());
  Vec4 d{0.0f, 0.0f, 0.0f, 0.0f};
  if (kind == -1) {
    // With no move under way the present angles become the target, so no turn results.
    if (moveMode == 0) {
      turnTargetAngles = owner2_->GetAngles();
      return;
    }
    d = Vec4{moveTargetPos.x - p.x, moveTargetPos.y - p.y, moveTargetPos.z - p.z, 0.0f};
  } else if (kind == 111) {
    AiVec4 angles;
    if (GetHomeAngles(&angles)) turnTargetAngles = AiVec4{angles.x, angles.y, angles.z, 0.0f};
    return;
  } else {
    AiVec4 at;
    // A target without a position leaves the character facing the way it already does.
    if (!GetTargetPosition(kind, 0, 0.0f, &at)) {
      d = MoveVec(GetFrontDirection());
    } else {
      const Vec4 u = Normalise3(Vec4{at.x - p.x, at.y - p.y, at.z - p.z, 0.0f});
      const Vec4 m = Normalise3(Vec4{moveTargetPos.x - p.x, moveTargetPos.y - p.y, moveTargetPos.z - p.z, 0.0f});
      const tl_int32 type = GetMoveType();
      if ((type == 0 || type == 1) && moveMode != 0) {
        d = m;
        const Vec4 uh = NormaliseFlat(u), mh = NormaliseFlat(m);
        // Compares the flat directions to the target and of the move. If they differ by more than
        // 45 degrees, the character faces opposite to its move, so it backs away. Moving along +Z
        // with the target at +X gives a dot product of 0, below 0.707, and d becomes -Z. The zero
        // test skips a target straight above or below.
        if (!IsZero3(uh) && uh.x * mh.x + uh.z * mh.z < std::cos(kPi / 4.0f)) d = Vec4{-m.x, m.y, -m.z, 0.0f};
      } else {
        d = u;
      }
    }
  }
  // A zero direction has no angle, so the previous turn target stays.
  if (IsZero3(d)) return;
  const tl_float32 pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  // The added half turn makes yaw 0 face -Z: direction +Z gives 0 + pi, and -Z gives pi + pi,
  // which wraps to 0. Pitch is negated above, so looking up is negative.
  const tl_float32 yaw = std::atan2(d.x, d.z) + kPi;
  turnTargetAngles = AiVec4{AiWrapAngle(pitch), AiWrapAngle(yaw), 0.0f, 0.0f};
}

// The radius comes from the caller here, while FollowPath reads it from the target's accessor.
void AiThink::SetDirectMoveTarget(tl_int32 kind, tl_int32 direction, tl_float32 range, tl_float32 distance,
                                  tl_float32 radius) {
  if (kind == -2 || !route_) return;
  RouteTarget t;
  t.think = routeLink_;
  t.id = kind;
  t.kind = direction;
  t.range = range;
  t.parameter = distance;
  t.radius = radius;
  route_->SetDirectTarget(t);
}

bool AiThink::FollowPath(tl_int32 kind, tl_int32 direction, tl_float32 range, tl_float32 distance) {
  if (kind == -2 || !route_) return false;
  // A pending target is applied first, and the arguments of that call are then not used.
  if (route_->HasPendingTarget()) return route_->ApplyPendingTarget();
  const ITargetCharaAccessor* a = GetTargetByKind(kind);
  RouteTarget t;
  t.think = routeLink_;
  t.id = kind;
  t.kind = direction;
  t.range = range;
  t.parameter = distance;
  // A target with a position but no accessor counts as a point of radius 0.
  t.radius = a ? a->GetRadius() : 0.0f;
  return route_->SetTarget(t);
}

bool AiThink::IsArrived() const {
  if (!owner2_ || !owner2_->HasCharacter() || !route_) return false;
  return route_->IsArrived(GetCollisionRadius());
}

bool AiThink::HasMoveRequest() const { return route_ && !route_->GetCurrentTarget().IsEmpty(); }
// The request test matters because IsArrived alone doesn't check that a target is set.
bool AiThink::IsMoveArrived() const { return HasMoveRequest() && IsArrived(); }
bool AiThink::IsLastPathFindingFailed() const { return route_ && route_->IsPlanFailed(); }

// Either output may be null when the caller doesn't need it. Both are written only on success.
bool AiThink::GetMovePoint(tl_int32 number, AiVec4* position, AiVec4* rotation) const {
  if (!routePoints_) return false;
  Vec4 p, r;
  if (!routePoints_->GetPoint(number, &p, &r)) return false;
  if (position) *position = MoveAi(p);
  if (rotation) *rotation = MoveAi(r);
  return true;
}

// Leaves the current move point and selects the next. The arrival is reported with the old number
// first, before movePointNumber is overwritten. Without a targeting system it stops after that
// report and keeps the numbers.
tl_int32 AiThink::StepNextMovePoint() {
  if (!routePoints_) return -1;
  if (movePointType >= 0 && movePointType <= 5) routePoints_->OnArrivedAtPoint(movePointType, movePointNumber);
  if (!targeting_) return -1;
  Vec4 from{0.0f, 0.0f, 0.0f, 1.0f};
  bool hasFrom = false;
  if (targeting_->HasTopTarget()) {
    tl_float32 t[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    targeting_->GetTopTargetPosition(t);
    from = Vec4{t[0], t[1], t[2], 1.0f};
    hasFrom = true;
  }
  const tl_int32 old = movePointNumber;
  // Numbers and positions are pushed together so equal indexes belong to the same point. The
  // record stops growing at 32 entries.
  if (old >= 0 && owner2_ && moveRecord_.leftPoints.size() < 32) {
    moveRecord_.leftPoints.push_back(old);
    moveRecord_.leftAt.push_back(owner2_->GetPosition());
  }
  // The top target's position is passed along when there is one; null tells the set there is none.
  const tl_int32 next = routePoints_->GetNextPointIndex(movePointType, old, hasFrom ? &from : nullptr);
  prevMovePointNumber = old;
  // Getting the same point back leaves no current point. With old 3 and next 3, movePointNumber
  // becomes -1 and prevMovePointNumber 3, while the return value is still 3.
  movePointNumber = next == old ? -1 : next;
  return next;
}

void AiThink::RestartMovePoints() {
  movePointNumber = prevMovePointNumber = -1;
  StepNextMovePoint();
}

void AiThink::SetDefaultRoutePoint() {
  // The list must change before the restart, because restarting picks a point from it at once.
  // AddCustomRoutePoint keeps the same order.
  if (routePoints_) routePoints_->ClearPoints();
  RestartMovePoints();
}

void AiThink::AddCustomRoutePoint(tl_int32 pointId) {
  if (routePoints_) routePoints_->AddPoint(pointId);
  RestartMovePoints();
}

// Stores the result as well as returning it, and is false while there is no current point.
bool AiThink::UpdateInsideMovePoint() {
  insideMovePoint = movePointNumber >= 0 && IsPointInMovePointRegion(movePointNumber);
  return insideMovePoint;
}

bool AiThink::CheckTurnAngleDiff(tl_int32 kind, bool right, tl_float32 degrees) const {
  AiVec4 at;
  if (!owner2_ || !GetTargetPosition(kind, 0, 0.0f, &at)) return false;
  const Vec4 p = MoveVec(owner2_->GetPosition());
  const Vec4 d = NormaliseFlat(Vec4{at.x - p.x, 0.0f, at.z - p.z, 0.0f});
  const AiVec4& r = turnReferenceDir;
  // The sign tells the side: with the reference along +Z, a target at -X gives 1 and counts as
  // right, one at +X gives -1. Exactly 0 also counts as right.
  const tl_float32 v = d.z * r.x - d.x * r.z;
  if ((v >= 0.0f) != right) return false;
  // A smaller cosine means a wider angle, so this is true when the target is more than the given
  // degrees off. At 90 degrees off with a limit of 60, 0.5 > 0 holds. The comparison relies on
  // turnReferenceDir having unit length.
  return std::cos(degrees * kPi / 180.0f) > d.x * r.x + d.y * r.y + d.z * r.z;
}

bool AiThink::IsOnNearMesh(tl_int32 direction, tl_float32 distance) const {
  AiVec4 at;
  if (!route_ || !GetTargetPosition(-1, direction, distance, &at)) return false;
  return route_->IsNearCurrentTriangle(MoveVec(at));
}

bool AiThink::IsOnNearMesh(tl_int32 kind, tl_int32 direction, tl_float32 distance, tl_int32 steps) const {
  AiVec4 at;
  if (!route_ || !GetTargetPosition(kind, direction, distance, &at)) return false;
  return route_->IsNearCurrentTriangle(MoveVec(at), steps);
}

bool AiThink::IsOnPath(tl_int32 kind, tl_int32 direction, tl_float32 distance) const {
  AiVec4 at;
  if (!route_ || !GetTargetPosition(kind, direction, distance, &at)) return false;
  return route_->IsOnPathEnd(MoveVec(at));
}

// Runs a fresh search at the point, so unlike the IsOnNearMesh tests it needs no route manager.
// The tracker's part serves only as a hint and may be null.
bool AiThink::IsOnNearMeshByPos(tl_int32 kind, tl_int32 direction, tl_float32 distance) const {
  AiVec4 at;
  if (!GetTargetPosition(kind, direction, distance, &at)) return false;
  NvmPartFinder finder;
  finder.radius = 0.001f;
  finder.height = GetCollisionHeight();
  finder.position = MoveVec(at);
  finder.blockIndex = GetWorldIdx();
  finder.gatesOff = 1;
  finder.hint = tracker_ ? tracker_->part : nullptr;
  finder.verify = 1;
  finder.Run();
  return finder.part && finder.triangle != -1;
}

// Tests the node nearest to the point, searched only in the mesh part of the target itself, even
// when direction and distance move the point away from it. No part or no node gives false.
bool AiThink::IsHoleFlag(tl_int32 kind, tl_uint32 mask, tl_int32 direction, tl_float32 distance) const {
  AiVec4 at;
  if (!GetTargetPosition(kind, direction, distance, &at)) return false;
  NaviMeshParts* part = GetTargetMeshPart(kind);
  if (!part) return false;
  MeshNodeQuery q;
  q.position = MoveVec(at);
  q.radius = GetCollisionRadius();
  q.height = GetCollisionHeight();
  const tl_int32 node = NaviFindNearestNode(q, part, nullptr, nullptr);
  return node != -1 && part->TestNodeFlags(node, mask);
}

void AiThink::StoreHomePosition() {
  RoutePointSource* source = routePoints_ ? routePoints_->defaults.source : nullptr;
  if (!owner2_ || !source) return;
  const AiVec4 p = owner2_->GetPosition(), a = owner2_->GetAngles();
  // Position gets w 1 and angles w 0.
  source->SetHome(Vec4{p.x, p.y, p.z, 1.0f}, Vec4{a.x, a.y, a.z, 0.0f});
}

bool AiThink::FindDoorNode(tl_int32 kind, tl_int32* node) const {
  (void)kind;
  const NvmAgentPath* agent = route_ ? route_->GetAgentPath() : nullptr;
  if (!agent || !tracker_) return false;
  const NvmRoute& r = agent->CurrentMeshRoute();
  // The cast is valid only for a route over a mesh part, so a gate route or an empty one falls
  // back to the tracker's part.
  const NaviMeshParts* part = r.graph && !r.isGateRoute ? static_cast<const NaviMeshParts*>(r.graph) : tracker_->part;
  if (!part) return false;
  // Works on a copy, so appending the current triangle doesn't change the agent's route.
  std::vector<tl_int32> list = r.path;
  list.push_back(tracker_->triangle);
  // A lone door-node triangle counts only with the block's door record, which the
  // object-action entries give: without them, none.
  if (list.size() <= 1) return false;
  // Goes backwards, so the current triangle is tested first and then the path from its end: path
  // {7, 8} with triangle 5 is tried as 5, 8, 7. The -1 test skips an unknown triangle.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (*it != -1 && part->TestNodeFlags(*it, 0x40000u)) {
      *node = *it;
      return true;
    }
  }
  return false;
}

void AiThink::ResetRoute() {
  if (route_) route_->Reset();
}

// Advances the route by one step. Smoothing and the mesh position are set before the route's
// Update, and the results read after it. Without a route manager nothing changes, including
// onLadder.
void AiThink::UpdateRoute(tl_float32 dt) {
  if (!route_) return;
  onLadder = owner2_ && owner2_->HasActionRequest();
  route_->smoothing = onLadder || IsDrawSwitchOn(kDrawNoSmoothing) ? 0 : 1;
  RefreshMeshPosition();
  route_->Update(dt);
  if (route_->IsMoveFinished() && topGoal_) topGoal_->RequestUpdateChain();
  // Once arrived or without a request, moveTargetPos keeps its last value, which ComputeTurnTarget
  // reads.
  if (HasMoveRequest() && !IsArrived()) moveTargetPos = MoveAi(route_->GetSteeringPoint());
  routeActive = route_->IsPathMode() && route_->GetMoveResult() == 0;
  const NvmAgentPath* agent = route_->GetAgentPath();
  if (route_->IsPathMode() && agent && !agent->routes[0].path.empty()) ++moveRecord_.gateUpdates;
  if (route_->IsPathMode() && route_->GetLastStepCode() == NvmAgentPath::kArrived && route_->GetMoveResult() == 1) {
    ++moveRecord_.pathArrivals;
  }
  if (attackRequest >= 0) {
    // The count rises on each update with an attack request, but the post-increment lets only the
    // first one fill in the details.
    if (moveRecord_.attackRequests++ == 0) {
      moveRecord_.firstAttack = attackRequest;
      moveRecord_.firstAttackUpdate = debug_.updates;
      // -1 remains when the enemy's position can't be found, which keeps it apart from a real
      // distance of 0.
      moveRecord_.firstAttackDistance = -1.0f;
      if (tracker_ && tracker_->part) moveRecord_.firstAttackPart = tracker_->part->GetName();
      AiVec4 enemy;
      if (owner2_ && GetTargetPosition(0, 0, 0.0f, &enemy)) {
        const AiVec4 p = owner2_->GetPosition();
        const tl_float32 dx = enemy.x - p.x, dy = enemy.y - p.y, dz = enemy.z - p.z;
        moveRecord_.firstAttackDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
      }
    }
  }
}

}  // namespace NS_ZARN
